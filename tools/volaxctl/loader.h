// Loads a port monitor DLL and initialises it as the Windows 9x spooler does.
#pragma once

#include "command_line.h"
#include "monitor/monitor_table.h"

#include <string>

struct MonitorHOST {
    HMODULE dll = NULL;
    MONITOR table;
    std::string dllPath;      // full path of the loaded DLL
    std::string root;         // the registry root given to InitializeMonitorEx
    std::string monitorName;  // the root's last part: the monitor's name
};

// The full path of the monitor DLL: `dll` if given, else volaxmon.dll beside this program.
std::string MonitorDllPath(const std::string& dll);

// The directory of this program, with a trailing backslash.
std::string ProgramDirectory();

// The last part of a registry path.
std::string LastPathPart(const std::string& path);

// LoadLibraryA, GetProcAddress("InitializeMonitorEx") and the call with `root`. On failure it
// reports what went wrong and returns false with nothing loaded.
bool LoadMonitor(const std::string& dll, const std::string& root, MonitorHOST* host);

void UnloadMonitor(MonitorHOST* host);

// Loads the monitor of `args` (--dll, --root), runs `body` on it and unloads it again: the
// exit code of `body`, or kExitFailed when the monitor could not be loaded.
int RunOnMonitor(const CommandARGS& args, int (*body)(MonitorHOST& monitor, const CommandARGS& args));

// The window handed to AddPort and ConfigurePort as the parent: the console window when the
// system has GetConsoleWindow (Windows 95 does not), else none.
HWND ParentWindow();

// Whether this program runs under Wine (ntdll exports wine_get_version there).
bool RunningUnderWine();
