// Requests to the monitor through the spooler's Xcv channel.
#include "ntui/xcv_client.h"
#include "core/registry_layout.h"

static WCHAR kXcvMonitor[] = L"" XCV_MONITOR_NAME;

BOOL SendMonitorRequest(LPCWSTR request, LPBYTE data, DWORD size) {
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = NULL;
    if (!OpenPrinterW(kXcvMonitor, &xcv, &defaults)) return FALSE;
    DWORD needed = 0, status = ERROR_SUCCESS;
    BOOL called = XcvDataW(xcv, request, data, size, NULL, 0, &needed, &status);
    DWORD error = called ? status : GetLastError();
    ClosePrinter(xcv);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
