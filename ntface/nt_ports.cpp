// The NT face's port entries: thin entries over the face-neutral core, converting the NT
// spooler's Unicode names on the way in.
#include "ntface/nt_monitor.h"

#include "core/call_result.h"
#include "core/trace.h"
#include "core/wide_text.h"
#include "monitor/enum_ports.h"
#include "transport/port_entries.h"

BOOL WINAPI NtEnumPorts(HANDLE, LPWSTR, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                        LPDWORD pcReturned) {
    TraceNumber("EnumPorts level", Level);
    if (!pcbNeeded || !pcReturned) return ReportResult(TraceFailure("EnumPorts", ERROR_INVALID_PARAMETER));
    *pcbNeeded = 0;
    *pcReturned = 0;
    // The server name is not looked at: an NT spooler routes the call to the machine it names
    // before any monitor sees it, and passes the name on; this machine's ports are the answer.
    // One enumeration of the ports key, its strings written in UTF-16 as they are placed.
    return ReportResult(TraceFailure("EnumPorts", EnumeratePorts(Level, PORT_TEXT_WIDE, pPorts, cbBuf, pcbNeeded, pcReturned)));
}

BOOL WINAPI NtOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
    if (!pName || !pHandle) return ReportResult(TraceFailure("OpenPort", ERROR_INVALID_PARAMETER));
    char name[MAX_PATH];
    if (!WideToAnsiExact(pName, name, sizeof name)) return ReportResult(TraceFailure("OpenPort", ERROR_INVALID_NAME));
    TraceText("OpenPort", name);
    return ReportResult(TraceFailure("OpenPort", OpenPortJob(name, pHandle)));
}

BOOL WINAPI NtStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
    TraceNumber("StartDocPort job", JobId);
    // The names are only carried to the job manager, so a character the ANSI code page lacks
    // may become its default character, and a name longer than the header's field is cut.
    // Wine's spooler gives no printer name; the job then carries an empty one.
    char printer[512];
    char document[512];
    WideToAnsiLossy(pPrinterName, printer, sizeof printer);
    BOOL named = (Level == 1 || Level == 2) && pDocInfo && ((DOC_INFO_1W*)pDocInfo)->pDocName;
    if (named) WideToAnsiLossy(((DOC_INFO_1W*)pDocInfo)->pDocName, document, sizeof document);
    // The printer by its own name, to look at the job's status when it ends; Wine's spooler
    // gives neither name nor job id, and the job then goes as it is.
    HANDLE spoolerPrinter = NULL;
    DWORD callersError = GetLastError();
    if (pPrinterName && pPrinterName[0] && JobId && !OpenPrinterW(pPrinterName, &spoolerPrinter, NULL)) {
        spoolerPrinter = NULL;
        SetLastError(callersError);
    }
    return ReportResult(TraceFailure("StartDocPort", StartPortJob(hPort, printer, named ? document : NULL, spoolerPrinter, JobId)));
}
