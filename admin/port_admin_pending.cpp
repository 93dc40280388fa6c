// Adding and configuring ports is not built yet: the entries report that.
#include "monitor/monitor_table.h"

static BOOL NotYet() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL WINAPI MonitorAddPort(LPSTR, HWND, LPSTR) { return NotYet(); }
BOOL WINAPI MonitorConfigurePort(LPSTR, HWND, LPSTR) { return NotYet(); }
