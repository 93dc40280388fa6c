// The UI module's side of Xcv: requests to the monitor, through the spooler.
#pragma once

#include "winapi.h"

// Opens ",XcvMonitor Velmora Fanweave Port" for administration. Null, with the spooler's code
// as the last error (ERROR_ACCESS_DENIED for a user without administrator rights), when it
// cannot be had.
HANDLE OpenMonitorXcv();
// Sends `request` (one of the names of core/xcv_request.h) with `data` on an open handle. TRUE
// when the monitor carried it out; otherwise FALSE with the spooler's or the monitor's code as
// the last error.
BOOL SendMonitorRequest(HANDLE xcv, LPCSTR request, LPBYTE data, DWORD size);
void CloseMonitorXcv(HANDLE xcv);
