# Cross toolchain for the Windows build: MinGW-w64, 32-bit, with the Win32 thread model. Its C++
# runtime uses plain critical sections and threads; the POSIX thread model's runtime imports
# GetTickCount64 (Windows Vista), vectored exception handlers (XP) and NT-only calls into every
# program, which the loaders of Windows 9x, 2000 and XP then refuse. The compilers are named
# with their thread model so the choice does not depend on the system's alternatives.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
