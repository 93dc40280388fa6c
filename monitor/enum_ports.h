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

// The text an answer's strings are in: the Windows 9x spooler's ANSI or the NT spooler's UTF-16
// (converted in the ANSI code page). The entries have the same layout either way.
enum PortTextKIND { PORT_TEXT_ANSI, PORT_TEXT_WIDE };

// Lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries (level 1 or 2), at
// the start of `buffer` with their strings downward from its end (wide strings from its last
// even byte). A key whose name is too long for a port is passed over. One enumeration sizes the
// answer and, when it fits, writes it. *needed is the answer's size and *returned its entries;
// both 0 unless said otherwise. Returns:
//   ERROR_SUCCESS              the answer is written (no ports key: no ports, 0 bytes);
//   ERROR_INVALID_LEVEL        a level other than 1 or 2;
//   ERROR_INSUFFICIENT_BUFFER  no buffer, or `size` is less than *needed.
// A failed call leaves the buffer as it was.
DWORD EnumeratePorts(DWORD level, PortTextKIND text, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
