// EnumPorts over 1000 ports, at both levels, into a buffer that holds the whole answer, against
// one bare pass of RegEnumKeyA over the same ports key (opened and closed, as EnumPorts must).
#include "bench_rows.h"
#include "bench_world.h"

#include <vector>

namespace {

const int kPorts = 1000;

// portsKey is read only after LoadMonitor, which resets the module state and starts the monitor
// again.
bool MakePorts(MONITOR* table) {
    if (!LoadMonitor(table)) return false;
    for (int n = 1; n <= kPorts; ++n)
        host::RegistryCreateKey(std::string(moduleState.portsKey) + "\\" + Numbered("VOLAX", n));
    return true;
}

void EnumPorts(benchmark::State& state, DWORD level) {
    MONITOR table;
    BENCH_CHECK(state, MakePorts(&table));
    DWORD needed = 0, returned = 0;
    table.pfnEnumPorts(NULL, level, NULL, 0, &needed, &returned);  // loads the description too
    BENCH_CHECK(state, needed > 0 && enumPortsState.portDescription[0]);
    std::vector<BYTE> buffer(needed);
    for (auto _ : state) {
        // needed goes in by value as the buffer size and by address for the result, so each call
        // offers the size the previous one left there. The check after the loop looks at returned,
        // not at ok.
        BOOL ok = table.pfnEnumPorts(NULL, level, buffer.data(), needed, &needed, &returned);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    BENCH_CHECK(state, returned == (DWORD)kPorts);
    state.counters["ports"] = (double)returned;
}

void EnumPortsLevel1(benchmark::State& state) {
    EnumPorts(state, 1);
}
void EnumPortsLevel2(benchmark::State& state) {
    EnumPorts(state, 2);
}

void BareEnumKeys(benchmark::State& state) {
    MONITOR table;
    BENCH_CHECK(state, MakePorts(&table));
    DWORD count = 0;
    for (auto _ : state) {
        HKEY key;
        count = 0;
        // count is already 0 here, so a failed open in the last iteration makes the check after
        // the loop fail.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        char name[64];
        // count is both the index of the next key and the number found so far: the call with index
        // 1000 fails and leaves it at 1000.
        for (; RegEnumKeyA(key, count, name, sizeof name) == ERROR_SUCCESS; ++count) benchmark::DoNotOptimize(name);
        RegCloseKey(key);
    }
    BENCH_CHECK(state, count == (DWORD)kPorts);
    state.counters["ports"] = (double)count;
}

// Both rows give the same bare name, so RegisterRow registers BareEnumKeys once and both ratios
// divide by the same measured time.
BenchRowREGISTRAR level1(1, "EnumPorts, level 1, 1000 ports", "EnumPorts/level1", EnumPortsLevel1,
                         "EnumPorts/bare_RegEnumKeyA_pass", BareEnumKeys);
BenchRowREGISTRAR level2(2, "EnumPorts, level 2, 1000 ports", "EnumPorts/level2", EnumPortsLevel2,
                         "EnumPorts/bare_RegEnumKeyA_pass", BareEnumKeys);

}  // namespace
