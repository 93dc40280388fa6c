// ConfigurePort: the port dialog for an existing port, its name fixed.
#include "admin/port_dialog_run.h"
#include "monitor/enum_ports.h"
#include "monitor/monitor_table.h"
#include "monitor/state.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName) {
    if (pName) return FALSE;  // only the local machine is served
    LoadResourceModule();
    BOOL configured = RunPortDialog(hWnd, monitorState.resourceModule, IDS_CONFIGURE_TITLE, pPortName, kMonitorName, 0);
    FreeResourceModule();
    return configured;
}
