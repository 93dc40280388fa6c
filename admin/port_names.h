// The names of new ports: whether a name is taken already, and the name AddPort proposes.
#pragma once

#include "admin/port_list.h"

#define FIRST_PORT_NUMBER 1
#define LAST_PORT_NUMBER 1023

// TRUE when the check could be made, and then *taken says whether a printer port (of any
// monitor, unfiltered), a key below the monitor's ports key or a job manager port bears `name`,
// compared without case. FALSE for an empty name (ERROR_INVALID_PARAMETER), when no memory can
// be had (ERROR_NOT_ENOUGH_MEMORY) or when the spooler cannot list its ports (its code); *taken
// is then left as it was.
BOOL PortNameExists(LPCSTR name, BOOL* taken);

// Writes into `name` (PORT_NAME_SIZE bytes) the lowest of VOLAX1 … VOLAX1023 that no entry of
// either list bears (compared without case) and that no key below the monitor's ports key
// bears (any case). FALSE when all are taken. Reads each list, and the ports key, once.
BOOL FindFreePortName(const PORT_INFO_2A* printers, int printerCount, const PORT_INFO_2A* managerPorts,
                      int managerCount, LPSTR name);
// The name AddPort proposes: FindFreePortName over the spooler's whole port list and the job
// manager's ports. FALSE when the spooler's list cannot be had (its error, or
// ERROR_NOT_ENOUGH_MEMORY) or every name is taken (ERROR_NO_MORE_ITEMS).
BOOL ProposePortName(LPSTR name);
