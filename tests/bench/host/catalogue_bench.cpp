// The catalogue of a port dialog (GatherDestinations) over 1000 printer ports and 6000 job
// manager ports, 1000 in each category, against a bare scan of the same sources: one spooler
// call into a buffer already large enough, and for each category key one RegEnumKeyExA, an open
// and a close of every subkey, with the query of the value the category needs ("Tcp/Ip address",
// an IPP port's URI).
#include "admin/catalogue.h"
#include "core/registry_layout.h"
#include "bench_rows.h"
#include "bench_world.h"
#include "tests/host/win32/host_spooler.h"

#include <vector>

namespace {

const int kPrinterPorts = 1000;
const int kPortsPerCategory = 1000;

// In the order of managerCategories.
const char* const kCategoryPrefix[MANAGER_CATEGORY_COUNT] = {"RAW", "LPR", "IPP", "DEV", "USER", "EXT"};

std::string CategoryPath(DWORD category) {
    return std::string(MANAGER_KEY) + managerCategories[category].suffix;
}

// Runs at the start of both benchmarks, before the timed loop. LoadMonitor resets the host layer
// first, so a repeated call builds the same ports again instead of adding to the earlier ones.
bool MakeSources(MONITOR* table) {
    if (!LoadMonitor(table)) return false;
    for (int n = 1; n <= kPrinterPorts; ++n) host::AddPrinterPort(Numbered("NET", n, ":"));
    for (DWORD c = 0; c < MANAGER_CATEGORY_COUNT; ++c) {
        std::string path = CategoryPath(c) + "\\";
        for (int n = 1; n <= kPortsPerCategory; ++n) {
            std::string port = path + Numbered(kCategoryPrefix[c], n);
            // Splitting n over two octets keeps each at 255 or less: port 1000 gets 10.0.3.232.
            std::string address = "10.0." + std::to_string(n / 256) + "." + std::to_string(n % 256);
            // requiredValue can be null, for a category whose ports are bare keys, so the
            // comparison gets a string in its place.
            if (lstrcmpA(managerCategories[c].requiredValue ? managerCategories[c].requiredValue : "", DEST_VALUE_URI) == 0)
                address = "ipp://" + address + "/ipp/print";
            if (managerCategories[c].requiredValue)
                host::RegistrySetString(port, managerCategories[c].requiredValue, address);
            else
                host::RegistryCreateKey(port);
        }
    }
    return true;
}

// 1000 + 6 * 1000 = 7000 entries, the count both benchmarks must reach for their times to be
// comparable.
const int kCatalogueSize = kPrinterPorts + MANAGER_CATEGORY_COUNT * kPortsPerCategory;

void Gather(benchmark::State& state) {
    MONITOR table;
    BENCH_CHECK(state, MakeSources(&table));
    int count = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each iteration fills a new object, and its construction and
        // destruction are part of the measured time.
        EnumPortDATA catalogue;
        BOOL ok = GatherDestinations(&catalogue);
        // -1 can never equal kCatalogueSize, so a failure in the last iteration makes the check
        // after the loop fail.
        count = ok ? catalogue.count : -1;
        benchmark::DoNotOptimize(catalogue.ports);
    }
    BENCH_CHECK(state, count == kCatalogueSize);
    state.counters["ports"] = count;
}

void BareScan(benchmark::State& state) {
    MONITOR table;
    BENCH_CHECK(state, MakeSources(&table));
    std::string paths[MANAGER_CATEGORY_COUNT];
    for (DWORD c = 0; c < MANAGER_CATEGORY_COUNT; ++c) paths[c] = CategoryPath(c);
    DWORD needed = 0, returned = 0;
    // Asks for the size only, outside the timed loop; the sources do not change afterwards, so the
    // buffer stays large enough for every iteration.
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    std::vector<BYTE> printers(needed);
    int count = 0;
    for (auto _ : state) {
        count = 0;
        if (EnumPortsA(NULL, 2, printers.data(), (DWORD)printers.size(), &needed, &returned)) count += (int)returned;
        for (DWORD c = 0; c < MANAGER_CATEGORY_COUNT; ++c) {
            HKEY list;
            if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, paths[c].c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                NULL, &list, NULL) != ERROR_SUCCESS)
                continue;
            char name[MANAGER_NAME_SIZE];
            FILETIME written;
            for (DWORD i = 0;; ++i) {
                // RegEnumKeyExA replaces length with that of the name it returned, without the
                // terminator. Left at 4 after RAW1, it would be too small for the next name, so it
                // is set again for each key.
                DWORD length = sizeof name;
                if (RegEnumKeyExA(list, i, name, &length, NULL, NULL, NULL, &written) != ERROR_SUCCESS) break;
                HKEY port;
                if (RegOpenKeyExA(list, name, 0, KEY_ALL_ACCESS, &port) != ERROR_SUCCESS) break;
                LONG found = ERROR_SUCCESS;
                if (managerCategories[c].requiredValue)
                    found = RegQueryValueExA(port, managerCategories[c].requiredValue, NULL, NULL, NULL, NULL);
                // Closed before the result is looked at, so leaving the loop on a missing value
                // leaves no port key open; the short count then fails the check after the timing.
                RegCloseKey(port);
                if (found != ERROR_SUCCESS) break;
                ++count;
            }
            RegCloseKey(list);
        }
        benchmark::DoNotOptimize(count);
    }
    BENCH_CHECK(state, count == kCatalogueSize);
    state.counters["ports"] = count;
}

BenchRowREGISTRAR row(3, "Catalogue, 1000 printer + 6000 job manager ports", "Catalogue/GatherDestinations", Gather,
                      "Catalogue/bare_scan", BareScan);

}  // namespace
