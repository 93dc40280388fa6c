// Whether a port name is already borne by a printer port, by one of this monitor's port keys or
// by a job manager port.
#include "admin/catalogue.h"
#include "core/monitor_key.h"

// TRUE when a key below the ports key bears `name`; the registry compares key names without
// case. A key that exists but may not be opened counts as well. The spooler of Windows 9x lists
// these ports among its printer ports, other spoolers do not.
static BOOL IsOwnPortKey(LPCSTR name) {
    if (!IsPortKeyName(name)) return FALSE;
    HKEY ports;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &ports) != ERROR_SUCCESS) return FALSE;
    HKEY port;
    LONG result = RegOpenKeyExA(ports, name, 0, KEY_READ, &port);
    if (result == ERROR_SUCCESS) RegCloseKey(port);
    RegCloseKey(ports);
    return result == ERROR_SUCCESS || result == ERROR_ACCESS_DENIED;
}

BOOL PortNameExists(LPCSTR name, BOOL* taken) {
    if (!name || !name[0] || !taken) return FALSE;

    HGLOBAL block;
    DWORD count;
    const PORT_INFO_2A* printers = LockPrinterPorts(&block, &count);
    if (!printers) return FALSE;
    // The spooler's whole list counts, this monitor's own ports and FILE: included.
    BOOL found = PortListHoldsName(printers, (int)count, name);
    ReleasePrinterPorts(block);

    if (!found) found = IsOwnPortKey(name);
    if (!found) {
        EnumPortDATA managerPorts;
        int managerCount = GatherManagerPorts(&managerPorts);
        found = PortListHoldsName(managerPorts.ports, managerCount, name);
    }
    *taken = found;
    return TRUE;
}
