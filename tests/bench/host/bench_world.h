// The machine a benchmark runs on: a fresh host layer, the monitor loaded as the spooler loads
// it, with its English language module beside the job manager.
#pragma once

#include "monitor/monitor_table.h"
#include "core/registry_layout.h"
#include "tests/module_reset.h"
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_resources.h"

#include <string.h>

#include <string>

static const char kBenchRoot[] = MONITOR_KEY;

// False when the monitor cannot be loaded or its language module cannot be read.
inline bool LoadMonitor(MONITOR* table) {
    host::Reset();
    ResetModuleState();
    HINSTANCE own = host::OwnModuleHandle();
    if (!DllEntryPoint(own, DLL_PROCESS_ATTACH, NULL)) return false;
    memset(table, 0, sizeof *table);
    if (!InitializeMonitorEx(const_cast<LPSTR>(kBenchRoot), table)) return false;
    host::RegistrySetString(kBenchRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
    return host::InstallModuleFromFile("C:\\RH\\VOLAX.ENU", std::string(VOLAX_LANG_RES_DIR) + "/VOLAX.ENU.res");
}

inline std::string Numbered(const char* prefix, int n, const char* suffix = "") {
    return prefix + std::to_string(n) + suffix;
}
