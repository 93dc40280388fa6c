// One run of the port dialog for AddPort or ConfigurePort.
#pragma once

#include "core/monitor_key.h"

// What the user chose in one run of the port dialog: the port's name as confirmed and its
// destination list in the stored layout (BuildDestinationList). The list is the record's own;
// StorePortChoice or ReleasePortChoice releases it.
struct PortChoiceDATA {
    char portName[PORT_NAME_SIZE];
    LPBYTE list;
    int length;
    BOOL cancelled;  // the user closed the dialog with Cancel
};

// Gathers the candidate destinations, shows dialog template 1 of `module` with the port's stored
// list ticked, and stores what the user chose: under the confirmed name in a new key when
// `create` is 1 (AddPort), as the list of the existing port `portName` when it is 0
// (ConfigurePort). FALSE when no destination can be listed (after the notice), when the user
// cancels (ERROR_CANCELLED) or the dialog cannot be shown, when the choice cannot be stored
// (for a new port whose name a port key bears already: ERROR_ALREADY_EXISTS), and for a name
// that is no port key name of at most 63 characters (ERROR_INVALID_NAME).
BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create);

// The same run up to the choice, storing nothing: a monitor face whose registry lies with
// another process (the NT spooler's) hands the choice there. On TRUE `choice` holds the name and
// the list; on FALSE it holds no list. The failures and their codes are those of RunPortDialog
// before its store.
BOOL ChoosePortDestinations(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName,
                            int create, PortChoiceDATA* choice);
// Stores a choice as RunPortDialog does (a new key when `create` is 1, the port's list when it
// is 0) and releases its list.
BOOL StorePortChoice(PortChoiceDATA* choice, int create);
void ReleasePortChoice(PortChoiceDATA* choice);
