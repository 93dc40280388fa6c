// The Windows 9x face: InitializeMonitorEx with its MONITOR table, thin entries over the
// face-neutral functions.
#include "monitor/monitor_table.h"

#include "core/call_result.h"

BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) return ReportResult(ERROR_INVALID_PARAMETER);
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (pName) return ReportResult(ERROR_NOT_SUPPORTED);
    return ReportResult(EnumeratePorts(Level, PORT_TEXT_ANSI, pPorts, cbBuf, pcbNeeded, pcReturned));
}

BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle) {
    return ReportResult(OpenPortJob(pName, pHandle));
}

BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD, DWORD Level, LPBYTE pDocInfo) {
    // DOC_INFO_1 and DOC_INFO_2 both begin with the document's name.
    LPCSTR document = (Level == 1 || Level == 2) && pDocInfo ? ((DOC_INFO_1*)pDocInfo)->pDocName : NULL;
    return ReportResult(StartPortJob(hPort, pPrinterName, document));
}

BOOL WINAPI MonitorWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    return ReportResult(WritePortJob(hPort, pBuffer, cbBuf, pcbWritten));
}

BOOL WINAPI MonitorReadPort(HANDLE hPort, LPBYTE, DWORD, LPDWORD pcbRead) {
    return ReportResult(ReadPortJob(hPort, pcbRead));
}

BOOL WINAPI MonitorEndDocPort(HANDLE hPort) {
    return ReportResult(EndPortJob(hPort));
}

BOOL WINAPI MonitorClosePort(HANDLE hPort) {
    ClosePortJob(hPort);
    return TRUE;
}

BOOL WINAPI MonitorSetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) {
    return TRUE;
}

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR) {
    return ReportResult(pName ? ERROR_NOT_SUPPORTED : AddPortWithDialog(hWnd));
}

BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName) {
    return ReportResult(pName ? ERROR_NOT_SUPPORTED : ConfigurePortWithDialog(hWnd, pPortName));
}

BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND, LPSTR pPortName) {
    return ReportResult(pName ? ERROR_NOT_SUPPORTED : DeletePortEntry(pPortName));
}

extern "C" BOOL WINAPI InitializeMonitorEx(LPSTR pRegistryRoot, LPMONITOR pMonitor) {
    if (!pMonitor || !SetMonitorRoot(pRegistryRoot)) return FALSE;
    ForgetPortName();  // a name found below another root says nothing about this one

    pMonitor->pfnEnumPorts = MonitorEnumPorts;
    pMonitor->pfnOpenPort = MonitorOpenPort;
    pMonitor->pfnOpenPortEx = NULL;
    pMonitor->pfnStartDocPort = MonitorStartDocPort;
    pMonitor->pfnWritePort = MonitorWritePort;
    pMonitor->pfnReadPort = MonitorReadPort;
    pMonitor->pfnEndDocPort = MonitorEndDocPort;
    pMonitor->pfnClosePort = MonitorClosePort;
    pMonitor->pfnAddPort = MonitorAddPort;
    pMonitor->pfnConfigurePort = MonitorConfigurePort;
    pMonitor->pfnDeletePort = MonitorDeletePort;
    pMonitor->pfnGetPrinterDataFromPort = NULL;
    pMonitor->pfnSetPortTimeOuts = MonitorSetPortTimeOuts;
    return TRUE;
}
