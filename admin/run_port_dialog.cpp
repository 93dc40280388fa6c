// One run of the port dialog: the candidates, the stored choice, the dialog, the new choice.
#include "admin/port_dialog_run.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "dialog/port_dialog.h"
#include "monitor/port_name.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

// A name that fits the run's buffer whole and names exactly one port key. Cutting a longer name
// would store the list under another port's name, so such a name is refused.
static BOOL UsablePortName(LPCSTR name) {
    return IsPortKeyName(name) && lstrlenA(name) < PORT_NAME_SIZE;
}

BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create) {
    if (!UsablePortName(portName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    ResSTR title(titleId, RES_SHORT_TEXT);
    EnumPortDATA catalogue;
    if (!GatherDestinations(&catalogue)) return FALSE;

    char name[PORT_NAME_SIZE];
    lstrcpyA(name, portName);

    GetConfigDATA config;
    config.title = title.text;
    config.monitorName = monitorName;
    config.portCount = catalogue.count;
    config.ports = catalogue.ports;
    config.nameEditable = create ? 1 : 0;
    config.portName = name;
    // A port without a key or without a list (as a new port always is) starts with nothing ticked.
    ReadDestinationList(name, catalogue.count, catalogue.ports, &config.selectedCount, &config.selected);

    INT_PTR answer = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), parent, PortDialogProc, (LPARAM)&config);
    if (answer == IDCANCEL) {
        SetLastError(ERROR_CANCELLED);  // the user's choice, told apart from a failure
        return FALSE;
    }
    if (answer != IDOK) return FALSE;  // the dialog could not be shown; its code stays

    // The user may have typed a name that is no port key name (a backslash); an empty one is
    // refused by CreatePortKey below.
    if (create && name[0] && !IsPortKeyName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    int length = 0;
    LPBYTE block = BuildDestinationList(catalogue.ports, config.selectedCount, config.selected, &length);
    if (!block) return FALSE;
    if (create) {
        BOOL stored = CreatePortKey(name, block, length);
        ReleaseDestinationList(block);
        return stored;
    }
    return WriteDestinationList(name, block, length);
}
