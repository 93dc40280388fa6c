// What both modules of the NT face (volaxnt.dll and volaxui.dll) share: the monitor's key, which
// the NT spooler keeps by the monitor's name. (Their entry routine is the core's.)
#pragma once

#include "core/monitor_key.h"

#define NT_MONITOR_ROOT MONITOR_KEY

// Points the core at the monitor's key below HKEY_LOCAL_MACHINE. The spooler's own registry
// handle is not kept: Wine closes it right after initialisation, and the core opens its keys
// by name.
void UseMonitorRoot();
