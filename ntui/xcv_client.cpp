// Requests to the monitor through the spooler's Xcv channel.
#include "ntui/xcv_client.h"

#include "winspool_nt.h"

#include "core/registry_layout.h"
#include "core/wide_text.h"

BOOL SendMonitorRequest(LPCSTR request, LPBYTE data, DWORD size) {
    WCHAR object[sizeof XCV_MONITOR_NAME];
    WCHAR name[32];
    if (!AnsiToWide(XCV_MONITOR_NAME, object, sizeof XCV_MONITOR_NAME) || !AnsiToWide(request, name, 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = NULL;
    if (!OpenPrinterW(object, &xcv, &defaults)) return FALSE;
    DWORD needed = 0, status = ERROR_SUCCESS;
    BOOL called = XcvDataW(xcv, name, data, size, NULL, 0, &needed, &status);
    DWORD error = called ? status : GetLastError();
    ClosePrinter(xcv);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
