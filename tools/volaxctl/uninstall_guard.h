// What an uninstall would leave broken, and what it keeps: printers of the spooler on this
// monitor's ports (they would print to ports that no longer exist), jobs the job manager is
// delivering, and the job manager's destinations, settings and spool folder.
#pragma once

#include <string>
#include <vector>

struct PortUseDATA {
    struct PrinterUSE {
        std::string printer, port;
        unsigned jobs;  // in the spooler's queue of that printer
    };
    std::vector<PrinterUSE> printers;
    std::vector<std::string> printing;  // jobs the running job manager delivers now, "job-00012.prn (port VOLAX1)"
    std::vector<std::string> queued;    // jobs waiting for delivery, kept in the spool folder
    std::string spoolFolder;        // "" when it cannot be told
};

// The printers on the ports of the monitor at `root` and the job manager's undelivered jobs.
// False, with the failure reported, when the spooler cannot list its printers.
bool FindPortUses(const std::string& root, PortUseDATA* uses);

// Names the queued jobs that stay in the spool folder. Without `force`: refuses an uninstall
// while printers use the ports or jobs are being delivered, listing them (true: nothing is in
// the way). With `force`: deletes the printers, saying so, and names the deliveries it stops
// (their jobs stay queued); false when a printer could not be deleted.
bool ClearPortUses(const PortUseDATA& uses, bool force);

// Says what an uninstall keeps and how to remove it.
void SayWhatUninstallKeeps(const std::string& spoolFolder);
