// Port enumeration: the monitor's ports are the subkeys of the ports key.
#pragma once

#include "core/monitor_key.h"
#include "resources/resource_ids.h"

// The port description of level-2 entries (string 400), cached once the language module gave
// it. Guarded by the module lock.
struct EnumPortsSTATE {
    char portDescription[RES_SHORT_TEXT];
};

extern EnumPortsSTATE enumPortsState;

// EnumPorts: lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries, at the
// start of the caller's buffer with their strings downward from its end. A key whose name is
// too long for a port is passed over. One enumeration sizes the answer and, when it fits,
// writes it; a failed call leaves the buffer as it was.
BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
