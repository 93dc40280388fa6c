// The job path is not built yet: its entries report that, and nothing else.
#include "monitor/monitor_table.h"

// Sets the code and gives FALSE in one step, so each entry can fail with a single return and its
// caller finds the reason in GetLastError.
static BOOL NotYet() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL WINAPI MonitorOpenPort(LPSTR, PHANDLE) { return NotYet(); }
BOOL WINAPI MonitorStartDocPort(HANDLE, LPSTR, DWORD, DWORD, LPBYTE) { return NotYet(); }
BOOL WINAPI MonitorWritePort(HANDLE, LPBYTE, DWORD, LPDWORD pcbWritten) {
    // A caller that reads the count despite the failure finds 0; a null pointer is accepted.
    if (pcbWritten) *pcbWritten = 0;
    return NotYet();
}
BOOL WINAPI MonitorReadPort(HANDLE, LPBYTE, DWORD, LPDWORD pcbRead) {
    if (pcbRead) *pcbRead = 0;
    return NotYet();
}
BOOL WINAPI MonitorEndDocPort(HANDLE) { return NotYet(); }
BOOL WINAPI MonitorClosePort(HANDLE) { return NotYet(); }
BOOL WINAPI MonitorSetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) { return NotYet(); }
