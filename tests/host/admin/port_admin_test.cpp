// AddPort, ConfigurePort and DeletePort through the MONITOR table, with the real English
// language module, the host spooler, and a scripted user in the port dialog.
#include "host_fixture.h"
#include "core/registry_layout.h"
#include "language_modules.h"

#include "admin/catalogue.h"
#include "dialog/check_list.h"
#include "tests/host/win32/host_spooler.h"
#include "tests/host/win32/host_ui.h"
#include "resources/resource_ids.h"

#include <string>
#include <vector>

namespace {

class PortAdminTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
        InstallLanguageModule("C:\\Velmora\\VOLAX.ENU", "ENU");
        // The spooler lists the machine's printer ports and, as it does for every loaded
        // monitor, this monitor's own ports.
        host::AddPrinterPort("LPT1:");
        host::AddPrinterPort("COM1:");
        host::LoadPortMonitor(MONITOR_NAME, table.pfnEnumPorts);
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\Office");
        host::RegistryCreateKey(PortsKey());
        baseline = Counts();
    }
    void TearDown() override {
        EXPECT_EQ(Counts(), baseline) << "every holder released";
        EXPECT_EQ(ResourceModule(), ownInstance);
    }

    struct Held {
        size_t heap, global, keys;
        int modules;
        bool operator==(const Held& o) const {
            return heap == o.heap && global == o.global && keys == o.keys && modules == o.modules;
        }
    };
    static Held Counts() {
        return Held{host::LiveHeapBlocks(), host::LiveGlobalBlocks(), host::OpenRegistryKeys(), host::LoadedModuleCount()};
    }
    static std::string PortsKey() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }
    static std::string PortKey(const std::string& name) { return PortsKey() + "\\" + name; }
    // The stored list of a port, as bytes; "<none>" when the key or the value is missing.
    static std::string StoredList(const std::string& port) {
        DWORD type = 0;
        std::vector<unsigned char> data;
        if (!host::RegistryGetValue(PortKey(port), "", &type, &data)) return "<none>";
        EXPECT_EQ(type, (DWORD)REG_MULTI_SZ);
        return std::string(data.begin(), data.end());
    }
    // The catalogue the dialog shows here: LPT1:, COM1:, Office. A click in the box column of
    // entry i ticks it.
    static void Tick(int i) { host::user::Click(IDC_PORT_LIST, 5, i * 16 + 8); }
    static std::string EditText(HWND dialog) {
        char text[128];
        GetDlgItemTextA(dialog, IDC_PORT_NAME, text, sizeof text);
        return text;
    }

    BOOL Add() { return table.pfnAddPort(NULL, NULL, NULL); }
    BOOL Configure(const char* port) { return table.pfnConfigurePort(NULL, NULL, const_cast<LPSTR>(port)); }

    Held baseline;
};

TEST_F(PortAdminTest, AddProposesTheLowestFreeNameAndStoresTheTicks) {
    host::RegistryCreateKey(PortKey("VOLAX1"));
    host::RegistryCreateKey(PortKey("VOLAX3"));
    std::string proposed;
    BOOL enabled = FALSE;
    host::user::Then([&](HWND dialog) {
        proposed = EditText(dialog);
        enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_NAME));
        char caption[64];
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STRNE(caption, "") << "the title comes from string 404";
    });
    Tick(0);
    Tick(2);
    host::user::Ok();
    SetLastError(4321);
    EXPECT_TRUE(Add());
    EXPECT_EQ(proposed, "VOLAX2");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(StoredList("VOLAX2"), std::string("LPT1:\0Office\0\0", 14));
    EXPECT_EQ(host::user::StepsLeft(), 0u);
}

TEST_F(PortAdminTest, NamesTakenInEitherListAreSkipped) {
    struct Case {
        const char* what;
        std::function<void()> take;
    } cases[] = {
        {"another monitor's printer port, lower case", [] { host::AddPrinterPort("volax1", "Other Monitor", "Other"); }},
        {"a job manager port", [] { host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_DEVICE "\\VOLAX1"); }},
        {"this monitor's own port", [] { host::RegistryCreateKey(PortKey("Volax1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        SetUp();
        c.take();
        std::string proposed;
        host::user::Then([&](HWND dialog) { proposed = EditText(dialog); });
        host::user::Cancel();
        EXPECT_FALSE(Add());
        EXPECT_EQ(proposed, "VOLAX2");
    }
}

TEST_F(PortAdminTest, AllNamesTakenGivesFalseWithoutDialog) {
    for (int n = 1; n <= 1023; ++n) host::RegistryCreateKey(PortKey("VOLAX" + std::to_string(n)));
    baseline = Counts();
    SetLastError(4321);
    EXPECT_FALSE(Add());  // a dialog would wait for a user who has no steps, and stop the test
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_ITEMS) << "no name is left";
    EXPECT_FALSE(host::RegistryKeyExists(PortKey("VOLAX1024")));
}

TEST_F(PortAdminTest, AddEndings) {
    struct Case {
        const char* what;
        std::function<void()> script;
        BOOL result;
        DWORD error;              // the last error after a FALSE result
        const char* createdPort;  // null: no key may be created
        std::string list;
    } cases[] = {
        {"another free name typed", [] { host::user::Type(IDC_PORT_NAME, "Accounts"); host::user::Ok(); }, TRUE, 0,
         "Accounts", std::string("\0", 1)},
        // Refused in the dialog, which stays open until the user gives up.
        {"the name emptied", [] { host::user::Type(IDC_PORT_NAME, ""); host::user::Ok(); host::user::Cancel(); }, FALSE,
         ERROR_CANCELLED, NULL, ""},
        {"cancelled after ticking", [] { Tick(1); host::user::Cancel(); }, FALSE, ERROR_CANCELLED, NULL, ""},
        {"OK with nothing ticked", [] { host::user::Ok(); }, TRUE, 0, "VOLAX1", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        SetUp();
        c.script();
        SetLastError(4321);
        EXPECT_EQ(Add(), c.result);
        EXPECT_EQ(GetLastError(), c.result ? 4321u : c.error);
        std::vector<std::string> ports = host::RegistrySubkeys(PortsKey());
        if (c.createdPort) {
            EXPECT_EQ(ports, std::vector<std::string>{c.createdPort});
            EXPECT_EQ(StoredList(c.createdPort), c.list);
        } else {
            EXPECT_TRUE(ports.empty());
        }
        EXPECT_EQ(host::user::StepsLeft(), 0u);
    }
}

// The dialog refuses it and stays open; the user gives up, and no key is made.
TEST_F(PortAdminTest, TypedNameWithABackslashIsRefused) {
    host::user::Type(IDC_PORT_NAME, "VOLAX1\\Evil");
    host::user::Ok();
    host::user::Cancel();
    EXPECT_FALSE(Add());
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANCELLED);
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_NE(host::MessageBoxes()[0].text.find("VOLAX1\\Evil"), std::string::npos);
    EXPECT_TRUE(host::RegistrySubkeys(PortsKey()).empty());
}

// Stored destinations the catalogue no longer offers (a RAW entry briefly without its address,
// a printer's port while it is reinstalled) are shown ticked and marked, after the catalogue,
// once each; OK keeps those still ticked and drops those the user unticked.
TEST_F(PortAdminTest, ConfigureShowsStoredDestinationsNoLongerOfferedAndKeepsThemUnlessUnticked) {
    struct Case {
        const char* situation;
        std::vector<int> untick;  // entries the user unticks
        std::string stored;       // the list after OK
    };
    const Case cases[] = {
        {"all kept", {}, std::string("COM1:\0Gone RAW\0LPT9:\0\0", 22)},
        {"one unticked", {3}, std::string("COM1:\0LPT9:\0\0", 13)},
        {"a found one unticked", {1}, std::string("Gone RAW\0LPT9:\0\0", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        host::Reset();
        SetUp();
        std::string list("Gone RAW\0COM1:\0LPT9:\0Gone RAW\0\0", 31);
        host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, std::vector<unsigned char>(list.begin(), list.end()));
        std::vector<std::string> labels;
        std::vector<int> states;
        host::user::Then([&](HWND dialog) {
            HWND box = GetDlgItem(dialog, IDC_PORT_LIST);
            int count = (int)SendMessageA(box, LB_GETCOUNT, 0, 0);
            for (int i = 0; i < count; ++i) {
                GCheckListITEM* item = GetCheckListItem(box, i);
                labels.push_back(item && item->text ? item->text : "");
                states.push_back(item ? item->state : -1);
            }
        });
        for (int i : c.untick) Tick(i);
        host::user::Ok();
        EXPECT_TRUE(Configure("VOLAX1"));
        EXPECT_EQ(labels, (std::vector<std::string>{"LPT1:", "COM1:", "Office", "Gone RAW (not found)", "LPT9: (not found)"}));
        EXPECT_EQ(states, (std::vector<int>{CHECK_UNCHECKED, CHECK_CHECKED, CHECK_UNCHECKED, CHECK_CHECKED, CHECK_CHECKED}));
        EXPECT_EQ(StoredList("VOLAX1"), c.stored);
    }
}

// A stored value that cannot be stored again as it stands: OK with nothing changed still
// stores, keeping what fits (the catalogue's names first, then the names it lacks, in stored
// order); the user is told before the dialog which names are left out and why, and a value that
// is no list at all is shown as such, with nothing of it ticked or listed.
TEST_F(PortAdminTest, ConfigureKeepsWhatFitsOfAStoredListAndSaysWhatIsLeftOut) {
    std::string many;  // 300 names of 200 characters, each with its NUL
    for (int i = 0; i < 300; ++i) {
        std::string name = "N" + std::to_string(1000 + i);
        many += name + std::string(200 - name.size(), 'x') + std::string(1, '\0');
    }
    std::string kept25 = many.substr(0, 25 * 201) + std::string(1, '\0');
    const std::string longOne(5115, 'L');  // fits alone, not beside COM1:
    struct Case {
        const char* situation;
        DWORD type;
        std::string value;
        size_t entries;      // in the check list: the catalogue's three and the stored names kept
        std::string stored;  // after OK with nothing changed
        std::vector<std::string> notice;  // what the box before the dialog says; empty: no box
    };
    const Case cases[] = {
        {"64 KiB without a NUL", REG_BINARY, std::string(65536, 'B'), 3, std::string("\0", 1),
         {"port VOLAX1 is damaged", "none of it is shown"}},
        {"a name longer than any destination's", REG_MULTI_SZ,
         std::string("COM1:\0", 6) + std::string(5119, 'Y') + std::string("\0\0", 2), 3, std::string("\0", 1),
         {"port VOLAX1 is damaged"}},
        {"300 names of 200 characters", REG_MULTI_SZ, many + std::string(1, '\0'), 3 + 25, kept25,
         // the first 256 are read; 25 of them fit
         {"275 stored destinations of port VOLAX1 are left out", "at most 5120 bytes", "Left out: N1025xx", "..."}},
        {"a long unknown name after a known one", REG_MULTI_SZ,
         longOne + std::string(1, '\0') + std::string("COM1:\0Gone RAW\0\0", 16), 3 + 1,
         std::string("COM1:\0Gone RAW\0\0", 16), {"1 stored destinations of port VOLAX1 are left out", "Left out: LLL"}},
        {"a list that fits", REG_MULTI_SZ, std::string("COM1:\0Gone RAW\0\0", 16), 3 + 1,
         std::string("COM1:\0Gone RAW\0\0", 16), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        host::Reset();
        SetUp();
        host::RegistrySetValue(PortKey("VOLAX1"), "", c.type, std::vector<unsigned char>(c.value.begin(), c.value.end()));
        size_t entries = 0;
        host::user::Then([&](HWND dialog) {
            entries = (size_t)SendMessageA(GetDlgItem(dialog, IDC_PORT_LIST), LB_GETCOUNT, 0, 0);
        });
        host::user::Ok();
        SetLastError(4321);
        EXPECT_TRUE(Configure("VOLAX1"));
        EXPECT_EQ(GetLastError(), 4321u);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(StoredList("VOLAX1"), c.stored);
        if (c.notice.empty()) {
            EXPECT_TRUE(host::MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(host::MessageBoxes().size(), 1u);
        const host::MessageBoxCall& box = host::MessageBoxes()[0];
        for (const std::string& words : c.notice) EXPECT_NE(box.text.find(words), std::string::npos) << box.text;
        EXPECT_LE(box.text.size(), 1024u);
        EXPECT_EQ(box.caption, "Velmora Fanweave Port");
    }
}

// More ticked than a port's list holds: OK is refused in the dialog, which keeps the ticks
// until the user unticks enough.
TEST_F(PortAdminTest, OkRefusesMoreTicksThanAListHolds) {
    std::string twenty;  // the list of the first 20 of 21 destinations of 250 characters
    for (int i = 0; i < 21; ++i) {
        std::string name = "D" + std::to_string(10 + i);
        name += std::string(250 - name.size(), 'd');
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\" + name);
        if (i < 20) twenty += name + std::string(1, '\0');
    }
    twenty += std::string(1, '\0');
    host::RegistryCreateKey(PortKey("VOLAX1"));
    // The catalogue: LPT1:, COM1:, Office, then the 21. Ticking them all needs 5272 bytes.
    auto setTicks = [](int from, int to, bool on) {
        return [=](HWND dialog) {
            HWND box = GetDlgItem(dialog, IDC_PORT_LIST);
            for (int i = from; i < to; ++i) {
                GCheckListITEM* item = GetCheckListItem(box, i);
                ASSERT_NE(item, nullptr);
                if (on) item->Check();
                else item->state = CHECK_UNCHECKED;
            }
        };
    };
    int ticked = -1;
    size_t boxes = 0;
    host::user::Then(setTicks(3, 24, true));
    host::user::Ok();
    host::user::Then([&](HWND dialog) {
        boxes = host::MessageBoxes().size();
        HWND box = GetDlgItem(dialog, IDC_PORT_LIST);
        ticked = 0;
        for (int i = 0; i < 24; ++i) ticked += GetCheckListItem(box, i)->state == CHECK_CHECKED ? 1 : 0;
    });
    host::user::Then(setTicks(23, 24, false));
    host::user::Ok();
    EXPECT_TRUE(Configure("VOLAX1"));
    EXPECT_EQ(host::user::StepsLeft(), 0u);
    EXPECT_EQ(boxes, 1u) << "the refused OK said why";
    EXPECT_EQ(ticked, 21) << "and kept the dialog with the ticks";
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_NE(host::MessageBoxes()[0].text.find("do not fit in a port's list"), std::string::npos);
    EXPECT_EQ(StoredList("VOLAX1"), twenty);
}

TEST_F(PortAdminTest, ConfigureShowsTheStoredListAndRewritesIt) {
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, {'C', 'O', 'M', '1', ':', 0, 0});
    std::string shown;
    BOOL enabled = TRUE;
    std::vector<int> ticked;
    host::user::Then([&](HWND dialog) {
        shown = EditText(dialog);
        enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_NAME));
    });
    Tick(1);  // COM1: off
    Tick(2);  // Office on
    Tick(0);  // LPT1: on
    host::user::Ok();
    EXPECT_TRUE(Configure("VOLAX1"));
    EXPECT_EQ(shown, "VOLAX1");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(StoredList("VOLAX1"), std::string("LPT1:\0Office\0\0", 14)) << "in catalogue order";
}

TEST_F(PortAdminTest, ConfigureWithoutListOrKey) {
    // A port whose key holds no list opens with nothing ticked; OK stores the empty list.
    host::RegistryCreateKey(PortKey("VOLAX1"));
    host::user::Ok();
    EXPECT_TRUE(Configure("VOLAX1"));
    EXPECT_EQ(StoredList("VOLAX1"), std::string("\0", 1));
    // A name without a key gets one on OK.
    Tick(1);
    host::user::Ok();
    EXPECT_TRUE(Configure("VOLAX9"));
    EXPECT_EQ(StoredList("VOLAX9"), std::string("COM1:\0\0", 7));
    // Cancel leaves the registry alone, and says so.
    Tick(0);
    host::user::Cancel();
    SetLastError(4321);
    EXPECT_FALSE(Configure("VOLAX9"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANCELLED);
    EXPECT_EQ(StoredList("VOLAX9"), std::string("COM1:\0\0", 7));
}

// A spooler that does not list this monitor's ports (every spooler but Windows 9x's): the port
// keys themselves keep their names from being proposed or typed again, in any letter case.
TEST_F(PortAdminTest, AnExistingPortKeyIsNeverTakenAsNew) {
    host::UnloadPortMonitor(MONITOR_NAME);
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, {'C', 'O', 'M', '1', ':', 0, 0});
    const std::string stored = StoredList("VOLAX1");
    std::string proposed;
    host::user::Then([&](HWND dialog) { proposed = EditText(dialog); });
    host::user::Type(IDC_PORT_NAME, "volax1");
    Tick(0);
    host::user::Ok();  // refused: the message box is answered, the dialog stays open
    host::user::Then([&](HWND) { EXPECT_EQ(host::MessageBoxes().size(), 1u) << "the typed name is taken"; });
    host::user::Type(IDC_PORT_NAME, "VOLAX7");
    host::user::Ok();
    EXPECT_TRUE(Add());
    EXPECT_EQ(proposed, "VOLAX2");
    EXPECT_EQ(StoredList("VOLAX1"), stored);
    EXPECT_EQ(StoredList("VOLAX7"), std::string("LPT1:\0\0", 7));
}

TEST_F(PortAdminTest, ConfigureRefusesNamesThatAreNotOnePortKey) {
    for (std::string name : {std::string(64, 'P'), std::string("VOLAX1\\Sub"), std::string("")}) {
        SetLastError(0);
        EXPECT_FALSE(Configure(name.c_str()));  // no dialog: no user steps are scripted
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
    }
    EXPECT_TRUE(host::RegistrySubkeys(PortsKey()).empty());
    // 63 characters are still a port name.
    std::string longest(63, 'P');
    host::user::Ok();
    EXPECT_TRUE(Configure(longest.c_str()));
    EXPECT_EQ(host::RegistrySubkeys(PortsKey()), std::vector<std::string>{longest});
}

TEST_F(PortAdminTest, NoPrinterPortGivesTheNoticeOnceAndNoDialog) {
    host::SetSpoolerMode(host::SpoolerMode::ListsNothing);
    host::UnloadPortMonitor(MONITOR_NAME);
    SetLastError(4321);
    EXPECT_FALSE(Add());
    EXPECT_FALSE(Configure("VOLAX1"));
    ASSERT_EQ(host::MessageBoxes().size(), 2u) << "one notice for each call";
    EXPECT_EQ(host::MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(host::MessageBoxes()[0].style, (UINT)MB_ICONINFORMATION);
    EXPECT_FALSE(host::MessageBoxes()[0].text.empty());
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_ITEMS) << "no destination to offer";
    EXPECT_TRUE(host::RegistrySubkeys(PortsKey()).empty());
}

TEST_F(PortAdminTest, WithoutALanguageModuleTheDialogCannotOpen) {
    host::UninstallModule("C:\\Velmora\\VOLAX.ENU");
    EXPECT_FALSE(Add());
    EXPECT_FALSE(Configure("VOLAX1"));
    EXPECT_TRUE(host::RegistrySubkeys(PortsKey()).empty());
}

TEST_F(PortAdminTest, ServerNamesAreRefusedAtOnce) {
    LPSTR server = const_cast<LPSTR>("\\\\print-server");
    SetLastError(4321);
    EXPECT_FALSE(table.pfnAddPort(server, NULL, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    SetLastError(4321);
    EXPECT_FALSE(table.pfnConfigurePort(server, NULL, const_cast<LPSTR>("VOLAX1")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    host::RegistryCreateKey(PortKey("VOLAX1"));
    baseline = Counts();
    SetLastError(4321);
    EXPECT_FALSE(table.pfnDeletePort(server, NULL, const_cast<LPSTR>("VOLAX1")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(host::RegistryKeyExists(PortKey("VOLAX1")));
    EXPECT_TRUE(host::ModuleCalls().empty());
}

TEST_F(PortAdminTest, AddedPortCanBeOpenedAndDeletedPortNot) {
    host::user::Ok();
    ASSERT_TRUE(Add());
    HANDLE port = NULL;
    ASSERT_TRUE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &port));
    EXPECT_TRUE(table.pfnClosePort(port));
    EXPECT_TRUE(table.pfnDeletePort(NULL, NULL, const_cast<LPSTR>("VOLAX1")));
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &port)) << "the cache was emptied";
    EXPECT_TRUE(table.pfnDeletePort(NULL, NULL, const_cast<LPSTR>("VOLAX1"))) << "a missing port is deleted all the same";
}

}  // namespace
