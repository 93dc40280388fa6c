// Test controls of the host layer's spooler: the printer ports that EnumPortsA lists, the port
// monitors whose own ports it lists after them, and the ways it can fail.
// Only tests and test peers include this header.
#pragma once

#include "tests/host/win32/windows_host.h"
#include "tests/host/win32/win_monitor2.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// A port monitor's EnumPorts entry, as the MONITOR table holds it.
typedef BOOL(WINAPI* MonitorEnumPortsFn)(LPSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                                         LPDWORD returned);

// Adds a printer port to the spooler's own list. A monitor name or description given as
// std::nullopt is listed as a null pointer.
void AddPrinterPort(const std::string& portName,
                    std::optional<std::string> monitorName = std::string("Local Port"),
                    std::optional<std::string> description = std::string("Local Port"),
                    DWORD portType = PORT_TYPE_WRITE);

// Makes `enumPorts` a loaded port monitor of the spooler. As the real spooler does, every
// EnumPortsA then calls it (at the caller's level, with a null server name: once for the size,
// once with a buffer the layer allocates through HeapAlloc) and lists its entries, as the
// monitor filled them, after the printer ports and the monitors loaded before it. A monitor whose
// EnumPorts fails is left out of the list. Loading a name again replaces its entry.
void LoadPortMonitor(const std::string& monitorName, MonitorEnumPortsFn enumPorts);
void UnloadPortMonitor(const std::string& monitorName);

enum class SpoolerMode {
    Lists,         // lists the printer ports and the loaded monitors' ports (the default)
    ListsNothing,  // succeeds with no port at all, 0 bytes needed
    Fails,         // every call fails with the error given, 0 bytes needed
};
void SetSpoolerMode(SpoolerMode mode, DWORD error = 1722);
// The n-th EnumPortsA call from now (1 = the next one) fails with `error`, 0 bytes needed.
// 0 disarms.
void FailSpoolerCall(unsigned n, DWORD error);
// EnumPortsA calls since the last Reset.
unsigned SpoolerCallCount();

// ---- The NT spooler's Xcv channel (win_monitor2.h) ----

// Makes `table` (what an NT port monitor's InitializePrintMonitor2 returned, with the monitor
// handle it gave) the monitor that OpenPrinterW reaches as ",XcvMonitor <monitorName>". Each
// open calls its pfnXcvOpenPort with the access asked for, XcvDataW its pfnXcvDataPort (the
// monitor's answer is the status), ClosePrinter its pfnXcvClosePort.
void LoadNtPortMonitor(const std::string& monitorName, const MONITOR2* table, HANDLE monitor);
// Whether the calling user may administer the spooler (the default). Without it, an
// OpenPrinterW that asks for SERVER_ACCESS_ADMINISTER fails with ERROR_ACCESS_DENIED, as the
// spooler refuses such a user.
void SetSpoolerAdministrator(bool administrator);
// Xcv handles opened and not yet closed.
size_t OpenXcvHandles();

// ---- Printers and their jobs ----
// A printer that OpenPrinterA (and OpenPrinterW) open by its name, compared without case.
void AddPrinter(const std::string& name);
// A job of a printer (added when missing) with its JOB_STATUS_ bits, which GetJobA gives; a job
// of an id added before starts afresh.
void AddPrintJob(const std::string& printer, DWORD jobId, DWORD status, const std::string& document = "Report");
void SetPrintJobStatus(const std::string& printer, DWORD jobId, DWORD status);
// Every SetJobA control of the job, in order.
std::vector<DWORD> PrintJobControls(const std::string& printer, DWORD jobId);
// Printer handles that OpenPrinterA or OpenPrinterW gave and ClosePrinter has not closed.
size_t OpenPrinterHandles();

}  // namespace host
