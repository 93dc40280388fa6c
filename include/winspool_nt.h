// The NT spooler's interface for port monitors and their UI modules (MONITOR2, MONITORINIT,
// MONITORUI) and the spooler's Unicode calls they use, through the same seam as winapi.h: on
// Windows the SDK's winsplp.h, elsewhere the host layer's own declarations.
#pragma once

#include "winapi.h"

#ifdef _WIN32
#  include <winsplp.h>
#else
#  include "tests/host/win32/win_monitor2.h"
#endif
