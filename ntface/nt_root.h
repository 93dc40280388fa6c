// The NT face's registry key: the NT spooler keeps every monitor's key by the monitor's name.
#pragma once

#define NT_MONITOR_ROOT "System\\CurrentControlSet\\Control\\Print\\Monitors\\Velmora Fanweave Port"

// Points the core at the monitor's key below HKEY_LOCAL_MACHINE. The spooler's own registry
// handle is not kept: Wine closes it right after initialisation, and the core opens its keys
// by name.
void UseMonitorRoot();
