// The job manager's port lists: five category keys below its own key, one subkey per port.
#include "admin/catalogue.h"

const ManagerCategoryDATA managerCategories[MANAGER_CATEGORY_COUNT] = {
    {"\\TcpIp RAW Port", TRUE},
    {"\\LPR Port", TRUE},
    {"\\Device Ports", FALSE},
    {"\\UserPorts", FALSE},
    {"\\Extend Ports", FALSE},
};

static const char kAddressValue[] = "Tcp/Ip address";

BOOL OpenManagerList(ManagerScanDATA* scan, DWORD category) {
    if (category >= MANAGER_CATEGORY_COUNT) return FALSE;
    char path[sizeof MANAGER_KEY + 16];  // the longest suffix is 15 characters
    lstrcpyA(path, MANAGER_KEY);
    lstrcatA(path, managerCategories[category].suffix);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                        &scan->listKey, NULL) != ERROR_SUCCESS)
        return FALSE;
    scan->nextIndex = 0;
    scan->category = category;
    return TRUE;
}

BOOL NextManagerPort(ManagerScanDATA* scan, LPSTR name, LPDWORD size) {
    FILETIME written;
    LONG result = RegEnumKeyExA(scan->listKey, scan->nextIndex, name, size, NULL, NULL, NULL, &written);
    ++scan->nextIndex;
    if (result != ERROR_SUCCESS) return FALSE;

    HKEY port;
    if (RegOpenKeyExA(scan->listKey, name, 0, KEY_ALL_ACCESS, &port) != ERROR_SUCCESS) return FALSE;
    BOOL accepted = TRUE;
    if (managerCategories[scan->category].needsAddress &&
        RegQueryValueExA(port, kAddressValue, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
        accepted = FALSE;
    RegCloseKey(port);
    return accepted;
}

void CloseManagerList(ManagerScanDATA* scan) {
    RegCloseKey(scan->listKey);
}

int MeasureManagerList(ManagerScanDATA* scan) {
    char name[MANAGER_NAME_SIZE];
    int bytes = 0;
    for (;;) {
        DWORD length = sizeof name;
        if (!NextManagerPort(scan, name, &length)) break;
        bytes += (int)sizeof(PORT_INFO_2A) + (int)length + 1;
    }
    return bytes;
}

int MeasureManagerPorts() {
    int bytes = 0;
    for (DWORD category = 0; category < MANAGER_CATEGORY_COUNT; ++category) {
        ManagerScanDATA scan;
        if (!OpenManagerList(&scan, category)) continue;
        bytes += MeasureManagerList(&scan);
        CloseManagerList(&scan);
    }
    return bytes;
}

int AppendManagerPorts(EnumPortDATA* list, LPSTR nameEnd) {
    if (!list->ports) return 0;
    int added = 0;
    BOOL room = TRUE;
    for (DWORD category = 0; category < MANAGER_CATEGORY_COUNT && room; ++category) {
        ManagerScanDATA scan;
        if (!OpenManagerList(&scan, category)) continue;
        char name[MANAGER_NAME_SIZE];
        DWORD length = sizeof name;
        while (NextManagerPort(&scan, name, &length)) {
            PORT_INFO_2A* entry = list->ports + list->count + added;
            // The gap between the next free entry and the lowest name so far.
            ULONG_PTR gap = (ULONG_PTR)nameEnd - (ULONG_PTR)entry;
            if (gap < sizeof(PORT_INFO_2A) + length + 1) {
                room = FALSE;
                break;
            }
            nameEnd -= length + 1;
            lstrcpyA(nameEnd, name);
            entry->pPortName = nameEnd;
            entry->pMonitorName = NULL;
            entry->pDescription = NULL;
            entry->fPortType = 0;
            entry->Reserved = 0;
            ++added;
            length = sizeof name;
        }
        CloseManagerList(&scan);
    }
    list->count += added;
    return added;
}

int GatherManagerPorts(EnumPortDATA* list) {
    int size = MeasureManagerPorts();
    if (size <= 0) return 0;
    LPBYTE block = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
    if (!block) return 0;
    list->ports = (PORT_INFO_2A*)block;
    int added = AppendManagerPorts(list, (LPSTR)block + size);
    if (added == 0) ReleasePortList(list);  // the ports went away between the two passes
    return added;
}
