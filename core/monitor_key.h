// The basics every part of the monitor shares, whichever spooler loaded it: the monitor's name,
// its registry key and the values there, the names of its ports and the paths of their keys,
// and the lock that guards the state all ports share.
#pragma once

#include "winapi.h"
#include "core/registry_layout.h"

// The monitor's key below HKEY_LOCAL_MACHINE, as the spooler gives it: at most 255 characters.
#define MONITOR_ROOT_SIZE 256
// The root followed by "\Ports". Six bytes wider than the root, so that every root accepted
// gives a whole ports key.
#define PORTS_KEY_SIZE (MONITOR_ROOT_SIZE + 6)
// A port's name: at most 63 characters and the NUL, everywhere a port name is kept or accepted.
#define PORT_NAME_SIZE 64
// The ports key, a backslash and a port name: every accepted root and name fits.
#define PORT_KEY_PATH_SIZE (PORTS_KEY_SIZE + 1 + PORT_NAME_SIZE)

// The instance of this module and its key, set by the face the spooler loaded.
struct ModuleSTATE {
    HINSTANCE ownInstance;                // this module
    char registryRoot[MONITOR_ROOT_SIZE]; // the monitor's key below HKEY_LOCAL_MACHINE
    char portsKey[PORTS_KEY_SIZE];        // registryRoot + "\Ports"
    CRITICAL_SECTION lock;                // guards the state that all ports share
};

// Zero at load, before the entry routine runs.
extern ModuleSTATE moduleState;

// The module's entry routine (core/module_entry.cpp), one for every face: on process attach it
// records the instance and makes the lock ready (AttachModule), on detach it deletes the lock.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);
void AttachModule(HINSTANCE instance);
void DetachModule();

// Guards the state that all ports share (the cached port name, the resource module and its
// holders, the cached description). Held briefly, never across a message to another window
// or a dialog. It may be taken again by the thread that holds it.
void LockModuleState();
void UnlockModuleState();

// Records the monitor's key and derives the ports key. FALSE, changing nothing, for a null
// root or one of 256 characters or more.
BOOL SetMonitorRoot(LPCSTR root);

// Reads one named value of the monitor's own key into `buffer` (any type, byte for byte).
// FALSE when the key cannot be opened, the value is missing or larger than `size`.
BOOL ReadMonitorValue(LPCSTR valueName, LPBYTE buffer, DWORD size);
// Reads a string value (REG_SZ or REG_EXPAND_SZ, taken as it stands) of the monitor's own key
// into `buffer`, always NUL-terminated. FALSE as ReadMonitorValue, for a value of another type,
// and for one that fills `buffer` without a terminator; the buffer is then empty.
BOOL ReadMonitorString(LPCSTR valueName, LPSTR buffer, DWORD size);
// Reads a REG_DWORD value of the monitor's own key. FALSE, leaving `*value` alone, as
// ReadMonitorValue and for a value of another type or size.
BOOL ReadMonitorDword(LPCSTR valueName, LPDWORD value);

// TRUE when `name` can be a port of this monitor: not null, not empty, at most 63 characters,
// and without a backslash, which would reach another port's subkeys or keys outside "Ports".
BOOL IsPortKeyName(LPCSTR name);
// The port's key below HKEY_LOCAL_MACHINE, ports key \ port name, in `path` (PORT_KEY_PATH_SIZE
// bytes). FALSE (and an empty buffer) when the name is no port key name.
BOOL BuildPortKeyPath(LPSTR path, LPCSTR portName);
