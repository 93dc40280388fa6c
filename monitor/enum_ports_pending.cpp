// Port enumeration is not built yet: the entry reports that, and nothing else.
#include "monitor/monitor_table.h"

BOOL WINAPI MonitorEnumPorts(LPSTR, DWORD, LPBYTE, DWORD, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (pcbNeeded) *pcbNeeded = 0;
    if (pcReturned) *pcReturned = 0;
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
