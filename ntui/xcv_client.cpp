// Requests to the monitor through the spooler's Xcv channel.
#include "ntui/xcv_client.h"

#include "winspool_nt.h"

#include "core/registry_layout.h"
#include "core/wide_text.h"

HANDLE OpenMonitorXcv() {
    // sizeof counts the narrow name's bytes including its NUL, and each byte gets one array
    // element, so the wide copy fits.
    WCHAR object[sizeof XCV_MONITOR_NAME];
    if (!AnsiToWide(XCV_MONITOR_NAME, object, sizeof XCV_MONITOR_NAME)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = NULL;
    if (!OpenPrinterW(object, &xcv, &defaults)) {
        // Callers read the reason from the last error, so a failed open must not leave
        // ERROR_SUCCESS there.
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    return xcv;
}

BOOL SendMonitorRequest(HANDLE xcv, LPCSTR request, LPBYTE data, DWORD size) {
    WCHAR name[32];
    if (!AnsiToWide(request, name, 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD needed = 0, status = ERROR_SUCCESS;
    BOOL called = XcvDataW(xcv, name, data, size, NULL, 0, &needed, &status);
    // Two layers can fail: FALSE from XcvDataW leaves the reason in the last error, while TRUE
    // means only that the call went through, and status then holds the monitor's result.
    DWORD error = called ? status : GetLastError();
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void CloseMonitorXcv(HANDLE xcv) {
    DWORD error = GetLastError();  // the request's code outlives the close
    if (xcv) ClosePrinter(xcv);
    SetLastError(error);
}
