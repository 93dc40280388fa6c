// The entry routine of every module the monitor's code is built into, whichever face it has.
#include "core/monitor_key.h"

// Only the process attach and detach matter. Thread notifications arrive whenever the spooler
// starts a thread and must change nothing, least of all a resource module that a running port
// dialog holds.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AttachModule(instance);
    if (reason == DLL_PROCESS_DETACH) DetachModule();
    return TRUE;
}
