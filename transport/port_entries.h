// The port handle entries that both faces hand to their spooler, and the one piece of state
// that all ports share here: the name of the port whose key OpenPort found last.
#pragma once

#include "core/monitor_key.h"

// Their names carry the prefix "Monitor" because the spooler's client header already uses some
// of the plain names as macros.
BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle);
BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI MonitorWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI MonitorReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI MonitorEndDocPort(HANDLE hPort);
BOOL WINAPI MonitorClosePort(HANDLE hPort);
BOOL WINAPI MonitorSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);

// OpenPort skips the registry for the name it found last. Guarded by the module lock.
struct TransportSTATE {
    char lastPortName[PORT_NAME_SIZE];
};

extern TransportSTATE transportState;

// Empties the cache, so that the next OpenPort looks in the registry again: after a port key
// was deleted or created, and when the monitor's key changes.
void ForgetPortName();
