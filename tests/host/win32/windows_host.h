// The host Win32 layer: the part of the Win32 API that the monitor calls, implemented on Linux
// for the unit tests. Declarations follow the documented API (ANSI entry points only).
// Test controls live apart, in host_control.h.
#pragma once

#include "tests/host/win32/win_types.h"
#include "tests/host/win32/win_kernel.h"
#include "tests/host/win32/win_registry.h"
#include "tests/host/win32/win_user.h"
#include "tests/host/win32/win_gdi.h"
#include "tests/host/win32/win_spool.h"
#include "tests/host/win32/win_files.h"
#include "tests/host/win32/win_pipes.h"
