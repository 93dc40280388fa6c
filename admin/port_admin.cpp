// The port administration entries: AddPort proposes the lowest free name VOLAX1 … VOLAX1023 and
// runs the port dialog for it; ConfigurePort runs it for an existing port, its name fixed;
// DeletePort removes the port's key below the ports key, which is all a port of this monitor is.
#include "admin/port_admin.h"

#include "admin/port_dialog_run.h"
#include "core/registry_tree.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"
#include "transport/port_entries.h"

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR) {
    if (pName) return FALSE;  // only the local machine is served

    char name[PORT_NAME_SIZE];
    if (!ProposePortName(name)) return FALSE;

    BOOL held = LoadResourceModule();
    BOOL added = RunPortDialog(hWnd, ResourceModule(), IDS_ADD_TITLE, name, MONITOR_NAME, 1);
    if (held) FreeResourceModule();
    return added;
}

BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName) {
    if (pName) return FALSE;  // only the local machine is served
    BOOL held = LoadResourceModule();
    BOOL configured = RunPortDialog(hWnd, ResourceModule(), IDS_CONFIGURE_TITLE, pPortName, MONITOR_NAME, 0);
    if (held) FreeResourceModule();
    return configured;
}

// REGDB_E_KEYMISSING: what the spooler is told when the ports key cannot be opened.
static const DWORD kPortsKeyMissing = 0x80040152;

BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND, LPSTR pPortName) {
    if (pName) return FALSE;  // only the local machine is served
    ForgetPortName();  // the next OpenPort looks in the registry again

    // An empty name or one with a backslash would delete the ports key's own subtree or keys
    // below another port; no port of this monitor is named so.
    if (!IsPortKeyName(pPortName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    HKEY ports;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_ALL_ACCESS, &ports) != ERROR_SUCCESS) {
        SetLastError(kPortsKeyMissing);
        return FALSE;
    }
    LONG result = DeleteKeyTree(ports, pPortName);
    RegCloseKey(ports);
    // A port that is not there is deleted all the same; one that stays is a failure.
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return TRUE;
    SetLastError((DWORD)result);
    return FALSE;
}
