// The NT face's registry key, set for the core when a module of the face starts.
#include "ntface/nt_root.h"

#include "monitor/state.h"

void UseMonitorRoot() {
    lstrcpyA(monitorState.registryRoot, NT_MONITOR_ROOT);
    lstrcpyA(monitorState.portsKey, NT_MONITOR_ROOT "\\Ports");
}
