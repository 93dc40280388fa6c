// The NT face's port entries: thin entries over the face-neutral core, converting the NT
// spooler's Unicode names on the way in.
#include "ntface/nt_monitor.h"

#include "core/call_result.h"
#include "core/wide_text.h"
#include "monitor/enum_ports.h"
#include "transport/port_entries.h"

BOOL WINAPI NtEnumPorts(HANDLE, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                        LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) return ReportResult(ERROR_INVALID_PARAMETER);
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (pName && pName[0]) return ReportResult(ERROR_NOT_SUPPORTED);  // only the local machine is served
    // One enumeration of the ports key, its strings written in UTF-16 as they are placed.
    return ReportResult(EnumeratePorts(Level, PORT_TEXT_WIDE, pPorts, cbBuf, pcbNeeded, pcReturned));
}

BOOL WINAPI NtOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
    if (!pName || !pHandle) return ReportResult(ERROR_INVALID_PARAMETER);
    char name[MAX_PATH];
    if (!WideToAnsiExact(pName, name, sizeof name)) return ReportResult(ERROR_INVALID_NAME);
    return ReportResult(OpenPortJob(name, pHandle));
}

BOOL WINAPI NtStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD, DWORD Level, LPBYTE pDocInfo) {
    // The names are only carried to the job manager, so a character the ANSI code page lacks
    // may become its default character, and a name longer than the header's field is cut.
    // Wine's spooler gives no printer name; the job then carries an empty one.
    char printer[512];
    char document[512];
    WideToAnsiLossy(pPrinterName, printer, sizeof printer);
    BOOL named = (Level == 1 || Level == 2) && pDocInfo && ((DOC_INFO_1W*)pDocInfo)->pDocName;
    if (named) WideToAnsiLossy(((DOC_INFO_1W*)pDocInfo)->pDocName, document, sizeof document);
    return ReportResult(StartPortJob(hPort, printer, named ? document : NULL));
}

BOOL WINAPI NtWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    return ReportResult(WritePortJob(hPort, pBuffer, cbBuf, pcbWritten));
}

BOOL WINAPI NtReadPort(HANDLE hPort, LPBYTE, DWORD, LPDWORD pcbRead) {
    return ReportResult(ReadPortJob(hPort, pcbRead));
}

BOOL WINAPI NtEndDocPort(HANDLE hPort) {
    return ReportResult(EndPortJob(hPort));
}

BOOL WINAPI NtClosePort(HANDLE hPort) {
    ClosePortJob(hPort);
    return TRUE;
}

BOOL WINAPI NtSetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) {
    return TRUE;
}
