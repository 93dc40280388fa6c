// Whether a port name is already borne by a printer port or by a job manager port.
#include "admin/catalogue.h"

BOOL PortNameExists(LPCSTR name, BOOL* taken) {
    if (!name || !name[0] || !taken) return FALSE;

    HGLOBAL block;
    DWORD count;
    const PORT_INFO_2A* printers = LockPrinterPorts(&block, &count);
    if (!printers) return FALSE;
    // The spooler's whole list counts, this monitor's own ports and FILE: included.
    BOOL found = PortListHoldsName(printers, (int)count, name);
    ReleasePrinterPorts(block);

    if (!found) {
        EnumPortDATA managerPorts;
        int managerCount = GatherManagerPorts(&managerPorts);
        found = PortListHoldsName(managerPorts.ports, managerCount, name);
    }
    *taken = found;
    return TRUE;
}
