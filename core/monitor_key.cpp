/*
 * Keeps the module's instance, registry paths and lock in one global, and reads the monitor's own
 * values through it. SetMonitorRoot must succeed first, since the readers and BuildPortKeyPath
 * take their paths from there. Neither it nor they take the lock themselves.
 */
#include "core/monitor_key.h"
#include "core/registry_layout.h"

ModuleSTATE moduleState;

void AttachModule(HINSTANCE instance) {
    moduleState.ownInstance = instance;
    InitializeCriticalSection(&moduleState.lock);
}

void DetachModule() {
    DeleteCriticalSection(&moduleState.lock);
}

void LockModuleState() {
    EnterCriticalSection(&moduleState.lock);
}

void UnlockModuleState() {
    LeaveCriticalSection(&moduleState.lock);
}

BOOL SetMonitorRoot(LPCSTR root) {
    // The + 1 counts the NUL: a root of 255 characters gives 256 and passes, and its ports key
    // then takes 255 + 6 + 1 = 262 bytes, exactly PORTS_KEY_SIZE.
    if (!root || lstrlenA(root) + 1 > MONITOR_ROOT_SIZE) return FALSE;
    lstrcpyA(moduleState.registryRoot, root);
    lstrcpyA(moduleState.portsKey, root);
    lstrcatA(moduleState.portsKey, "\\" PORTS_SUBKEY);
    return TRUE;
}

BOOL ReadMonitorValue(LPCSTR valueName, LPBYTE buffer, DWORD size) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.registryRoot, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD got = size;
    LONG result = RegQueryValueExA(key, valueName, NULL, NULL, buffer, &got);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL ReadMonitorString(LPCSTR valueName, LPSTR buffer, DWORD size) {
    if (size == 0) return FALSE;
    // Zeros everywhere end a value stored without its NUL, and make the last byte a test below: it
    // stays 0 unless the data reached it.
    for (DWORD i = 0; i < size; ++i) buffer[i] = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.registryRoot, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = REG_NONE, got = size;
    LONG result = RegQueryValueExA(key, valueName, NULL, &type, (LPBYTE)buffer, &got);
    RegCloseKey(key);
    // A value of another type is no text, whatever its bytes look like; a value that filled
    // the buffer left no room for the end.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || buffer[size - 1] != 0) {
        buffer[0] = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL ReadMonitorDword(LPCSTR valueName, LPDWORD value) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.registryRoot, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = REG_NONE, read = 0, got = sizeof read;
    LONG result = RegQueryValueExA(key, valueName, NULL, &type, (LPBYTE)&read, &got);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || got != sizeof read) return FALSE;
    *value = read;
    return TRUE;
}

BOOL IsPortKeyName(LPCSTR name) {
    if (!name || !name[0]) return FALSE;
    int length = 0;
    // The 63rd character is tested with length 62, and 63 >= 64 is false; a 64th gives 64 >= 64
    // and fails.
    for (LPCSTR p = name; *p; ++p, ++length)
        if (*p == '\\' || length + 1 >= PORT_NAME_SIZE) return FALSE;
    return TRUE;
}

BOOL BuildPortKeyPath(LPSTR path, LPCSTR portName) {
    path[0] = 0;
    // This check bounds the copies below: at most 261 + 1 + 63 characters and the NUL, 326 bytes,
    // within PORT_KEY_PATH_SIZE.
    if (!IsPortKeyName(portName)) return FALSE;
    lstrcpyA(path, moduleState.portsKey);
    lstrcatA(path, "\\");
    lstrcatA(path, portName);
    return TRUE;
}
