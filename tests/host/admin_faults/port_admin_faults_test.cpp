// AddPort and ConfigurePort under faults: the n-th allocation, and separately the n-th registry
// call, fails, for every n that a clean run reaches. Each run must end with the entry's honest
// result (TRUE only with the port and its whole list stored), leave the registry either as it
// was or holding the complete new list, release everything it took, and leave the module
// working: the same call right after succeeds.
#include "host_fixture.h"
#include "core/registry_layout.h"
#include "language_modules.h"

#include "admin/catalogue.h"
#include "dialog/check_list.h"
#include "dialog/port_dialog.h"
#include "tests/host/win32/host_registry_events.h"
#include "tests/host/win32/host_spooler.h"
#include "tests/host/win32/host_ui.h"
#include "tests/host/win32/host_user_script.h"
#include "resources/resource_ids.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kRegistryFunctions[] = {
    "RegOpenKeyExA",    "RegCreateKeyExA",  "RegCreateKeyA",  "RegCloseKey",   "RegEnumKeyA",    "RegEnumKeyExA",
    "RegQueryValueExA", "RegQueryInfoKeyA", "RegSetValueExA", "RegDeleteKeyA",
};

// What a run holds that it must give back.
struct Held {
    size_t heap, global, keys, gdi, windows;
    int modules;
};

// The registry below the monitor's key and the job manager's key: every key (lower case path)
// with its default value and its "Tcp/Ip address", as text.
typedef std::map<std::string, std::string> Tree;

class PortAdminFaultsTest : public HostTest {
protected:
    enum class Fault { Allocation, RegistryCall };

    // One entry under test: how to call it, and the key its list goes to (empty: the name that
    // the dialog shows, which AddPort proposes).
    struct Entry {
        const char* name;
        std::function<BOOL(MONITOR&)> call;
        std::string port;
    };

    static std::vector<Entry> Entries() {
        return {
            {"AddPort", [](MONITOR& t) { return t.pfnAddPort(NULL, NULL, NULL); }, ""},
            {"ConfigurePort", [](MONITOR& t) { return t.pfnConfigurePort(NULL, NULL, const_cast<LPSTR>("VOLAX1")); },
             "VOLAX1"},
        };
    }

    // The machine: two printer ports, this monitor's port VOLAX1 with a list, and job manager
    // ports in three categories, one of them named VOLAX2. The catalogue is LPT1:, COM1:, RAW1,
    // VOLAX2, Office; AddPort proposes VOLAX3.
    void Prepare() {
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
        host::InstallModule("C:\\Velmora\\VOLAX.ENU", resources);
        host::AddPrinterPort("LPT1:");
        host::AddPrinterPort("COM1:");
        host::LoadPortMonitor(MONITOR_NAME, table.pfnEnumPorts);
        for (const ManagerCategoryDATA& c : managerCategories) host::RegistryCreateKey(std::string(MANAGER_KEY) + c.suffix);
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_RAW "\\RAW1");
        host::RegistrySetString(std::string(MANAGER_KEY) + "\\" CATEGORY_RAW "\\RAW1", DEST_VALUE_ADDRESS, "10.0.0.7");
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_DEVICE "\\VOLAX2");
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\Office");
        host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, {'C', 'O', 'M', '1', ':', 0, 0});
    }

    // The user ticks the first and the last entry and presses OK; if the dialog is still open
    // after that (the choice could not be taken), the user cancels. Just before OK the test
    // notes the name field and the ticked candidates, which is what OK is to store.
    void Script() {
        opened = false;
        shownName.clear();
        tickedList.clear();
        host::user::Then([this](HWND) { opened = true; });
        host::user::Click(IDC_PORT_LIST, 5, 0 * 16 + 8);
        host::user::Click(IDC_PORT_LIST, 5, 4 * 16 + 8);
        host::user::Then([this](HWND dialog) {
            char text[128] = "";
            GetDlgItemTextA(dialog, IDC_PORT_NAME, text, sizeof text);
            shownName = text;
            tickedList.clear();
            for (int i = 0; i < GetPortDialogState(dialog)->config->portCount; ++i) {
                GCheckListITEM* item = GetCheckListItem(GetPortDialogState(dialog)->list, i);
                if (item && item->state == CHECK_CHECKED && GetPortDialogState(dialog)->config->ports[i].pPortName) {
                    tickedList += GetPortDialogState(dialog)->config->ports[i].pPortName;
                    tickedList += '\0';
                }
            }
            tickedList += '\0';
        });
        host::user::Ok();
        host::user::Cancel();
    }

    static std::string PortsKey() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }
    static std::string PortKey(const std::string& name) { return PortsKey() + "\\" + name; }
    static std::string Lower(std::string s) {
        for (char& c : s) c = (char)tolower((unsigned char)c);
        return s;
    }
    static std::string ValueText(const std::string& path, const std::string& name) {
        DWORD type = 0;
        std::vector<unsigned char> data;
        if (!host::RegistryGetValue(path, name, &type, &data)) return "-";
        return std::to_string(type) + ":" + std::string(data.begin(), data.end());
    }
    static void Walk(const std::string& path, Tree* tree) {
        (*tree)[Lower(path)] = ValueText(path, "") + "|" + ValueText(path, DEST_VALUE_ADDRESS);
        for (const std::string& child : host::RegistrySubkeys(path)) Walk(path + "\\" + child, tree);
    }
    static Tree Registry() {
        Tree tree;
        Walk(kRoot, &tree);
        Walk(MANAGER_KEY, &tree);
        return tree;
    }
    // The registry as it was, with the port's list replaced by (or its key created with) the
    // list noted at OK.
    Tree WithList(Tree tree, const std::string& port) const {
        tree[Lower(PortKey(port))] = std::to_string(REG_MULTI_SZ) + ":" + tickedList + "|-";
        return tree;
    }

    // The keys that differ between two trees, for failure messages.
    static std::string Difference(const Tree& a, const Tree& b) {
        std::string out;
        for (const auto& e : a)
            if (!b.count(e.first) || b.at(e.first) != e.second) out += "\n  was: " + e.first + " = " + e.second;
        for (const auto& e : b)
            if (!a.count(e.first) || a.at(e.first) != e.second)
                out += "\n  now: " + e.first + " = " + (a.count(e.first) ? "" : "(new) ") + e.second;
        return out;
    }

    static Held Counts() {
        return Held{host::LiveHeapBlocks(), host::LiveGlobalBlocks(), host::OpenRegistryKeys(),
                    host::LiveGdiObjects(),  host::WindowCount(),     host::LoadedModuleCount()};
    }
    // Everything back where it was; `leakedKeys` keys may stay open (a failed RegCloseKey
    // keeps its key, whatever the caller does).
    static void ExpectReleased(const Held& before, size_t leakedKeys = 0) {
        Held now = Counts();
        EXPECT_EQ(now.heap, before.heap) << "heap blocks";
        EXPECT_EQ(now.global, before.global) << "global blocks";
        EXPECT_EQ(now.keys, before.keys + leakedKeys) << "open registry keys";
        EXPECT_EQ(now.gdi, before.gdi) << "GDI objects";
        EXPECT_EQ(now.windows, before.windows) << "windows";
        EXPECT_EQ(now.modules, before.modules) << "loaded modules";
        EXPECT_EQ(ResourceModule(), moduleState.ownInstance);
    }

    // One call of the entry, checked: the result matches what is stored, and nothing is kept.
    // `leakedKeys` as for ExpectReleased.
    BOOL CheckedCall(const Entry& entry, size_t leakedKeys = 0) {
        Tree before = Registry();
        Held held = Counts();
        BOOL result = entry.call(table);
        ExpectReleased(held, leakedKeys);
        Tree after = Registry();
        if (result) {
            EXPECT_TRUE(opened) << "TRUE without a dialog";
            std::string port = entry.port.empty() ? shownName : entry.port;
            Tree expected = WithList(before, port);
            EXPECT_TRUE(after == expected) << "TRUE, so " << port << " holds the list noted at OK"
                                           << Difference(expected, after);
        } else {
            EXPECT_TRUE(after == before) << "FALSE, so the registry is as it was" << Difference(before, after);
        }
        host::user::ForgetSteps();
        return result;
    }

    // A clean run: how many allocations and registry calls it makes, and which function each
    // registry call is.
    void CountCleanRun(const Entry& entry, unsigned* allocations, std::vector<std::string>* registryCalls) {
        Prepare();
        registryCalls->clear();
        std::vector<std::string>* trace = registryCalls;
        std::function<void(const char*)> arm = [&arm, trace](const char* function) {
            host::AtRegistryCall(function, 1, [&arm, trace, function] {
                trace->push_back(function);
                arm(function);
            });
        };
        for (const char* function : kRegistryFunctions) arm(function);
        Script();
        host::CountAllocationsFrom();
        unsigned callsBefore = host::RegistryCallCount();
        ASSERT_TRUE(CheckedCall(entry));
        *allocations = host::AllocationCount();
        ASSERT_EQ(registryCalls->size(), host::RegistryCallCount() - callsBefore)
            << "every registry function the run calls is traced";
        host::Reset();  // drops the tracing actions
    }

    void RunFaults(Fault fault) {
        for (const Entry& entry : Entries()) {
            SCOPED_TRACE(entry.name);
            unsigned allocations = 0;
            std::vector<std::string> calls;
            CountCleanRun(entry, &allocations, &calls);
            unsigned reached = fault == Fault::Allocation ? allocations : (unsigned)calls.size();
            ASSERT_GT(reached, 10u);
            unsigned failedRuns = 0;
            for (unsigned n = 1; n <= reached; ++n) {
                std::string what = fault == Fault::Allocation ? "allocation " + std::to_string(n)
                                                              : "registry call " + std::to_string(n) + ", " + calls[n - 1];
                SCOPED_TRACE(what);
                Prepare();
                Script();
                size_t leakedKeys = 0;
                if (fault == Fault::Allocation) {
                    host::FailAllocation(n);
                } else {
                    host::FailRegistryCall("", n);
                    if (calls[n - 1] == "RegCloseKey") leakedKeys = 1;
                }
                if (!CheckedCall(entry, leakedKeys)) ++failedRuns;
                host::FailAllocation(0);
                host::FailRegistryCall("", 0);
                // The module works on: the same call, without a fault, stores the user's choice.
                Script();
                EXPECT_TRUE(CheckedCall(entry)) << "the call right after the fault";
                if (HasFailure()) return;  // the first failing n tells the story
            }
            EXPECT_GT(failedRuns, 0u) << "some faults must make the call fail";
        }
    }

    host::Resources resources = LanguageResources("ENU");
    bool opened = false;
    std::string shownName;
    std::string tickedList;
};

TEST_F(PortAdminFaultsTest, CleanRunsStoreTheTickedList) {
    struct Expected {
        const char* port;
        std::string list;
    } expected[] = {
        {"VOLAX3", std::string("LPT1:\0Office\0\0", 14)},
        {"VOLAX1", std::string("LPT1:\0COM1:\0Office\0\0", 20)},
    };
    std::vector<Entry> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        Prepare();
        Script();
        ASSERT_TRUE(CheckedCall(entries[i]));
        EXPECT_EQ(entries[i].port.empty() ? shownName : entries[i].port, expected[i].port);
        EXPECT_EQ(tickedList, expected[i].list);
    }
}

TEST_F(PortAdminFaultsTest, EveryAllocationFailingInTurn) {
    RunFaults(Fault::Allocation);
}

TEST_F(PortAdminFaultsTest, EveryRegistryCallFailingInTurn) {
    RunFaults(Fault::RegistryCall);
}

}  // namespace
