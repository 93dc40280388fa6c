// The Windows 9x face: InitializeMonitorEx with its MONITOR table.
#include "monitor/monitor_table.h"

extern "C" BOOL WINAPI InitializeMonitorEx(LPSTR pRegistryRoot, LPMONITOR pMonitor) {
    if (!pMonitor || !SetMonitorRoot(pRegistryRoot)) return FALSE;
    ForgetPortName();  // a name found below another root says nothing about this one

    pMonitor->pfnEnumPorts = MonitorEnumPorts;
    pMonitor->pfnOpenPort = MonitorOpenPort;
    pMonitor->pfnOpenPortEx = NULL;
    pMonitor->pfnStartDocPort = MonitorStartDocPort;
    pMonitor->pfnWritePort = MonitorWritePort;
    pMonitor->pfnReadPort = MonitorReadPort;
    pMonitor->pfnEndDocPort = MonitorEndDocPort;
    pMonitor->pfnClosePort = MonitorClosePort;
    pMonitor->pfnAddPort = MonitorAddPort;
    pMonitor->pfnConfigurePort = MonitorConfigurePort;
    pMonitor->pfnDeletePort = MonitorDeletePort;
    pMonitor->pfnGetPrinterDataFromPort = NULL;
    pMonitor->pfnSetPortTimeOuts = MonitorSetPortTimeOuts;
    return TRUE;
}
