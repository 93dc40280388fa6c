// The Windows 9x face: the module entry routine and InitializeMonitorEx with its MONITOR table.
#include "monitor/monitor_table.h"

// Only the process attach and detach matter. Thread notifications arrive whenever the spooler
// starts a thread and must change nothing, least of all a resource module that a running port
// dialog holds.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AttachModule(instance);
    if (reason == DLL_PROCESS_DETACH) DetachModule();
    return TRUE;
}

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
