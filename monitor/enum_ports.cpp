// EnumPorts: lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries. A size
// pass adds up what the answer needs; a fill pass writes the entries at the start of the
// caller's buffer and their strings downward from its end.
#include "monitor/enum_ports.h"

#include "monitor/monitor_table.h"
#include "monitor/state.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

const char kMonitorName[] = "Velmora Fanweave Port";

static_assert(sizeof(PORT_INFO_1) == 4, "a level-1 entry is one pointer");
static_assert(sizeof(PORT_INFO_2) == 20, "a level-2 entry is three pointers and two words");

// Subkey names are read into this many bytes; a longer name ends the list.
static const DWORD kPortNameSize = 64;

// Fills the description cache from string 400 of the language module while it is empty. A
// missing module or string leaves it empty, and the next call tries again.
// The spooler also calls EnumPorts while a port dialog of this monitor is open (the dialog's
// catalogue asks the spooler for its ports); the module that the dialog holds then serves the
// string, and is neither loaded again nor freed here, so the dialog keeps its module.
static void LoadPortDescription() {
    if (monitorState.portDescription[0]) return;
    BOOL held = monitorState.resourceModule != monitorState.ownInstance;
    if (!held) LoadResourceModule();
    if (LoadStringA(monitorState.resourceModule, IDS_PORT_DESCRIPTION, monitorState.portDescription,
                    sizeof monitorState.portDescription) <= 0)
        monitorState.portDescription[0] = 0;
    monitorState.portDescription[sizeof monitorState.portDescription - 1] = 0;
    if (!held) FreeResourceModule();
}

// Bytes that the strings of one entry take, beyond the entry itself.
static DWORD StringBytes(DWORD level, int nameLength) {
    DWORD bytes = (DWORD)nameLength + 1;
    if (level == 2) bytes += (DWORD)lstrlenA(kMonitorName) + 1 + (DWORD)lstrlenA(monitorState.portDescription) + 1;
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
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, monitorState.portsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return TRUE;  // no ports key: the monitor has no ports

    LoadPortDescription();

    const DWORD entrySize = Level == 1 ? sizeof(PORT_INFO_1) : sizeof(PORT_INFO_2);
    char name[kPortNameSize];
    DWORD needed = 0;
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        needed += entrySize + StringBytes(Level, lstrlenA(name));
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
        if (room < entrySize || room - entrySize < StringBytes(Level, lstrlenA(name))) break;
        if (Level == 1) {
            PORT_INFO_1* info = (PORT_INFO_1*)entry;
            info->pName = PlaceString(&cursor, name);
        } else {
            PORT_INFO_2* info = (PORT_INFO_2*)entry;
            info->pPortName = PlaceString(&cursor, name);
            info->pMonitorName = PlaceString(&cursor, kMonitorName);
            info->pDescription = PlaceString(&cursor, monitorState.portDescription);
            info->fPortType = PORT_TYPE_WRITE;
            info->Reserved = 0;
        }
        ++written;
    }
    *pcReturned = written;
    RegCloseKey(key);
    return TRUE;
}
