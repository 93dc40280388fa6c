// The UI module's side of Xcv: requests to the monitor, through the spooler.
#pragma once

#include "winapi.h"

// Opens ",XcvMonitor Velmora Fanweave Port" for administration, sends `request` (one of the
// names of core/xcv_request.h) with `data`, and closes it. TRUE when the monitor carried it out; otherwise FALSE with the spooler's or the
// monitor's code as the last error.
BOOL SendMonitorRequest(LPCSTR request, LPBYTE data, DWORD size);
