// Loads the built monitor as the Windows 9x spooler does and checks its front door against the
// real registry.
#include "wine_check.h"
#include "core/registry_layout.h"

#include "monitor/monitor_table.h"
#include "tests/module_reset.h"

#include <string>

// Runs two checks in turn and returns their combined result from main. The first loads the DLL
// from the program's own folder and calls its exported initializer, judging the function table it
// fills. The second calls the same initializer linked into this program, then reads back registry
// values it has just written. Both pass the same registry root.
typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char* kRoot = MONITOR_KEY;

static void CheckTableThroughTheDll() {
    char path[MAX_PATH];
    ProgramDirectory(path, sizeof path);
    lstrcatA(path, "volaxmon.dll");
    HMODULE dll = LoadLibraryA(path);
    CHECK(dll != NULL);
    if (!dll) return;
    InitializeFn init = (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx");
    CHECK(init != NULL);
    CHECK(GetProcAddress(dll, "DllEntryPoint") != NULL);
    if (!init) return;

    MONITOR table;
    // A slot the initializer skips keeps 0x5A5A5A5A and counts as neither filled nor empty, so 11
    // + 2 = 13 proves that each slot was written.
    memset(&table, 0x5A, sizeof table);
    CHECK(init((LPSTR)kRoot, &table));
    void** slot = (void**)&table;
    int filled = 0, empty = 0;
    for (int i = 0; i < 13; ++i) {
        if (slot[i] == NULL) ++empty;
        else if ((ULONG_PTR)slot[i] != 0x5A5A5A5A) ++filled;
    }
    CHECK_EQ(filled, 11);
    CHECK_EQ(empty, 2);
    CHECK(table.pfnOpenPortEx == NULL);
    CHECK(table.pfnGetPrinterDataFromPort == NULL);

    // Every filled slot points into the module.
    MEMORY_BASIC_INFORMATION info;
    for (int i = 0; i < 13; ++i) {
        if (!slot[i]) continue;
        // A module's handle is the base address of its mapping, so a pointer into other memory
        // gives a different AllocationBase.
        VirtualQuery(slot[i], &info, sizeof info);
        CHECK(info.AllocationBase == (void*)dll);
    }

    // The root-length rule: 255 characters pass, 256 are refused and the table stays untouched.
    std::string root255(255, 'r'), root256(256, 'r');
    MONITOR t;
    CHECK(init((LPSTR)root255.c_str(), &t));
    memset(&t, 0x33, sizeof t);
    // The marker shows that a refusal leaves the caller's last error alone.
    SetLastError(4321);
    CHECK(!init((LPSTR)root256.c_str(), &t));
    CHECK_EQ(GetLastError(), 4321u);
    bool untouched = true;
    for (int i = 0; i < 13; ++i) untouched = untouched && ((ULONG_PTR)((void**)&t)[i] == 0x33333333);
    CHECK(untouched);
    CHECK(FreeLibrary(dll));
}

// The monitor's value reader, compiled into this program, against the real registry.
static void CheckReadMonitorValue() {
    ResetModuleState();
    MONITOR table;
    // Must precede the reads below: they name only a value, and the root comes from this call.
    CHECK(InitializeMonitorEx((LPSTR)kRoot, &table));
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &key), ERROR_SUCCESS);
    const char exe[] = "C:\\Program Files\\Velmora\\runhaven.exe";
    RegSetValueExA(key, MONITOR_VALUE_EXE_PATH, 0, REG_SZ, (const BYTE*)exe, sizeof exe);
    const BYTE blob[] = {0, 1, 2, 0xFF};
    RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob);
    RegCloseKey(key);

    char buffer[320];
    CHECK(ReadMonitorString(MONITOR_VALUE_EXE_PATH, buffer, sizeof buffer));
    CHECK_STREQ(buffer, exe);
    // The nines reveal an overrun: the blob fills got[0] to got[3], and got[4] must stay 9.
    BYTE got[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    CHECK(ReadMonitorValue("Blob", got, sizeof got));
    CHECK(memcmp(got, blob, sizeof blob) == 0 && got[4] == 9);
    // Three bytes cannot hold the four-byte blob, so the read fails.
    CHECK(!ReadMonitorValue("Blob", got, 3));
    CHECK(!ReadMonitorValue("Missing", got, sizeof got));

    // With the key gone, a value read successfully before must now fail, so no cached copy may
    // answer.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    CHECK(!ReadMonitorValue(MONITOR_VALUE_EXE_PATH, (LPBYTE)buffer, sizeof buffer));
}

int main() {
    CheckTableThroughTheDll();
    CheckReadMonitorValue();
    return winecheck::Finish("monitor_load_test");
}
