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

// EnumPorts: lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries. A size
// pass adds up what the answer needs; a fill pass writes the entries at the start of the
// caller's buffer and their strings downward from its end.
BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
