// The module-wide state that every part of the monitor shares.
#pragma once

#include "winapi.h"

struct MonitorSTATE {
    char registryRoot[256];    // the monitor's key below HKEY_LOCAL_MACHINE
    // registryRoot + "\Ports". Six bytes wider than registryRoot, so that every root the
    // spooler may pass (up to 255 characters) gives a whole ports key.
    char portsKey[256 + 6];
    HINSTANCE resourceModule;  // where strings and the dialog come from
    HINSTANCE ownInstance;     // this module
    char lastPortName[256];    // the port whose key OpenPort found last
    char portDescription[64];  // cached port description (string 400)
};

// Zero at load, before the entry routine runs.
extern MonitorSTATE monitorState;

// Reads one named value of the monitor's own key into `buffer` (any type, byte for byte).
// FALSE when the key cannot be opened, the value is missing or larger than `size`.
BOOL ReadMonitorValue(LPCSTR valueName, LPBYTE buffer, DWORD size);

// Reads a string value of the monitor's own key into `buffer`, always NUL-terminated.
// FALSE as ReadMonitorValue, and also for a value that fills `buffer` without a terminator.
BOOL ReadMonitorString(LPCSTR valueName, LPSTR buffer, DWORD size);
