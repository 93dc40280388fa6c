// One run of the port dialog for AddPort or ConfigurePort, and the free-name search of AddPort.
#pragma once

#include "core/monitor_key.h"

#define FIRST_PORT_NUMBER 1
#define LAST_PORT_NUMBER 1023

// Gathers the candidate destinations, shows dialog template 1 of `module` with the port's stored
// list ticked, and stores what the user chose: under the confirmed name in a new key when
// `create` is 1 (AddPort), as the list of the existing port `portName` when it is 0
// (ConfigurePort). FALSE when no destination can be listed (after the notice), when the user
// cancels or the dialog cannot be shown, when the choice cannot be stored, and for a name that
// is no port key name of at most 63 characters (ERROR_INVALID_NAME).
BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create);

// Writes into `name` (PORT_NAME_SIZE bytes) the lowest of VOLAX1 … VOLAX1023 that no entry of
// either list bears (compared without case). FALSE when all are taken.
BOOL FindFreePortName(const PORT_INFO_2A* printers, int printerCount, const PORT_INFO_2A* managerPorts,
                      int managerCount, LPSTR name);
