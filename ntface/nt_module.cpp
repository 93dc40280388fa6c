// The entry routine of the NT face's modules, and the monitor's key set for the core.
#include "ntface/nt_module.h"

#include "core/monitor_key.h"

// Only the process attach and detach matter; thread notifications change nothing.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AttachModule(instance);
    if (reason == DLL_PROCESS_DETACH) DetachModule();
    return TRUE;
}

void UseMonitorRoot() {
    SetMonitorRoot(NT_MONITOR_ROOT);
}
