// AddPort: proposes the lowest free name VOLAX1 … VOLAX1023 and runs the port dialog for it.
#include "admin/catalogue.h"
#include "admin/port_dialog_run.h"
#include "monitor/enum_ports.h"
#include "monitor/monitor_table.h"
#include "monitor/state.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR) {
    if (pName) return FALSE;  // only the local machine is served

    // The machine's printer ports, every monitor's, unfiltered.
    // The size probe fails by design (ERROR_INSUFFICIENT_BUFFER); its code is not this call's
    // result, so the caller's last error is put back.
    DWORD callerError = GetLastError();
    DWORD needed = 0, returned = 0;
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    SetLastError(callerError);
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, needed);
    PORT_INFO_2A* printers = block ? (PORT_INFO_2A*)GlobalLock(block) : NULL;
    if (!printers) {
        if (block) GlobalFree(block);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!EnumPortsA(NULL, 2, (LPBYTE)printers, needed, &needed, &returned)) {
        DWORD error = GetLastError();
        GlobalUnlock(block);
        GlobalFree(block);
        SetLastError(error);
        return FALSE;
    }

    EnumPortDATA managerPorts;
    int managerCount = GatherManagerPorts(&managerPorts);

    char name[PORT_NAME_SIZE];
    BOOL found = FindFreePortName(printers, (int)returned, managerPorts.ports, managerCount, name);
    GlobalUnlock(block);
    GlobalFree(block);
    if (!found) return FALSE;

    LoadResourceModule();
    BOOL added = RunPortDialog(hWnd, monitorState.resourceModule, IDS_ADD_TITLE, name, kMonitorName, 1);
    FreeResourceModule();
    return added;
}
