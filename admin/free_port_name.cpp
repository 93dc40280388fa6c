// The free-name search of AddPort: the lowest of VOLAX1 … VOLAX1023 that neither the spooler's
// printer ports nor the job manager's ports bear.
#include "admin/port_dialog_run.h"

static BOOL NameInList(LPCSTR name, const PORT_INFO_2A* ports, int count) {
    for (int i = 0; i < count; ++i)
        if (ports[i].pPortName && lstrcmpiA(name, ports[i].pPortName) == 0) return TRUE;
    return FALSE;
}

BOOL FindFreePortName(const PORT_INFO_2A* printers, int printerCount, const PORT_INFO_2A* managerPorts,
                      int managerCount, LPSTR name) {
    for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
        wsprintfA(name, "VOLAX%d", n);
        if (!NameInList(name, printers, printerCount) && !NameInList(name, managerPorts, managerCount)) return TRUE;
    }
    name[0] = 0;
    return FALSE;
}
