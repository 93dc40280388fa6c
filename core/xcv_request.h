// The requests that the UI module (volaxui.dll) hands the NT face of the monitor through the
// spooler's XcvData, and their data: the other wire beside the job manager's (job_protocol.h). Every text is UTF-16, little-endian:
//   "AddPort", "ConfigurePort": the port name and its NUL, then each destination name with its
//                               NUL, then one more NUL (an empty list is the name and two NULs);
//   "DeletePort":               the port name and its NUL;
//   "MonitorUI":                no input; the answer is the UI module's file name and its NUL.
// The data end exactly there: nothing may follow the last NUL.
#pragma once

#include "winapi.h"

// The requests' names and the UI module's file name, ASCII: both sides convert them to UTF-16.
#define XCV_ADD_PORT "AddPort"
#define XCV_CONFIGURE_PORT "ConfigurePort"
#define XCV_DELETE_PORT "DeletePort"
#define XCV_MONITOR_UI "MonitorUI"
#define MONITOR_UI_MODULE "volaxui.dll"

// The request data for a port name and, unless `list` is null, a destination list in the
// stored layout (`length` bytes: names each with its NUL, then one more NUL). Null when a text cannot be
// converted or no memory can be had. Release it with ReleasePortRequest.
LPBYTE BuildPortRequest(LPCSTR portName, const BYTE* list, int length, DWORD* size);
void ReleasePortRequest(LPBYTE request);

// Reads request data: the port name into `portName` (PORT_NAME_SIZE bytes) and, when `withList`
// is set, the destination list into a new block in the stored layout (`*list`, `*length`;
// a process-heap block: release it with HeapFree or ReleaseDestinationList). Returns ERROR_SUCCESS, ERROR_INVALID_PARAMETER for
// data of another shape, ERROR_INVALID_NAME for a name that is no port name of this monitor or
// a text the ANSI code page cannot hold, ERROR_INSUFFICIENT_BUFFER for a list longer than a
// stored list may be, or ERROR_NOT_ENOUGH_MEMORY.
DWORD ParsePortRequest(const BYTE* data, DWORD size, BOOL withList, LPSTR portName, LPBYTE* list, int* length);
