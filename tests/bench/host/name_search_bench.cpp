// AddPort's free-name search (FindFreePortName) when every name from VOLAX1 to VOLAX1023 is
// taken: the odd ones are this monitor's own ports (keys below its ports key, which the spooler
// also lists after the machine's printer ports), the even ones are job manager ports spread
// over its six categories. The lists are the ones AddPort hands to the search (EnumPortsA at
// level 2, GatherManagerPorts); the search reads the ports key itself.
//
// The bare work is what any search that compares names cannot avoid: each of the 1023 names
// formatted once and compared once, with the entry that bears it. The search reads each list,
// and the ports key, once; the "entries" counter gives the names it looks at.
#include "admin/manager_lists.h"
#include "core/registry_layout.h"
#include "admin/port_names.h"
#include "bench_rows.h"
#include "bench_world.h"
#include "monitor/enum_ports.h"
#include "tests/host/win32/host_spooler.h"

#include <vector>

namespace {

const int kTaken = LAST_PORT_NUMBER - FIRST_PORT_NUMBER + 1;  // 1023

struct NameListsDATA {
    MONITOR table;
    std::vector<BYTE> printerBlock;
    const PORT_INFO_2A* printers = nullptr;
    int printerCount = 0;
    EnumPortDATA managers;
};

bool MakeLists(NameListsDATA* lists) {
    if (!LoadMonitor(&lists->table)) return false;
    for (const char* port : {"LPT1:", "LPT2:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"}) host::AddPrinterPort(port);
    host::LoadPortMonitor(MONITOR_NAME, lists->table.pfnEnumPorts);
    for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
        std::string name = Numbered("VOLAX", n);
        if (n % 2) {
            host::RegistryCreateKey(std::string(moduleState.portsKey) + "\\" + name);
            continue;
        }
        DWORD category = (DWORD)(n / 2) % MANAGER_CATEGORY_COUNT;
        std::string key = std::string(MANAGER_KEY) + managerCategories[category].suffix + "\\" + name;
        if (managerCategories[category].requiredValue)
            host::RegistrySetString(key, managerCategories[category].requiredValue, "10.0.0.1");
        else host::RegistryCreateKey(key);
    }

    DWORD needed = 0, returned = 0;
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    lists->printerBlock.resize(needed);
    if (!EnumPortsA(NULL, 2, lists->printerBlock.data(), needed, &needed, &returned)) return false;
    lists->printers = (const PORT_INFO_2A*)lists->printerBlock.data();
    lists->printerCount = (int)returned;
    GatherManagerPorts(&lists->managers);
    return lists->printerCount == 7 + (kTaken + 1) / 2 && lists->managers.count == kTaken / 2;
}

// The entry that bears `name`, or null.
LPCSTR Holder(const NameListsDATA& lists, LPCSTR name) {
    for (int i = 0; i < lists.printerCount; ++i)
        if (lstrcmpiA(name, lists.printers[i].pPortName) == 0) return lists.printers[i].pPortName;
    for (int i = 0; i < lists.managers.count; ++i)
        if (lstrcmpiA(name, lists.managers.ports[i].pPortName) == 0) return lists.managers.ports[i].pPortName;
    return nullptr;
}

void Search(benchmark::State& state) {
    NameListsDATA lists;
    BENCH_CHECK(state, MakeLists(&lists));
    char name[PORT_NAME_SIZE];
    BOOL found = TRUE;
    for (auto _ : state) {
        found = FindFreePortName(lists.printers, lists.printerCount, lists.managers.ports, lists.managers.count, name);
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    BENCH_CHECK(state, !found);
    // The spooler's list, the job manager's list and the port keys.
    state.counters["entries"] = (double)(lists.printerCount + lists.managers.count + (kTaken + 1) / 2);
}

void BareComparisons(benchmark::State& state) {
    NameListsDATA lists;
    BENCH_CHECK(state, MakeLists(&lists));
    std::vector<LPCSTR> holders;
    for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
        holders.push_back(Holder(lists, Numbered("VOLAX", n).c_str()));
        BENCH_CHECK(state, holders.back() != nullptr);
    }
    int equal = 0;
    for (auto _ : state) {
        char name[PORT_NAME_SIZE];
        equal = 0;
        for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
            wsprintfA(name, "VOLAX%d", n);
            equal += lstrcmpiA(name, holders[n - FIRST_PORT_NUMBER]) == 0;
        }
        benchmark::DoNotOptimize(equal);
    }
    BENCH_CHECK(state, equal == kTaken);
    state.counters["entries"] = kTaken;
}

BenchRowREGISTRAR row(4, "AddPort's name search, 1023 names taken", "NameSearch/FindFreePortName", Search,
                      "NameSearch/bare_one_comparison_per_name", BareComparisons);

}  // namespace
