// The catalogue over any registry contents of the job manager's six categories and any list
// the spooler gives (this monitor's own ports among them), with the registry and the spooler's
// list changed while they are read, and with an allocation or a
// registry call failing now and then. GatherDestinations, GatherManagerPorts and PortNameExists
// must keep every entry and name inside their one block, agree with the registry and the
// spooler when nothing changed meanwhile, and leave nothing behind.
#include "fuzz_support.h"
#include "core/registry_layout.h"

#include "admin/catalogue.h"
#include "admin/port_names.h"
#include "tests/host/win32/host_registry_events.h"
#include "tests/host/win32/host_spooler.h"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const std::string kManager = MANAGER_KEY;

std::string CategoryKey(unsigned category) {
    return kManager + managerCategories[category % MANAGER_CATEGORY_COUNT].suffix;
}

// Names of the monitors a printer port may have; the filter knows some of them.
const char* const kMonitors[] = {"Local Port", "tcpmon.dll", "TCPMON.DLL", MONITOR_NAME,
                                 "velmora prexa port", "Velmora Prexa Port ", NULL};

// The spooler's level-2 list as it stands, through EnumPortsA itself.
struct Row {
    std::string name;
    bool monitorNull, descriptionNull;
    std::string monitor;
};
bool SpoolerList(std::vector<Row>* rows) {
    DWORD needed = 0, returned = 0;
    EnumPortsA(NULL, 2, NULL, 0, &needed, &returned);
    std::vector<unsigned char> buffer(needed ? needed : 1);
    if (!EnumPortsA(NULL, 2, buffer.data(), needed, &needed, &returned)) return false;
    for (DWORD i = 0; i < returned; ++i) {
        const PORT_INFO_2A& e = ((const PORT_INFO_2A*)buffer.data())[i];
        rows->push_back(Row{e.pPortName ? e.pPortName : "", !e.pMonitorName, !e.pDescription,
                            e.pMonitorName ? e.pMonitorName : ""});
    }
    return true;
}

bool Dropped(const Row& r) {
    if (r.monitorNull || r.descriptionNull) return true;
    for (const char* m : {"tcpmon.dll", MONITOR_NAME, "Velmora Prexa Port"})
        if (strcasecmp(r.monitor.c_str(), m) == 0) return true;
    return strcasecmp(r.name.c_str(), "FILE:") == 0;
}

// The job manager's ports as the registry holds them: each category's accepted subkeys in
// order (a port without its address, where its category needs one, is passed over).
std::vector<std::string> ManagerPorts() {
    std::vector<std::string> names;
    for (unsigned c = 0; c < MANAGER_CATEGORY_COUNT; ++c) {
        for (const std::string& name : host::RegistrySubkeys(CategoryKey(c))) {
            if (managerCategories[c].requiredValue &&
                !host::RegistryGetValue(CategoryKey(c) + "\\" + name, managerCategories[c].requiredValue, NULL, NULL))
                continue;
            names.push_back(name);
        }
    }
    return names;
}

// Checks that a returned list lies in its one block: entries from the start, names from the
// end, each name with its NUL inside the block, above the entries and apart from the others.
std::vector<std::string> CheckBlock(const EnumPortDATA& list) {
    std::vector<std::string> names;
    FUZZ_CHECK(list.count >= 0);
    if (list.count == 0) {
        FUZZ_CHECK(list.ports == NULL);
        return names;
    }
    FUZZ_CHECK(list.ports != NULL);
    const unsigned char* block = (const unsigned char*)list.ports;
    const SIZE_T size = HeapSize(GetProcessHeap(), 0, block);
    FUZZ_CHECK(size != (SIZE_T)-1 && (unsigned long long)list.count * sizeof(PORT_INFO_2A) <= size);
    const unsigned char* entriesEnd = block + list.count * sizeof(PORT_INFO_2A);
    std::vector<std::pair<const unsigned char*, size_t>> spans;
    for (int i = 0; i < list.count; ++i) {
        const unsigned char* p = (const unsigned char*)list.ports[i].pPortName;
        FUZZ_CHECK(p >= entriesEnd && p < block + size);
        const void* nul = memchr(p, 0, block + size - p);
        FUZZ_CHECK(nul != NULL);
        size_t length = (const unsigned char*)nul - p;
        spans.push_back({p, length});
        names.push_back(std::string((const char*)p, length));
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i + 1 < spans.size(); ++i) FUZZ_CHECK(spans[i].first + spans[i].second < spans[i + 1].first);
    return names;
}

bool HoldsName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

// Nothing changed meanwhile and no fault was due on the operation's way (an allocation fault
// beyond the allocations it made never fired).
bool Undisturbed(int fired, unsigned registryFault, unsigned allocationFault) {
    return !fired && !registryFault && (!allocationFault || host::AllocationCount() < allocationFault);
}

// The monitor, whose EnumPorts the spooler calls for the monitor's own ports.
MONITOR table;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    table = fuzz::LoadMonitor();
    fuzz::Input in(bytes, size);

    const uint8_t flags = in.Byte();
    const unsigned operation = flags % 3;  // 0 GatherDestinations, 1 GatherManagerPorts, 2 PortNameExists
    const bool ownPorts = flags & 0x04;
    const uint8_t spooler = in.Byte();
    const uint8_t faults = in.Byte();

    // The spooler's printer ports.
    const unsigned printerPorts = in.Byte() % 12;
    for (unsigned i = 0; i < printerPorts; ++i) {
        const uint8_t kind = in.Byte();
        std::string name = in.Text(80, 0);
        std::optional<std::string> monitor;
        const unsigned m = kind % 8;
        if (m < 7 && kMonitors[m]) monitor = std::string(kMonitors[m]);
        else if (m == 7) monitor = in.Text(40, 0);
        std::optional<std::string> description;
        if (!(kind & 0x80)) description = std::string("Local Port");
        host::AddPrinterPort(name, monitor, description);
    }
    // This monitor's own ports, listed by the spooler through the monitor's EnumPorts.
    if (ownPorts) {
        const unsigned own = in.Byte() % 4;
        for (unsigned i = 0; i < own; ++i) host::RegistryCreateKey(fuzz::PortsKey() + "\\" + in.Text(70, 0, "\\"));
        host::LoadPortMonitor(MONITOR_NAME, table.pfnEnumPorts);
    }

    // The job manager's categories: a subkey per port, with or without its required value.
    const unsigned managerPorts = in.Byte() % 24;
    for (unsigned i = 0; i < managerPorts; ++i) {
        const uint8_t kind = in.Byte();
        std::string name = in.Text(300, 0, "\\");
        if (name.empty()) continue;
        std::string key = CategoryKey(kind) + "\\" + name;
        host::RegistryCreateKey(key);
        LPCSTR required = managerCategories[kind % MANAGER_CATEGORY_COUNT].requiredValue;
        if (kind & 0x10) host::RegistrySetString(key, required ? required : DEST_VALUE_ADDRESS, "10.0.0.1");
        if (kind & 0x20) host::RegistrySetString(key, "Other", "x");
    }

    // Changes made meanwhile, at the n-th registry call of the operation.
    struct Change {
        unsigned at;
        uint8_t what, category, argument;
    };
    std::vector<Change> changes(in.Byte() % 5);
    for (Change& c : changes) c = Change{1u + in.Byte(), in.Byte(), in.Byte(), in.Byte()};
    const std::string portName = in.Text(300, 0);

    // What the operation must find when nothing changes and nothing fails on its way.
    std::vector<Row> rows;
    const bool listed = SpoolerList(&rows);
    const std::vector<std::string> managerNames = ManagerPorts();

    switch (spooler % 8) {
    case 5: host::SetSpoolerMode(host::SpoolerMode::ListsNothing); break;
    case 6: host::SetSpoolerMode(host::SpoolerMode::Fails, 1722); break;
    case 7: host::FailSpoolerCall(1 + (spooler >> 3) % 3, 1722); break;
    default: break;
    }
    const bool spoolerNormal = spooler % 8 < 5;
    const unsigned allocationFault = (faults & 0x0F) == 0x0F ? 1 + (faults >> 4) : 0;
    const unsigned registryFault = (faults & 0x0F) == 0x0E ? 1 + (faults >> 4) * 3 : 0;
    int fired = 0;
    for (const Change& c : changes) {
        host::AtRegistryCall("", c.at, [c, &fired] {
            ++fired;
            const std::string category = CategoryKey(c.category);
            std::vector<std::string> now = host::RegistrySubkeys(category);
            std::string name(1 + c.argument, 'A' + fired % 26);
            switch (c.what % 5) {
            case 0:  // a new port, accepted in every category
                host::RegistrySetString(category + "\\" + name, DEST_VALUE_ADDRESS, "10.0.0.2");
                break;
            case 1:  // a new port without its address
                host::RegistryCreateKey(category + "\\" + name);
                break;
            case 2:  // a port goes away
                if (!now.empty()) {
                    HKEY key;
                    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, category.c_str(), 0, KEY_ALL_ACCESS, &key) == 0) {
                        RegDeleteKeyA(key, now[c.argument % now.size()].c_str());
                        RegCloseKey(key);
                    }
                }
                break;
            case 3:  // a printer port appears
                host::AddPrinterPort(name);
                break;
            default:  // the whole category goes away
                HKEY key;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kManager.c_str(), 0, KEY_ALL_ACCESS, &key) == 0) {
                    RegDeleteKeyA(key, managerCategories[c.category % MANAGER_CATEGORY_COUNT].suffix + 1);
                    RegCloseKey(key);
                }
                break;
            }
        });
    }
    host::CountAllocationsFrom();
    if (allocationFault) host::FailAllocation(allocationFault);
    // RegCloseKey is left out (so is "every function", which may hit it): the layer keeps a key
    // whose close failed open.
    static const char* const kFunctions[] = {"RegCreateKeyExA", "RegEnumKeyExA", "RegOpenKeyExA",
                                             "RegQueryValueExA", "RegEnumKeyA"};
    if (registryFault) host::FailRegistryCall(kFunctions[(faults >> 4) % 5], 1 + faults % 7);

    const size_t boxes = host::MessageBoxes().size();
    const std::vector<std::string> expectedPrinters = [&] {
        std::vector<std::string> names;
        for (const Row& r : rows)
            if (!Dropped(r)) names.push_back(r.name);
        return names;
    }();

    {
        EnumPortDATA list;
        if (operation == 0) {
            SetLastError(4321);
            BOOL ok = GatherDestinations(&list);
            DWORD error = GetLastError();
            std::vector<std::string> names = CheckBlock(list);
            const size_t shown = host::MessageBoxes().size() - boxes;
            if (!ok) {
                FUZZ_CHECK(list.count == 0 && list.ports == NULL);
                // Either the notice, or no memory without it.
                FUZZ_CHECK(shown == 1 || (shown == 0 && error == ERROR_NOT_ENOUGH_MEMORY));
                if (shown) FUZZ_CHECK(host::MessageBoxes().back().style == MB_ICONINFORMATION);
            } else {
                FUZZ_CHECK(shown == 0);
            }
            if (Undisturbed(fired, registryFault, allocationFault) && spoolerNormal) {
                FUZZ_CHECK(ok == (listed && !rows.empty()));
                if (ok) {
                    std::vector<std::string> expected = expectedPrinters;
                    expected.insert(expected.end(), managerNames.begin(), managerNames.end());
                    FUZZ_CHECK(names == expected);
                }
            }
            if (!spoolerNormal && spooler % 8 != 7) FUZZ_CHECK(!ok && shown == 1);
        } else if (operation == 1) {
            int added = GatherManagerPorts(&list);
            FUZZ_CHECK(added == list.count);
            std::vector<std::string> names = CheckBlock(list);
            if (Undisturbed(fired, registryFault, allocationFault)) {
                FUZZ_CHECK(names == managerNames);
                // Exactly full: one entry and one name with its NUL for each port.
                size_t bytes = 0;
                for (const std::string& n : names) bytes += sizeof(PORT_INFO_2A) + n.size() + 1;
                if (added) FUZZ_CHECK(HeapSize(GetProcessHeap(), 0, list.ports) == bytes);
            }
        } else {
            BOOL taken = 77;
            SetLastError(4321);
            BOOL ok = PortNameExists(portName.c_str(), &taken);
            if (!ok) FUZZ_CHECK(taken == 77);
            else FUZZ_CHECK(taken == TRUE || taken == FALSE);
            if (portName.empty()) FUZZ_CHECK(!ok);
            if (Undisturbed(fired, registryFault, allocationFault) && spoolerNormal && !portName.empty()) {
                FUZZ_CHECK(ok == listed);
                std::vector<std::string> all;
                for (const Row& r : rows) all.push_back(r.name);
                // This monitor's port keys count too, also those the spooler does not list.
                const std::vector<std::string> keys = host::RegistrySubkeys(fuzz::PortsKey());
                if (ok)
                    FUZZ_CHECK(taken == (HoldsName(all, portName) || HoldsName(keys, portName) ||
                                         HoldsName(managerNames, portName)));
            }
        }
    }
    FUZZ_CHECK(host::LiveHeapBlocks() == 0 && host::LiveGlobalBlocks() == 0);
    FUZZ_CHECK(host::OpenRegistryKeys() == 0);
    FUZZ_CHECK(host::LoadedModuleCount() == 0);
    return 0;
}
