// One run of the port dialog: the candidates, the stored choice, the dialog, the new choice.
#include "admin/port_dialog_run.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "dialog/port_dialog.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create) {
    if (!IsPortKeyName(portName)) {  // a longer name would have to be cut: another port's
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
    config.nameCheck = PortNameExists;
    config.portName = name;
    // A port without a key or without a list (as a new port always is) starts with nothing ticked.
    ReadDestinationList(name, catalogue.count, catalogue.ports, &config.selectedCount, &config.selected);

    if (DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), parent, PortDialogProc, (LPARAM)&config) != IDOK)
        return FALSE;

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
