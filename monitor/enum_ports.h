// Port enumeration: the monitor's ports are the subkeys of the ports key.
#pragma once

#include "winapi.h"

// The monitor's name, as every level-2 port entry and the port dialog show it.
extern const char kMonitorName[];
