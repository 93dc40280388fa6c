// Whether a port name is already borne by a printer port or by a job manager port.
#include "admin/catalogue.h"

static BOOL ListHoldsName(const PORT_INFO_2A* ports, DWORD count, LPCSTR name) {
    for (DWORD i = 0; i < count; ++i)
        if (ports[i].pPortName && lstrcmpiA(name, ports[i].pPortName) == 0) return TRUE;
    return FALSE;
}

BOOL PortNameExists(LPCSTR name, BOOL* taken) {
    if (!name || !name[0] || !taken) return FALSE;

    // The size probe fails by design (ERROR_INSUFFICIENT_BUFFER); that is not this call's result.
    DWORD callerError = GetLastError();
    DWORD needed = 0, returned = 0;
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    SetLastError(callerError);
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, needed);
    LPBYTE buffer = memory ? (LPBYTE)GlobalLock(memory) : NULL;
    if (!buffer) {
        if (memory) GlobalFree(memory);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!EnumPortsA(NULL, 2, buffer, needed, &needed, &returned)) {
        GlobalUnlock(memory);
        GlobalFree(memory);
        return FALSE;
    }
    // The spooler's whole list counts, this monitor's own ports and FILE: included.
    BOOL found = ListHoldsName((const PORT_INFO_2A*)buffer, returned, name);
    GlobalUnlock(memory);
    GlobalFree(memory);

    if (!found) {
        EnumPortDATA managerPorts;
        int count = GatherManagerPorts(&managerPorts);
        found = ListHoldsName(managerPorts.ports, (DWORD)count, name);
    }
    *taken = found;
    return TRUE;
}
