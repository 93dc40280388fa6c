// The host Win32 layer: the part of the Win32 API that the monitor calls, implemented on Linux
// for the unit tests. Declarations follow the documented API (ANSI entry points only).
// Test controls live apart, in host_control.h.
#pragma once

#include "platform/win_types.h"
#include "platform/win_kernel.h"
#include "platform/win_registry.h"
#include "platform/win_user.h"
#include "platform/win_gdi.h"
#include "platform/win_spool.h"
