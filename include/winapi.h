// The one header through which the monitor's code reaches Win32.
// On Windows it is the platform's own SDK; elsewhere it is the host layer in tests/host/win32/, which
// implements the same calls for the unit tests.
#pragma once

#ifdef _WIN32
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <winspool.h>
#else
#  include "tests/host/win32/windows_host.h"
#endif
