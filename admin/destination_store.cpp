// The destination list store: read, build and write each port's list of destination ports.
#include "admin/destination_store.h"

#include "core/monitor_key.h"
#include "transport/port_entries.h"

// The index of the first entry named exactly `name`, or -1.
static int FindEntry(const PORT_INFO_2A* ports, int count, LPCSTR name) {
    for (int i = 0; i < count; ++i)
        if (ports[i].pPortName && lstrcmpA(ports[i].pPortName, name) == 0) return i;
    return -1;
}

static BOOL AppendIndex(int* selectedCount, int** selected, int index) {
    SIZE_T bytes = (SIZE_T)(*selectedCount + 1) * sizeof(int);
    int* grown = *selected ? (int*)HeapReAlloc(GetProcessHeap(), 0, *selected, bytes)
                           : (int*)HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!grown) return FALSE;
    grown[*selectedCount] = index;
    *selected = grown;
    ++*selectedCount;
    return TRUE;
}

struct SelectionDATA {
    int count;
    const PORT_INFO_2A* ports;
    int* selectedCount;
    int** selected;
};

// One stored name: the index of the first catalogue entry of exactly that name joins the
// selection; a name without one is dropped.
static BOOL SelectStoredName(LPCSTR name, void* context) {
    SelectionDATA* s = (SelectionDATA*)context;
    int index = FindEntry(s->ports, s->count, name);
    return index < 0 || AppendIndex(s->selectedCount, s->selected, index);
}

BOOL ReadDestinationList(LPCSTR portName, int count, const PORT_INFO_2A* ports, int* selectedCount,
                         int** selected) {
    *selectedCount = 0;
    *selected = NULL;
    SelectionDATA selection = {count, ports, selectedCount, selected};
    DWORD error = ReadStoredList(moduleState.registryRoot, portName, SelectStoredName, &selection);
    if (error == ERROR_SUCCESS) return TRUE;
    if (error == ERROR_CANCELLED) error = ERROR_NOT_ENOUGH_MEMORY;  // the selection could not grow
    if (*selected) HeapFree(GetProcessHeap(), 0, *selected);
    *selected = NULL;
    *selectedCount = 0;
    SetLastError(error);
    return FALSE;
}

// The stored names the catalogue lacks: first their count and bytes, then the names themselves.
struct MissingDATA {
    const PORT_INFO_2A* ports;
    int count;            // catalogue entries to look in
    int names;            // stored names not found (counted once per stored name)
    DWORD bytes;          // and their bytes, NUL included
    PORT_INFO_2A* fill;   // second pass: the new entries, from index `count`
    LPSTR nameEnd;        // second pass: where the next name ends
    int added;
};

static BOOL CountMissing(LPCSTR name, void* context) {
    MissingDATA* m = (MissingDATA*)context;
    if (name[0] && FindEntry(m->ports, m->count, name) < 0) {
        ++m->names;
        m->bytes += (DWORD)lstrlenA(name) + 1;
    }
    return TRUE;
}

static BOOL PlaceMissing(LPCSTR name, void* context) {
    MissingDATA* m = (MissingDATA*)context;
    if (!name[0] || m->added >= m->names) return TRUE;
    if (FindEntry(m->fill, m->count + m->added, name) >= 0) return TRUE;  // in the catalogue, or twice stored
    m->nameEnd -= lstrlenA(name) + 1;
    lstrcpyA(m->nameEnd, name);
    PORT_INFO_2A& entry = m->fill[m->count + m->added];
    entry.pPortName = m->nameEnd;
    entry.pMonitorName = NULL;
    entry.pDescription = NULL;
    entry.fPortType = 0;
    entry.Reserved = 0;
    ++m->added;
    return TRUE;
}

int AppendStoredMissing(EnumPortDATA* catalogue, LPCSTR portName) {
    DWORD callerError = GetLastError();
    MissingDATA m = {catalogue->ports, catalogue->count, 0, 0, NULL, NULL, 0};
    if (ReadStoredList(moduleState.registryRoot, portName, CountMissing, &m) != ERROR_SUCCESS || m.names == 0) {
        SetLastError(callerError);
        return 0;
    }
    // The catalogue's entries and names, then the missing ones, in a block of their own.
    DWORD size = (DWORD)(catalogue->count + m.names) * sizeof(PORT_INFO_2A) + m.bytes;
    for (int i = 0; i < catalogue->count; ++i) size += (DWORD)lstrlenA(catalogue->ports[i].pPortName) + 1;
    PORT_INFO_2A* entries = (PORT_INFO_2A*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!entries) {
        SetLastError(callerError);
        return 0;
    }
    LPSTR nameEnd = (LPSTR)entries + size;
    for (int i = 0; i < catalogue->count; ++i) {
        nameEnd -= lstrlenA(catalogue->ports[i].pPortName) + 1;
        lstrcpyA(nameEnd, catalogue->ports[i].pPortName);
        entries[i] = catalogue->ports[i];
        entries[i].pPortName = nameEnd;
        entries[i].pMonitorName = NULL;  // only the names are kept: the rest pointed into the old block
        entries[i].pDescription = NULL;
    }
    m.fill = entries;
    m.nameEnd = nameEnd;
    if (ReadStoredList(moduleState.registryRoot, portName, PlaceMissing, &m) != ERROR_SUCCESS) m.added = 0;
    if (catalogue->ports) HeapFree(GetProcessHeap(), 0, catalogue->ports);
    catalogue->ports = entries;
    catalogue->count += m.added;
    SetLastError(callerError);
    return m.added;
}

LPBYTE BuildDestinationList(const PORT_INFO_2A* ports, int selectedCount, const int* selected, int* length) {
    *length = 0;
    LPBYTE block = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, DESTINATION_BLOCK_SIZE);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    int position = 0;
    for (int i = 0; i < selectedCount; ++i) {
        LPCSTR name = ports[selected[i]].pPortName;
        int bytes = lstrlenA(name) + 1;
        if (position + bytes + 1 > DESTINATION_BLOCK_SIZE) {  // the name, and the final NUL after it
            HeapFree(GetProcessHeap(), 0, block);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return NULL;
        }
        lstrcpyA((LPSTR)block + position, name ? name : "");
        position += bytes;
    }
    block[position++] = 0;
    *length = position;
    return block;
}

void ReleaseDestinationList(LPBYTE block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

static BOOL ValidBlock(const BYTE* block, int length) {
    return block && length >= 1 && length <= DESTINATION_BLOCK_SIZE;
}

// Stores the block as the list of the port's key, created when `create` is set and the key is
// missing; ERROR_SUCCESS or why not. A key made here for a list that could not be written goes
// again: it would be a port without a list.
static DWORD StoreList(LPCSTR portName, const BYTE* block, int length, BOOL create) {
    char path[PORT_KEY_PATH_SIZE];
    if (!ValidBlock(block, length)) return ERROR_INVALID_PARAMETER;
    if (!BuildPortKeyPath(path, portName)) return ERROR_INVALID_NAME;
    HKEY key;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LONG result = create ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           NULL, &key, &disposition)
                         : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_SET_VALUE, &key);
    if (result != ERROR_SUCCESS) return (DWORD)result;
    result = RegSetValueExA(key, NULL, 0, REG_MULTI_SZ, block, (DWORD)length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY) RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    return (DWORD)result;
}

BOOL WriteDestinationList(LPCSTR portName, LPBYTE block, int length) {
    DWORD error = StoreList(portName, block, length, TRUE);
    ReleaseDestinationList(block);
    if (error != ERROR_SUCCESS) SetLastError(error);
    return error == ERROR_SUCCESS;
}

BOOL UpdateDestinationList(LPCSTR portName, const BYTE* block, int length) {
    DWORD error = StoreList(portName, block, length, FALSE);
    if (error != ERROR_SUCCESS) SetLastError(error);
    return error == ERROR_SUCCESS;
}

BOOL CreatePortKey(LPCSTR portName, const BYTE* block, int length) {
    ForgetPortName();
    if (!IsPortKeyName(portName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (block && !ValidBlock(block, length)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Below the monitor's key, which must exist: a port is never made for a monitor that is
    // not installed.
    char path[sizeof "Ports\\" + PORT_NAME_SIZE];
    lstrcpyA(path, "Ports\\");
    lstrcatA(path, portName);

    HKEY monitorKey;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.registryRoot, 0, KEY_ALL_ACCESS, &monitorKey);
    if (opened != ERROR_SUCCESS) {
        SetLastError((DWORD)opened);
        return FALSE;
    }
    BOOL result = FALSE;
    HKEY portKey;
    DWORD disposition = 0;
    DWORD error = ERROR_SUCCESS;
    LONG created = RegCreateKeyExA(monitorKey, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &portKey,
                                   &disposition);
    if (created != ERROR_SUCCESS) {
        error = (DWORD)created;
    } else if (disposition != REG_CREATED_NEW_KEY) {
        // Another port bears the name (the registry compares without case), perhaps made since
        // the name was checked: its list stays as it is.
        RegCloseKey(portKey);
        error = ERROR_ALREADY_EXISTS;
    } else {
        LONG written = block ? RegSetValueExA(portKey, NULL, 0, REG_MULTI_SZ, block, (DWORD)length) : ERROR_SUCCESS;
        RegCloseKey(portKey);
        result = written == ERROR_SUCCESS;
        // The port exists only with its list: a key made here whose list could not be written
        // goes again, so that a failed AddPort leaves no port behind.
        if (!result) {
            error = (DWORD)written;
            RegDeleteKeyA(monitorKey, path);
        }
    }
    RegCloseKey(monitorKey);
    if (!result) SetLastError(error);
    return result;
}
