// ConfigurePort: the port dialog for an existing port, its name fixed.
#include "admin/port_dialog_run.h"
#include "admin/port_admin.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName) {
    if (pName) return FALSE;  // only the local machine is served
    BOOL held = LoadResourceModule();
    BOOL configured = RunPortDialog(hWnd, ResourceModule(), IDS_CONFIGURE_TITLE, pPortName, MONITOR_NAME, 0);
    if (held) FreeResourceModule();
    return configured;
}
