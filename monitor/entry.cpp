// The Windows 9x face: InitializeMonitorEx with its MONITOR table, thin entries over the
// face-neutral functions.
#include "monitor/monitor_table.h"

#include "core/call_result.h"
#include "core/trace.h"
#include "transport/spooler_entries.h"

// Both counts are zeroed before the server name is looked at, so a refused call still reports no
// bytes and no entries.
BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned) {
    TraceNumber("EnumPorts level", Level);
    if (!pcbNeeded || !pcReturned) return ReportResult(TraceFailure("EnumPorts", ERROR_INVALID_PARAMETER));
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (pName) return ReportResult(TraceFailure("EnumPorts", ERROR_NOT_SUPPORTED));
    // With no buffer or one too small this fails with ERROR_INSUFFICIENT_BUFFER, but *pcbNeeded
    // then holds the size for a second call.
    return ReportResult(TraceFailure("EnumPorts", EnumeratePorts(Level, PORT_TEXT_ANSI, pPorts, cbBuf, pcbNeeded, pcReturned)));
}

BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle) {
    TraceText("OpenPort", pName);
    return ReportResult(TraceFailure("OpenPort", OpenPortJob(pName, pHandle)));
}

BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
    TraceNumber("StartDocPort job", JobId);
    // DOC_INFO_1 and DOC_INFO_2 both begin with the document's name.
    LPCSTR document = (Level == 1 || Level == 2) && pDocInfo ? ((DOC_INFO_1*)pDocInfo)->pDocName : NULL;
    // The printer, to look at the job's status when it ends; a printer that cannot be opened
    // leaves the job as it is.
    HANDLE printer = NULL;
    // OpenPrinterA changes the last error when it fails. That failure does not stop the job, so
    // the earlier value is kept and put back.
    DWORD callersError = GetLastError();
    // Without a printer name or with job 0 there is no job status to look up, so no printer is
    // opened and `printer` stays NULL.
    if (pPrinterName && pPrinterName[0] && JobId && !OpenPrinterA(pPrinterName, &printer, NULL)) {
        printer = NULL;
        SetLastError(callersError);
    }
    // The open printer handle goes along with the job; this entry does not close it.
    return ReportResult(TraceFailure("StartDocPort", StartPortJob(hPort, pPrinterName, document, printer, JobId)));
}

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR) {
    TraceText("AddPort", "");
    // The conditional settles the refusal first: with a server name given, no dialog opens.
    return ReportResult(TraceFailure("AddPort", pName ? ERROR_NOT_SUPPORTED : AddPortWithDialog(hWnd)));
}

BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName) {
    TraceText("ConfigurePort", pPortName);
    return ReportResult(TraceFailure("ConfigurePort", pName ? ERROR_NOT_SUPPORTED : ConfigurePortWithDialog(hWnd, pPortName)));
}

BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND, LPSTR pPortName) {
    TraceText("DeletePort", pPortName);
    return ReportResult(TraceFailure("DeletePort", pName ? ERROR_NOT_SUPPORTED : DeletePortEntry(pPortName, FALSE)));
}

extern "C" BOOL WINAPI InitializeMonitorEx(LPSTR pRegistryRoot, LPMONITOR pMonitor) {
    // A null table or a refused root returns here, before anything is written to `pMonitor`.
    if (!pMonitor || !SetMonitorRoot(pRegistryRoot)) return FALSE;
    ReadTraceSwitch();
    TraceText("InitializeMonitorEx", pRegistryRoot);
    ForgetPortName();  // a name found below another root says nothing about this one

    // The table is the caller's memory and is not cleared first, so all thirteen pointers are
    // assigned, the unsupported ones as NULL. An entry left out would keep whatever value the
    // memory held.
    pMonitor->pfnEnumPorts = MonitorEnumPorts;
    pMonitor->pfnOpenPort = MonitorOpenPort;
    pMonitor->pfnOpenPortEx = NULL;
    pMonitor->pfnStartDocPort = MonitorStartDocPort;
    pMonitor->pfnWritePort = SharedWritePort;
    pMonitor->pfnReadPort = SharedReadPort;
    pMonitor->pfnEndDocPort = SharedEndDocPort;
    pMonitor->pfnClosePort = SharedClosePort;
    pMonitor->pfnAddPort = MonitorAddPort;
    pMonitor->pfnConfigurePort = MonitorConfigurePort;
    pMonitor->pfnDeletePort = MonitorDeletePort;
    pMonitor->pfnGetPrinterDataFromPort = NULL;
    pMonitor->pfnSetPortTimeOuts = SharedSetPortTimeOuts;
    return TRUE;
}
