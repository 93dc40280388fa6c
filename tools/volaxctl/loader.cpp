/*
 * Turns a DLL path and a registry root into a filled monitor table, and lets the DLL go again.
 * RunOnMonitor wraps the whole course: LoadMonitor fills a MonitorHOST, the body works through it,
 * and UnloadMonitor ends it. The host owns the DLL handle, and the table is of use only while that
 * DLL stays loaded.
 */
#include "loader.h"

#include "report.h"
#include "text_ids.h"
#include "texts.h"

#include <stdio.h>
#include <string.h>

typedef BOOL(WINAPI* InitializeMonitorExFn)(LPSTR, LPMONITOR);

std::string ProgramDirectory() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    // A result as large as the buffer means the path was cut off; it then counts as having no
    // directory.
    if (n >= sizeof path) n = 0;
    while (n > 0 && path[n - 1] != '\\' && path[n - 1] != '/') --n;
    return std::string(path, n);
}

std::string MonitorDllPath(const std::string& dll) {
    std::string path = dll.empty() ? ProgramDirectory() + "volaxmon.dll" : dll;
    char full[MAX_PATH];
    // When the buffer is too small the call returns the size it needs, so only a smaller result is
    // a usable path.
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, NULL);
    if (n > 0 && n < sizeof full) return full;
    return path;
}

std::string LastPathPart(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool LoadMonitor(const std::string& dll, const std::string& root, MonitorHOST* host) {
    host->dllPath = MonitorDllPath(dll);
    host->root = root;
    host->monitorName = LastPathPart(root);
    DWORD attributes = GetFileAttributesA(host->dllPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportError(Say(IDS_CTL_DLL_NOT_FOUND, {host->dllPath}));
        return false;
    }
    host->dll = LoadLibraryA(host->dllPath.c_str());
    if (!host->dll) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_LOAD, {host->dllPath}), GetLastError());
        return false;
    }
    InitializeMonitorExFn initialize = (InitializeMonitorExFn)(void*)GetProcAddress(host->dll, "InitializeMonitorEx");
    if (!initialize) {
        ReportError(Say(IDS_CTL_NOT_A_MONITOR, {host->dllPath}));
        UnloadMonitor(host);
        return false;
    }
    // Entries the DLL does not fill in stay NULL.
    memset(&host->table, 0, sizeof host->table);
    std::string rootCopy = root;  // the entry takes a writable string
    // Cleared so that an error code reported below does not stem from an earlier call.
    SetLastError(0);
    if (!initialize(&rootCopy[0], &host->table)) {
        // Reported before unloading, because FreeLibrary may change the last error.
        ReportEntryFailure("InitializeMonitorEx", GetLastError());
        UnloadMonitor(host);
        return false;
    }
    return true;
}

// Clearing the handle makes a second call do nothing.
void UnloadMonitor(MonitorHOST* host) {
    if (host->dll) FreeLibrary(host->dll);
    host->dll = NULL;
}

int RunOnMonitor(const CommandARGS& args, int (*body)(MonitorHOST& monitor, const CommandARGS& args)) {
    MonitorHOST monitor;
    if (!LoadMonitor(args.dll, args.root, &monitor)) return kExitFailed;
    SetReportedMonitor(monitor.root);
    int result = body(monitor, args);
    fflush(stdout);
    UnloadMonitor(&monitor);
    return result;
}

HWND ParentWindow() {
    typedef HWND(WINAPI * GetConsoleWindowFn)(void);
    // Looked up at run time: a fixed import would keep the program from starting where kernel32
    // lacks it.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    GetConsoleWindowFn get = kernel ? (GetConsoleWindowFn)(void*)GetProcAddress(kernel, "GetConsoleWindow") : NULL;
    return get ? get() : NULL;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
}
