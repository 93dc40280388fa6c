// The language module's path is built from "ExePath", whatever the registry holds: any bytes,
// any length, must neither overrun the path buffer nor leave a module loaded.
#include "monitor/monitor_table.h"
#include "core/registry_layout.h"
#include "tests/module_reset.h"
#include "tests/host/win32/host_control.h"
#include "resources/res_str.h"

#include <stdint.h>
#include <string.h>

#include <vector>

static const char kRoot[] = MONITOR_KEY;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Reset();
    ResetModuleState();
    DllEntryPoint(host::OwnModuleHandle(), DLL_PROCESS_ATTACH, NULL);
    MONITOR table;
    InitializeMonitorEx(const_cast<LPSTR>(kRoot), &table);
    // First byte: the language; the rest: the value as stored.
    host::SetSystemLanguage(size && (data[0] & 1) ? "DEU" : "ENU");
    std::vector<unsigned char> value(data + (size ? 1 : 0), data + size);
    host::RegistrySetValue(kRoot, MONITOR_VALUE_EXE_PATH, REG_SZ, value);
    host::InstallModule("C:\\RH\\VOLAX.ENU", host::Resources());
    LoadResourceModule();
    FreeResourceModule();
    if (ResourceModule() != moduleState.ownInstance || host::LoadedModuleCount() != 0) __builtin_trap();
    return 0;
}
