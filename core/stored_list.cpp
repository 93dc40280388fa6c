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

DWORD CountStoredNames(LPCSTR data, DWORD size) {
    DWORD names = 0;
    for (DWORD position = 0;;) {
        ++names;
        DWORD end = position + (DWORD)lstrlenA(data + position);
        if (end + 1 >= size || data[end + 1] == 0) return names;
        position = end + 1;
    }
}

DWORD ReadStoredValue(LPCSTR monitorRoot, LPCSTR portName, LPSTR* data, DWORD* size) {
    *data = NULL;
    *size = 0;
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
        LPSTR value = (LPSTR)HeapAlloc(GetProcessHeap(), 0, longest + 1);
        if (!value) {
            result = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            DWORD got = longest;
            result = RegQueryValueExA(key, NULL, NULL, NULL, (LPBYTE)value, &got);
            // A value that grew since the key was measured is not read half.
            if (result == ERROR_SUCCESS && got > longest) result = ERROR_MORE_DATA;
            if (result == ERROR_SUCCESS) {
                value[got] = 0;
                *data = value;
                *size = got;
            } else {
                HeapFree(GetProcessHeap(), 0, value);
            }
        }
    }
    RegCloseKey(key);
    return (DWORD)result;
}

DWORD ReadStoredList(LPCSTR monitorRoot, LPCSTR portName, StoredNameFN onName, void* context) {
    LPSTR data = NULL;
    DWORD size = 0;
    DWORD result = ReadStoredValue(monitorRoot, portName, &data, &size);
    if (result != ERROR_SUCCESS) return result;
    if (IsBrokenStoredList(data, size)) result = ERROR_INVALID_DATA;
    else if (!SplitStoredList(data, size, onName, context)) result = ERROR_CANCELLED;
    HeapFree(GetProcessHeap(), 0, data);
    return result;
}
