// EnumPorts: lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries. A size
// pass adds up what the answer needs; a fill pass writes the entries at the start of the
// caller's buffer and their strings downward from its end.
#include "monitor/enum_ports.h"

#include "resources/res_str.h"

EnumPortsSTATE enumPortsState;
static const char kMonitorName[] = MONITOR_NAME;

static_assert(sizeof(PORT_INFO_1) == 4, "a level-1 entry is one pointer");
static_assert(sizeof(PORT_INFO_2) == 20, "a level-2 entry is three pointers and two words");

// Subkey names are read into this many bytes; a longer name ends the list.
static const DWORD kPortNameSize = PORT_NAME_SIZE;

// Copies the port description into `description`, filling the cache from string 400 of the
// language module while it is empty. A missing module or string leaves it empty, and the next
// call tries again.
// The spooler also calls EnumPorts while a port dialog of this monitor is open, on this thread
// (the dialog's catalogue asks the spooler for its ports) or another; the module is held by
// count, so the dialog's module serves the string and stays loaded for the dialog.
static void LoadPortDescription(LPSTR description) {
    LockModuleState();
    char* cached = enumPortsState.portDescription;
    if (!cached[0] && LoadResourceModule()) {
        if (LoadStringA(ResourceModule(), IDS_PORT_DESCRIPTION, cached, RES_SHORT_TEXT) <= 0) cached[0] = 0;
        cached[RES_SHORT_TEXT - 1] = 0;
        FreeResourceModule();
    }
    lstrcpyA(description, cached);
    UnlockModuleState();
}

// Bytes that the strings of one entry take, beyond the entry itself.
static DWORD StringBytes(DWORD level, int nameLength, LPCSTR description) {
    DWORD bytes = (DWORD)nameLength + 1;
    if (level == 2) bytes += (DWORD)lstrlenA(kMonitorName) + 1 + (DWORD)lstrlenA(description) + 1;
    return bytes;
}

// Puts `text` just below `*cursor` and moves the cursor onto it.
static LPSTR PlaceString(LPBYTE* cursor, LPCSTR text) {
    *cursor -= lstrlenA(text) + 1;
    lstrcpyA((LPSTR)*cursor, text);
    return (LPSTR)*cursor;
}

BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned) {
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (pName) return FALSE;
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }

    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return TRUE;  // no ports key: the monitor has no ports

    char description[RES_SHORT_TEXT];
    LoadPortDescription(description);

    const DWORD entrySize = Level == 1 ? sizeof(PORT_INFO_1) : sizeof(PORT_INFO_2);
    char name[kPortNameSize];
    DWORD needed = 0;
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        needed += entrySize + StringBytes(Level, lstrlenA(name), description);
    *pcbNeeded = needed;

    if (!pPorts || needed > cbBuf) {
        RegCloseKey(key);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }

    // The key may have changed since the size pass. Every entry is checked against the room
    // left between the entries written so far and the strings placed so far; the first one that
    // does not fit ends the list, so the caller gets fewer entries and nothing beyond cbBuf.
    LPBYTE cursor = pPorts + cbBuf;
    DWORD written = 0;
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
        LPBYTE entry = pPorts + written * entrySize;
        DWORD room = (DWORD)(cursor - entry);
        if (room < entrySize || room - entrySize < StringBytes(Level, lstrlenA(name), description)) break;
        if (Level == 1) {
            PORT_INFO_1* info = (PORT_INFO_1*)entry;
            info->pName = PlaceString(&cursor, name);
        } else {
            PORT_INFO_2* info = (PORT_INFO_2*)entry;
            info->pPortName = PlaceString(&cursor, name);
            info->pMonitorName = PlaceString(&cursor, kMonitorName);
            info->pDescription = PlaceString(&cursor, description);
            info->fPortType = PORT_TYPE_WRITE;
            info->Reserved = 0;
        }
        ++written;
    }
    *pcReturned = written;
    RegCloseKey(key);
    return TRUE;
}
