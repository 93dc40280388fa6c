// The reader of a port's stored destination list.
#include "core/stored_list.h"

#include "core/monitor_key.h"

BOOL SplitStoredList(LPCSTR data, DWORD size, StoredNameFN onName, void* context) {
    DWORD position = 0;
    for (int names = 0; names < DESTINATION_READ_LIMIT; ++names) {
        LPCSTR name = data + position;
        if (!onName(name, context)) return FALSE;
        DWORD end = position + (DWORD)lstrlenA(name);
        if (end + 1 >= size || data[end + 1] == 0) break;
        position = end + 1;
    }
    return TRUE;
}

static BOOL NameFits(LPCSTR name, void*) { return lstrlenA(name) <= DESTINATION_NAME_LIMIT; }

BOOL IsBrokenStoredList(LPCSTR data, DWORD size) { return !SplitStoredList(data, size, NameFits, NULL); }

DWORD ReadStoredList(LPCSTR monitorRoot, LPCSTR portName, StoredNameFN onName, void* context) {
    if (!IsPortKeyName(portName) || !monitorRoot || lstrlenA(monitorRoot) + 1 > MONITOR_ROOT_SIZE)
        return ERROR_INVALID_NAME;
    char path[PORT_KEY_PATH_SIZE];
    lstrcpyA(path, monitorRoot);
    lstrcatA(path, "\\" PORTS_SUBKEY "\\");
    lstrcatA(path, portName);
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) return (DWORD)result;

    // The default value whatever its type, in a buffer as long as the key's longest value, with
    // a NUL after what was read.
    DWORD longest = 0;
    result = RegQueryInfoKeyA(key, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &longest, NULL, NULL);
    if (result == ERROR_SUCCESS) {
        LPSTR data = (LPSTR)HeapAlloc(GetProcessHeap(), 0, longest + 1);
        if (!data) {
            result = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            DWORD size = longest;
            result = RegQueryValueExA(key, NULL, NULL, NULL, (LPBYTE)data, &size);
            // A value that grew since the key was measured is not read half.
            if (result == ERROR_SUCCESS && size > longest) result = ERROR_MORE_DATA;
            if (result == ERROR_SUCCESS) {
                data[size] = 0;
                if (IsBrokenStoredList(data, size)) result = ERROR_INVALID_DATA;
                else if (!SplitStoredList(data, size, onName, context)) result = ERROR_CANCELLED;
            }
            HeapFree(GetProcessHeap(), 0, data);
        }
    }
    RegCloseKey(key);
    return (DWORD)result;
}
