// One run of the port dialog: the candidates, the stored choice, the dialog, the new choice.
#include "admin/port_dialog_run.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "admin/port_names.h"
#include "dialog/port_dialog.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL ChoosePortDestinations(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName,
                            int create, PortChoiceDATA* choice) {
    choice->portName[0] = 0;
    choice->list = NULL;
    choice->length = 0;
    choice->cancelled = FALSE;
    if (!IsPortKeyName(portName)) {  // a longer name would have to be cut: another port's
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    ResSTR title(titleId, RES_SHORT_TEXT);
    EnumPortDATA catalogue;
    if (!GatherDestinations(&catalogue)) return FALSE;

    LPSTR name = choice->portName;
    lstrcpyA(name, portName);

    // Stored destinations the catalogue no longer offers are shown, ticked, and kept unless the
    // user unticks them: OK must not drop what the user cannot see.
    int missing = AppendStoredMissing(&catalogue, name);

    GetConfigDATA config;
    config.title = title.text;
    config.monitorName = monitorName;
    config.portCount = catalogue.count;
    config.ports = catalogue.ports;
    config.nameEditable = create ? 1 : 0;
    config.nameCheck = PortNameExists;
    config.missingCount = missing;
    config.portName = name;
    // A port without a key or without a list (as a new port always is) starts with nothing ticked;
    // that is no failure, so its code is not kept.
    DWORD callerError = GetLastError();
    if (!ReadDestinationList(name, catalogue.count, catalogue.ports, &config.selectedCount, &config.selected))
        SetLastError(callerError);

    INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), parent, PortDialogProc, (LPARAM)&config);
    if (result != IDOK) {
        choice->cancelled = result == IDCANCEL;
        // A cancel is the user's choice, told apart from a failure; a dialog that could not be
        // shown keeps the code it left.
        if (choice->cancelled) SetLastError(ERROR_CANCELLED);
        return FALSE;
    }

    // The user may have typed a name that is no port key name (a backslash); an empty one is
    // refused by CreatePortKey when the choice is stored.
    if (create && name[0] && !IsPortKeyName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    choice->list = BuildDestinationList(catalogue.ports, config.selectedCount, config.selected, &choice->length);
    return choice->list != NULL;
}

BOOL StorePortChoice(PortChoiceDATA* choice, int create) {
    LPBYTE list = choice->list;
    choice->list = NULL;
    if (create) {
        BOOL stored = CreatePortKey(choice->portName, list, choice->length);
        ReleaseDestinationList(list);
        return stored;
    }
    return WriteDestinationList(choice->portName, list, choice->length);  // releases the list
}

void ReleasePortChoice(PortChoiceDATA* choice) {
    ReleaseDestinationList(choice->list);
    choice->list = NULL;
    choice->length = 0;
}

BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create) {
    PortChoiceDATA choice;
    if (!ChoosePortDestinations(parent, module, titleId, portName, monitorName, create, &choice)) return FALSE;
    return StorePortChoice(&choice, create);
}
