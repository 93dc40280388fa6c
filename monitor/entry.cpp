// The monitor's front door: the module entry routine, InitializeMonitorEx and the reader of the
// monitor key's own values.
#include "monitor/monitor_table.h"
#include "monitor/state.h"

MonitorSTATE monitorState;

// Only the process attach records the instance. Thread notifications arrive whenever the
// spooler starts a thread, and a store then could drop a resource module that a running port
// dialog holds in resourceModule.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        monitorState.ownInstance = instance;
        monitorState.resourceModule = instance;
    }
    return TRUE;
}

extern "C" BOOL WINAPI InitializeMonitorEx(LPSTR pRegistryRoot, LPMONITOR pMonitor) {
    if (!pRegistryRoot || !pMonitor) return FALSE;
    if (lstrlenA(pRegistryRoot) + 1 > (int)sizeof monitorState.registryRoot) return FALSE;

    lstrcpyA(monitorState.registryRoot, pRegistryRoot);
    lstrcpyA(monitorState.portsKey, pRegistryRoot);
    lstrcatA(monitorState.portsKey, "\\Ports");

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

BOOL ReadMonitorValue(LPCSTR valueName, LPBYTE buffer, DWORD size) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, monitorState.registryRoot, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD got = size;
    LONG result = RegQueryValueExA(key, valueName, NULL, NULL, buffer, &got);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL ReadMonitorString(LPCSTR valueName, LPSTR buffer, DWORD size) {
    if (size == 0) return FALSE;
    for (DWORD i = 0; i < size; ++i) buffer[i] = 0;
    if (!ReadMonitorValue(valueName, (LPBYTE)buffer, size)) {
        buffer[0] = 0;
        return FALSE;
    }
    if (buffer[size - 1] != 0) {  // the value filled the buffer and left no room for the end
        buffer[0] = 0;
        return FALSE;
    }
    return TRUE;
}
