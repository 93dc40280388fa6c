// The free-name search of AddPort: the lowest of VOLAX1 … VOLAX1023 that neither the spooler's
// printer ports nor the job manager's ports bear.
#include "admin/catalogue.h"
#include "admin/port_dialog_run.h"

BOOL FindFreePortName(const PORT_INFO_2A* printers, int printerCount, const PORT_INFO_2A* managerPorts,
                      int managerCount, LPSTR name) {
    for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
        wsprintfA(name, "VOLAX%d", n);
        if (!PortListHoldsName(printers, printerCount, name) && !PortListHoldsName(managerPorts, managerCount, name))
            return TRUE;
    }
    name[0] = 0;
    return FALSE;
}

BOOL ProposePortName(LPSTR name) {
    name[0] = 0;
    // The machine's printer ports, every monitor's, unfiltered.
    HGLOBAL block;
    DWORD returned;
    PORT_INFO_2A* printers = LockPrinterPorts(&block, &returned);
    if (!printers) return FALSE;

    EnumPortDATA managerPorts;
    int managerCount = GatherManagerPorts(&managerPorts);
    BOOL found = FindFreePortName(printers, (int)returned, managerPorts.ports, managerCount, name);
    ReleasePrinterPorts(block);
    return found;
}
