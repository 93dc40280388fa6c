// AddPort: proposes the lowest free name VOLAX1 … VOLAX1023 and runs the port dialog for it.
#include "admin/port_dialog_run.h"
#include "admin/port_admin.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR) {
    if (pName) return FALSE;  // only the local machine is served

    char name[PORT_NAME_SIZE];
    if (!ProposePortName(name)) return FALSE;

    BOOL held = LoadResourceModule();
    BOOL added = RunPortDialog(hWnd, ResourceModule(), IDS_ADD_TITLE, name, MONITOR_NAME, 1);
    if (held) FreeResourceModule();
    return added;
}
