// The monitor's key of the NT face's modules, set for the core.
#include "ntface/nt_module.h"

#include "core/monitor_key.h"

void UseMonitorRoot() {
    SetMonitorRoot(NT_MONITOR_ROOT);
}
