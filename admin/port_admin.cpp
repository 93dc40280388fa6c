// The port entries: AddPort proposes the lowest free name VOLAX1 … VOLAX1023 and runs the port
// dialog for it; ConfigurePort runs it for an existing port, its name fixed; the store entries
// add, reconfigure and delete a port's key below the ports key, which is all a port of this
// monitor is.
#include "admin/port_admin.h"

#include "admin/destination_store.h"
#include "admin/port_dialog_run.h"
#include "admin/port_names.h"
#include "core/call_result.h"
#include "core/registry_tree.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"
#include "transport/port_entries.h"

// One run of the dialog with the language module held; the code of a failed run. (Every way a
// run fails sets its code; the fallback only guards against a call that left none.)
static DWORD RunDialog(HWND parent, UINT titleId, LPCSTR portName, int create) {
    BOOL held = LoadResourceModule();
    BOOL stored = RunPortDialog(parent, ResourceModule(), titleId, portName, MONITOR_NAME, create);
    DWORD error = stored ? ERROR_SUCCESS : LastErrorOr(ERROR_CAN_NOT_COMPLETE);
    if (held) FreeResourceModule();
    return error;
}

DWORD AddPortWithDialog(HWND parent) {
    char name[PORT_NAME_SIZE];
    if (!ProposePortName(name)) return LastErrorOr(ERROR_NO_MORE_ITEMS);
    return RunDialog(parent, IDS_ADD_TITLE, name, 1);
}

DWORD ConfigurePortWithDialog(HWND parent, LPCSTR portName) {
    return RunDialog(parent, IDS_CONFIGURE_TITLE, portName, 0);
}

DWORD AddPortEntry(LPCSTR portName, const BYTE* list, int length) {
    if (!IsPortKeyName(portName)) return ERROR_INVALID_NAME;
    // Another monitor's port of the same name (LPT1:) would be a second port the spooler cannot
    // tell from the first; a job manager destination of that name a second entry in the dialog.
    BOOL taken = FALSE;
    if (!PortNameExists(portName, &taken)) return LastErrorOr(ERROR_CAN_NOT_COMPLETE);
    if (taken) return ERROR_ALREADY_EXISTS;
    return CreatePortKey(portName, list, length) ? ERROR_SUCCESS : LastErrorOr(ERROR_CAN_NOT_COMPLETE);
}

DWORD ConfigurePortEntry(LPCSTR portName, const BYTE* list, int length) {
    return UpdateDestinationList(portName, list, length) ? ERROR_SUCCESS : LastErrorOr(ERROR_CAN_NOT_COMPLETE);
}

// REGDB_E_KEYMISSING: what the spooler is told when the ports key cannot be opened.
static const DWORD kPortsKeyMissing = 0x80040152;

DWORD DeletePortEntry(LPCSTR portName, BOOL mustExist) {
    // An empty name or one with a backslash would delete the ports key's own subtree or keys
    // below another port; no port of this monitor is named so.
    if (!IsPortKeyName(portName)) return ERROR_INVALID_NAME;

    HKEY ports;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_ALL_ACCESS, &ports);
    if (opened != ERROR_SUCCESS) {
        ForgetPortName();
        // Without a ports key there is no port of this monitor to delete.
        return mustExist && opened == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : kPortsKeyMissing;
    }
    LONG result = DeleteKeyTree(ports, portName);
    RegCloseKey(ports);
    // Only now that the key is gone: an OpenPort of the port that came in between would have
    // cached its name again.
    ForgetPortName();
    if (result == ERROR_FILE_NOT_FOUND) return mustExist ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    return (DWORD)result;  // a key that stays is a failure
}
