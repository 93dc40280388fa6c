// The NT spooler's Xcv channel of the host layer: OpenPrinterW on ",XcvMonitor <name>" opens an
// Xcv handle of the loaded NT monitor, XcvDataW hands it a request, ClosePrinter closes it; any
// other name opens a printer of print_jobs.cpp.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/host_spooler.h"

#include <map>

namespace host {
namespace internal {
namespace {

// The one loaded monitor; a null table means that none is loaded.
struct NtMonitor {
    std::string name;
    const MONITOR2* table = nullptr;
    HANDLE handle = NULL;
};

// Keeps its own table pointer, so an open handle still reaches its monitor after LoadNtPortMonitor
// has put another in place. The table is not owned and must outlive the handle.
struct XcvHandle {
    const MONITOR2* table;
    HANDLE xcv;  // the monitor's own handle
};

NtMonitor ntMonitor;
// Looked at only when a handle is opened; a later change does not affect handles already open.
bool administrator = true;
std::map<ULONG_PTR, XcvHandle> xcvHandles;
// Goes up by 4 for each open (0x00F00010, then 0x00F00014) and is not set back by ResetXcvSpooler,
// so a handle left over from before a reset does not match a new one.
ULONG_PTR nextXcvHandle = 0x00F00010;

// The ASCII text of a UTF-16 string; "" when a character is not ASCII.
std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; text && *text; ++text) {
        if (*text > 0x7F) return "";
        out += (char)*text;
    }
    return out;
}

}  // namespace

void ResetXcvSpooler() {
    ntMonitor = NtMonitor();
    administrator = true;
    // Forgets the handles without calling the monitor's pfnXcvClosePort.
    xcvHandles.clear();
}

}  // namespace internal

void LoadNtPortMonitor(const std::string& monitorName, const MONITOR2* table, HANDLE monitor) {
    internal::ntMonitor.name = monitorName;
    internal::ntMonitor.table = table;
    internal::ntMonitor.handle = monitor;
}

void SetSpoolerAdministrator(bool administrator) {
    internal::administrator = administrator;
}

size_t OpenXcvHandles() {
    return internal::xcvHandles.size();
}

}  // namespace host

using namespace host::internal;

BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    if (!pPrinterName || !phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string prefix = ",XcvMonitor ";
    std::string name = Narrow(pPrinterName);
    // A name with a non-ASCII character has become "" here, so it also takes the printer route.
    if (name.compare(0, prefix.size(), prefix) != 0) return OpenJobPrinter(name, phPrinter);  // a printer
    // The whole name must match, case included: with a monitor "Abc" loaded, ",XcvMonitor abc" is
    // refused.
    if (!ntMonitor.table || name != prefix + ntMonitor.name) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Without defaults only enumeration is asked for, so the administrator check below does not
    // apply.
    ACCESS_MASK desired = pDefault ? pDefault->DesiredAccess : SERVER_ACCESS_ENUMERATE;
    if ((desired & SERVER_ACCESS_ADMINISTER) && !administrator) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    static const WCHAR kNoObject[1] = {0};
    HANDLE xcv = NULL;
    // When the monitor refuses, no handle is registered, *phPrinter stays untouched, and no error
    // code is set here over the monitor's own.
    if (!ntMonitor.table->pfnXcvOpenPort(ntMonitor.handle, kNoObject, desired, &xcv)) return FALSE;
    ULONG_PTR handle = nextXcvHandle;
    nextXcvHandle += 4;
    xcvHandles[handle] = XcvHandle{ntMonitor.table, xcv};
    *phPrinter = (HANDLE)handle;
    return TRUE;
}

BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
    auto it = xcvHandles.find((ULONG_PTR)hXcv);
    if (it == xcvHandles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD needed = 0;
    DWORD status = it->second.table->pfnXcvDataPort(it->second.xcv, pszDataName, pInputData, cbInputData, pOutputData,
                                                    cbOutputData, &needed);
    // TRUE only says that the request reached the monitor. Its verdict travels in *pdwStatus, so a
    // request the monitor turns down still returns TRUE, and callers must check both.
    if (pcbOutputNeeded) *pcbOutputNeeded = needed;
    if (pdwStatus) *pdwStatus = status;
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    auto it = xcvHandles.find((ULONG_PTR)hPrinter);
    if (it == xcvHandles.end()) {
        if (CloseJobPrinter(hPrinter)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL closed = it->second.table->pfnXcvClosePort(it->second.xcv);
    // The handle is gone even when the monitor reports a failed close, so the close cannot be
    // tried again. The result was read first because erase invalidates the iterator.
    xcvHandles.erase(it);
    return closed;
}
