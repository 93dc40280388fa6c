// The job manager's port lists: six category keys below its own key, one subkey per port.
#include "admin/manager_lists.h"

#include "core/heap_block.h"
#include "core/registry_layout.h"

const ManagerCategoryDATA managerCategories[MANAGER_CATEGORY_COUNT] = {
    {"\\" CATEGORY_RAW, DEST_VALUE_ADDRESS},
    {"\\" CATEGORY_LPR, DEST_VALUE_ADDRESS},
    {"\\" CATEGORY_IPP, DEST_VALUE_URI},
    {"\\" CATEGORY_DEVICE, NULL},
    {"\\" CATEGORY_USER, NULL},
    {"\\" CATEGORY_EXTEND, NULL},
};

BOOL OpenManagerList(ManagerScanDATA* scan, DWORD category) {
    if (category >= MANAGER_CATEGORY_COUNT) return FALSE;
    char path[sizeof MANAGER_KEY + 16];  // the longest suffix is 15 characters
    lstrcpyA(path, MANAGER_KEY);
    lstrcatA(path, managerCategories[category].suffix);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &scan->listKey) != ERROR_SUCCESS) return FALSE;
    scan->nextIndex = 0;
    scan->category = category;
    return TRUE;
}

// TRUE when the subkey `name` of the open category is a port the catalogue offers.
static BOOL Accepted(const ManagerScanDATA* scan, LPCSTR name) {
    HKEY port;
    if (RegOpenKeyExA(scan->listKey, name, 0, KEY_READ, &port) != ERROR_SUCCESS) return FALSE;
    BOOL accepted = TRUE;
    LPCSTR required = managerCategories[scan->category].requiredValue;
    if (required && RegQueryValueExA(port, required, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
        accepted = FALSE;
    RegCloseKey(port);
    return accepted;
}

BOOL NextManagerPort(ManagerScanDATA* scan, LPSTR name, LPDWORD size) {
    const DWORD room = *size;
    for (;;) {
        FILETIME written;
        *size = room;
        LONG result = RegEnumKeyExA(scan->listKey, scan->nextIndex, name, size, NULL, NULL, NULL, &written);
        ++scan->nextIndex;
        if (result == ERROR_MORE_DATA) continue;  // a name longer than the buffer: no port here
        if (result != ERROR_SUCCESS) return FALSE;
        // One odd entry hides nothing after it: a subkey that is not accepted is passed over.
        if (Accepted(scan, name)) return TRUE;
    }
}

void CloseManagerList(ManagerScanDATA* scan) {
    RegCloseKey(scan->listKey);
}

void ReleaseManagerNames(ManagerNamesDATA* names) {
    if (names->names) HeapFree(GetProcessHeap(), 0, names->names);
    names->names = NULL;
    names->count = 0;
    names->used = 0;
    names->size = 0;
}

// Room for one more name of up to MANAGER_NAME_SIZE bytes, its NUL included.
static BOOL RoomForName(ManagerNamesDATA* names) {
    return GrowHeapBlock((LPVOID*)&names->names, &names->size, names->used, MANAGER_NAME_SIZE,
                         MANAGER_FIRST_NAMES_SIZE);
}

BOOL ScanManagerPorts(ManagerNamesDATA* names) {
    for (DWORD category = 0; category < MANAGER_CATEGORY_COUNT; ++category) {
        ManagerScanDATA scan;
        if (!OpenManagerList(&scan, category)) continue;
        for (;;) {
            if (!RoomForName(names)) {
                CloseManagerList(&scan);
                ReleaseManagerNames(names);
                return FALSE;
            }
            DWORD length = MANAGER_NAME_SIZE;
            if (!NextManagerPort(&scan, names->names + names->used, &length)) break;
            names->used += length + 1;
            ++names->count;
        }
        CloseManagerList(&scan);
    }
    return TRUE;
}

int ManagerNamesBytes(const ManagerNamesDATA* names) {
    return names->count * (int)sizeof(PORT_INFO_2A) + (int)names->used;
}

int AppendManagerPorts(EnumPortDATA* list, LPSTR nameEnd, const ManagerNamesDATA* names) {
    if (!list->ports) return 0;
    int added = 0;
    DWORD at = 0;
    for (int i = 0; i < names->count; ++i) {
        LPCSTR name = names->names + at;
        DWORD length = (DWORD)lstrlenA(name);
        at += length + 1;
        PORT_INFO_2A* entry = list->ports + list->count + added;
        // The gap between the next free entry and the lowest name so far.
        ULONG_PTR gap = (ULONG_PTR)nameEnd - (ULONG_PTR)entry;
        if (gap < sizeof(PORT_INFO_2A) + length + 1) break;
        nameEnd -= length + 1;
        lstrcpyA(nameEnd, name);
        entry->pPortName = nameEnd;
        entry->pMonitorName = NULL;
        entry->pDescription = NULL;
        entry->fPortType = 0;
        entry->Reserved = 0;
        ++added;
    }
    list->count += added;
    return added;
}

int GatherManagerPorts(EnumPortDATA* list) {
    ManagerNamesDATA names;
    if (!ScanManagerPorts(&names)) return 0;
    int size = ManagerNamesBytes(&names);
    LPBYTE block = size > 0 ? (LPBYTE)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size) : NULL;
    int added = 0;
    if (block) {
        list->ports = (PORT_INFO_2A*)block;
        added = AppendManagerPorts(list, (LPSTR)block + size, &names);
    }
    ReleaseManagerNames(&names);
    return added;
}
