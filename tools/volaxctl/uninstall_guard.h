// What an uninstall would leave broken, and what it keeps: printers of the spooler on this
// monitor's ports (they would print to ports that no longer exist), jobs the job manager has not
// delivered yet, and the job manager's destinations, settings and spool folder.
#pragma once

#include <string>
#include <vector>

struct PortUseDATA {
    struct PrinterUSE {
        std::string printer, port;
        unsigned jobs;  // in the spooler's queue of that printer
    };
    std::vector<PrinterUSE> printers;
    std::vector<std::string> jobs;  // the job manager's undelivered jobs, "job-00012.prn (printing)"
    std::string spoolFolder;        // "" when it cannot be told
};

// The printers on the ports of the monitor at `root` and the job manager's undelivered jobs.
// False, with the failure reported, when the spooler cannot list its printers.
bool FindPortUses(const std::string& root, PortUseDATA* uses);

// Without `force`: refuses an uninstall that `uses` forbid, listing them (true: nothing is in
// the way). With `force`: deletes the printers, saying so, and names the jobs it leaves
// undelivered; false when a printer could not be deleted.
bool ClearPortUses(const PortUseDATA& uses, bool force);

// Says what an uninstall keeps and how to remove it.
void SayWhatUninstallKeeps(const std::string& spoolFolder);
