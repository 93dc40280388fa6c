#include "uninstall_guard.h"

#include "commands.h"
#include "job_service.h"
#include "monitor_code.h"
#include "report.h"

#include "core/registry_layout.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/win32/spool_files.h"
#include "monitor/enum_ports.h"

#include <winspool.h>

#include <stdio.h>

bool SpoolFolder(const std::string& root, std::string* folder, std::string* why);

namespace {

// The monitor's own list of its ports (its EnumPorts, level 1).
std::vector<std::string> OwnPorts(const std::string& root) {
    std::vector<std::string> names;
    if (!UseMonitorKey(root)) return names;
    DWORD needed = 0, returned = 0;
    if (EnumeratePorts(1, PORT_TEXT_ANSI, NULL, 0, &needed, &returned) != ERROR_INSUFFICIENT_BUFFER) return names;
    std::vector<BYTE> buffer(needed);
    if (EnumeratePorts(1, PORT_TEXT_ANSI, buffer.data(), needed, &needed, &returned) != ERROR_SUCCESS) return names;
    const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
    for (DWORD i = 0; i < returned; ++i) names.push_back(ports[i].pName);
    return names;
}

// The port of `ports` that a printer's port list (or a record's port) holds; "" if none.
std::string PortAmong(const char* printerPorts, const std::vector<std::string>& ports) {
    for (const std::string& p : ports)
        if (jobmanager::PortListHas(printerPorts, p)) return p;
    return "";
}

void SayQueued(const PortUseDATA& uses) {
    for (const std::string& job : uses.queued)
        printf("kept job %s in %s, not yet delivered\n", job.c_str(), uses.spoolFolder.c_str());
}

}  // namespace

bool FindPortUses(const std::string& root, PortUseDATA* uses) {
    *uses = PortUseDATA();
    std::vector<std::string> ports = OwnPorts(root);
    if (!ports.empty()) {
        DWORD needed = 0, returned = 0;
        SetLastError(0);
        if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, NULL, 0, &needed, &returned) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            ReportSystemFailure("uninstall: the spooler cannot list its printers (EnumPrinters)", GetLastError());
            return false;
        }
        std::vector<BYTE> buffer(needed + sizeof(PRINTER_INFO_2A));
        if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &returned)) {
            ReportSystemFailure("uninstall: the spooler cannot list its printers (EnumPrinters)", GetLastError());
            return false;
        }
        const PRINTER_INFO_2A* printers = (const PRINTER_INFO_2A*)buffer.data();
        for (DWORD i = 0; i < returned; ++i) {
            if (!printers[i].pPrinterName || !printers[i].pPortName) continue;
            std::string port = PortAmong(printers[i].pPortName, ports);
            if (!port.empty()) uses->printers.push_back({printers[i].pPrinterName, port, (unsigned)printers[i].cJobs});
        }
    }
    std::string why;
    if (SpoolFolder(root, &uses->spoolFolder, &why)) {
        // The job manager's window, or its service on the NT family.
        bool running = FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL || JobServiceState() == "running";
        for (const jobmanager::JobRecord& r : runhaven::LoadPendingRecords(uses->spoolFolder)) {
            if (PortAmong(r.names.port.c_str(), ports).empty()) continue;
            std::string job = r.file + " (port " + r.names.port + ")";
            // A job being delivered would be cut off; a queued one waits in the spool folder
            // for the next start of the job manager (a reinstall).
            if (r.state == jobmanager::JobState::kPrinting && running) uses->printing.push_back(job);
            else if (r.state == jobmanager::JobState::kQueued || r.state == jobmanager::JobState::kPrinting)
                uses->queued.push_back(job);
        }
    }
    return true;
}

bool ClearPortUses(const PortUseDATA& uses, bool force) {
    if (uses.printers.empty() && uses.printing.empty()) {
        SayQueued(uses);
        return true;
    }
    if (!force) {
        ReportError("uninstall: refused: the monitor's ports are in use");
        for (const PortUseDATA::PrinterUSE& p : uses.printers)
            fprintf(stderr, "  printer \"%s\" on %s%s\n", p.printer.c_str(), p.port.c_str(),
                    p.jobs ? (" with " + std::to_string(p.jobs) + " job(s) in its queue").c_str() : "");
        for (const std::string& job : uses.printing) fprintf(stderr, "  job %s, being delivered now\n", job.c_str());
        fprintf(stderr,
                "volaxctl: delete those printers ('volaxctl printer delete NAME') and let the deliveries finish\n"
                "('volaxctl jobs'), or give --force to delete the printers and stop the deliveries (the jobs stay\n"
                "queued in the spool folder)\n");
        fflush(stderr);
        return false;
    }
    bool ok = true;
    for (const PortUseDATA::PrinterUSE& p : uses.printers) {
        PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
        HANDLE printer = NULL;
        std::string name = p.printer;
        SetLastError(0);
        BOOL deleted = OpenPrinterA(&name[0], &printer, &defaults) && DeletePrinter(printer);
        DWORD error = GetLastError();
        if (printer) ClosePrinter(printer);
        if (deleted) {
            printf("removed the printer \"%s\" (port %s%s)\n", p.printer.c_str(), p.port.c_str(),
                   p.jobs ? (", with " + std::to_string(p.jobs) + " job(s) in its queue").c_str() : "");
        } else {
            ReportSystemFailure("uninstall: cannot delete the printer \"" + p.printer + "\"", error);
            ok = false;
        }
    }
    for (const std::string& job : uses.printing)
        printf("stopped the delivery of job %s; it stays queued in %s\n", job.c_str(), uses.spoolFolder.c_str());
    SayQueued(uses);
    return ok;
}

void SayWhatUninstallKeeps(const std::string& spoolFolder) {
    printf("kept: the job manager's destinations and settings (HKEY_LOCAL_MACHINE\\%s)%s%s\n", MANAGER_KEY,
           spoolFolder.empty() ? "" : " and its spool folder ", spoolFolder.c_str());
    printf("  to remove them: 'volaxctl destination delete NAME' for each destination ('volaxctl destination\n"
           "  list'), then the key HKEY_LOCAL_MACHINE\\%s (regedit)%s\n",
           MANAGER_KEY, spoolFolder.empty() ? "" : ", and the spool folder with its jobs and logs");
}
