#include "uninstall_guard.h"

#include "commands.h"
#include "job_service.h"
#include "monitor_code.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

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
    // The call without a buffer is expected to fail and give the size in needed. Any other result,
    // a success with nothing to list included, returns an empty list.
    if (EnumeratePorts(1, PORT_TEXT_ANSI, NULL, 0, &needed, &returned) != ERROR_INSUFFICIENT_BUFFER) return names;
    std::vector<BYTE> buffer(needed);
    if (EnumeratePorts(1, PORT_TEXT_ANSI, buffer.data(), needed, &needed, &returned) != ERROR_SUCCESS) return names;
    const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
    for (DWORD i = 0; i < returned; ++i) names.push_back(ports[i].pName);
    return names;
}

// The port of `ports` that a printer's port list (or a record's port) holds; "" if none.
std::string PortAmong(const char* printerPorts, const std::vector<std::string>& ports) {
    // The result follows the order of ports, not that of the printer's list. A printer pooled on
    // two of these ports therefore gives one name and is recorded, and later deleted, once.
    for (const std::string& p : ports)
        if (jobmanager::PortListHas(printerPorts, p)) return p;
    return "";
}

void SayQueued(const PortUseDATA& uses) {
    for (const std::string& job : uses.queued)
        SayLine(IDS_CTL_UNINSTALL_KEPT_JOB, {job, uses.spoolFolder});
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
            ReportSystemFailure(Say(IDS_CTL_UNINSTALL_NO_PRINTERS), GetLastError());
            return false;
        }
        std::vector<BYTE> buffer(needed + sizeof(PRINTER_INFO_2A));
        if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &returned)) {
            ReportSystemFailure(Say(IDS_CTL_UNINSTALL_NO_PRINTERS), GetLastError());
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
            std::string job = Say(IDS_CTL_JOB_ON_PORT, {r.file, r.names.port});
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
        ReportError(Say(IDS_CTL_UNINSTALL_REFUSED));
        for (const PortUseDATA::PrinterUSE& p : uses.printers) {
            std::string line = p.jobs ? Say(IDS_CTL_UNINSTALL_PRINTER_ON_JOBS, {p.printer, p.port, std::to_string(p.jobs)})
                                      : Say(IDS_CTL_UNINSTALL_PRINTER_ON, {p.printer, p.port});
            fprintf(stderr, "%s\n", line.c_str());
        }
        for (const std::string& job : uses.printing) fprintf(stderr, "%s\n", Say(IDS_CTL_UNINSTALL_DELIVERING, {job}).c_str());
        fprintf(stderr, "%s\n", Say(IDS_CTL_UNINSTALL_HOW).c_str());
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
            if (p.jobs) SayLine(IDS_CTL_UNINSTALL_REMOVED_PRINTER_JOBS, {p.printer, p.port, std::to_string(p.jobs)});
            else SayLine(IDS_CTL_UNINSTALL_REMOVED_PRINTER, {p.printer, p.port});
        } else {
            ReportSystemFailure(Say(IDS_CTL_UNINSTALL_CANNOT_DELETE_PRINTER, {p.printer}), error);
            ok = false;
        }
    }
    for (const std::string& job : uses.printing)
        SayLine(IDS_CTL_UNINSTALL_STOPPED, {job, uses.spoolFolder});
    SayQueued(uses);
    return ok;
}

void SayWhatUninstallKeeps(const std::string& spoolFolder) {
    if (spoolFolder.empty()) {
        SayLine(IDS_CTL_UNINSTALL_KEPT, {MANAGER_KEY});
        SayLine(IDS_CTL_UNINSTALL_TO_REMOVE, {MANAGER_KEY});
    } else {
        SayLine(IDS_CTL_UNINSTALL_KEPT_SPOOL, {MANAGER_KEY, spoolFolder});
        SayLine(IDS_CTL_UNINSTALL_TO_REMOVE_SPOOL, {MANAGER_KEY});
    }
}
