// Lists of port names and the spooler's printer port list.
#include "admin/port_list.h"

void ReleasePortList(EnumPortDATA* list) {
    if (list->ports) HeapFree(GetProcessHeap(), 0, list->ports);
    // Clearing both fields makes a second release harmless, such as the destructor's after an
    // explicit call.
    list->ports = NULL;
    list->count = 0;
}

// Entries without a name are skipped, and a count of zero returns FALSE without reading `ports`,
// which may then be null.
BOOL PortListHoldsName(const PORT_INFO_2A* ports, int count, LPCSTR name) {
    for (int i = 0; i < count; ++i)
        if (ports[i].pPortName && lstrcmpiA(name, ports[i].pPortName) == 0) return TRUE;
    return FALSE;
}

DWORD SpoolerPortListSize() {
    DWORD callerError = GetLastError();
    DWORD needed = 0, returned = 0;
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    SetLastError(callerError);
    return needed;
}

PORT_INFO_2A* LockPrinterPorts(HGLOBAL* block, DWORD* count) {
    *count = 0;
    DWORD needed = SpoolerPortListSize();
    *block = GlobalAlloc(GMEM_ZEROINIT, needed);
    LPBYTE ports = *block ? (LPBYTE)GlobalLock(*block) : NULL;
    if (!ports) {
        // The allocation can succeed and the lock still fail; the block is then freed without an
        // unlock.
        if (*block) GlobalFree(*block);
        *block = NULL;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    DWORD returned = 0;
    if (!EnumPortsA(NULL, 2, ports, needed, &needed, &returned)) {
        // Releasing the block may overwrite the last error, so the spooler's code is saved first
        // and restored afterwards.
        DWORD error = GetLastError();
        ReleasePrinterPorts(*block);
        *block = NULL;
        SetLastError(error);
        return NULL;
    }
    *count = returned;
    return (PORT_INFO_2A*)ports;
}

void ReleasePrinterPorts(HGLOBAL block) {
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}
