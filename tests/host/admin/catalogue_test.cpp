// The catalogue of candidate destinations: printer ports through the filter, then the job
// manager's ports, in one block; the notice when no printer port can be listed.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "admin/port_names.h"
#include "fake_port_monitor.h"
#include "tests/host/win32/host_registry_events.h"
#include "tests/host/win32/host_spooler.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <string>
#include <vector>

namespace {

const std::string kManager = MANAGER_KEY;

class CatalogueTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        // The run of the port dialog has its resource module loaded.
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
        host::Resources r;
        host::AddString(r, IDS_MESSAGE_CAPTION, "Fanweave Port");
        host::AddString(r, IDS_NO_DESTINATIONS, "No destination ports were found.");
        host::InstallModule("C:\\Velmora\\VOLAX.ENU", r);
        LoadResourceModule();
        ASSERT_NE(ResourceModule(), ownInstance);
    }
    void TearDown() override {
        FreeResourceModule();
        fake_monitor::Ports().clear();
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
    static void AddManagerPort(const char* suffix, const std::string& name, bool address = true) {
        std::string key = kManager + suffix + "\\" + name;
        host::RegistryCreateKey(key);
        if (address) host::RegistrySetString(key, DEST_VALUE_ADDRESS, "10.0.0.1");
    }
    static std::vector<std::string> Names(const EnumPortDATA& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.count; ++i) names.push_back(list.ports[i].pPortName);
        return names;
    }
};

TEST_F(CatalogueTest, PrinterPortsFirstThenTheJobManagersInOneBlock) {
    host::AddPrinterPort("LPT1:");
    host::AddPrinterPort("COM1:");
    AddManagerPort("\\" CATEGORY_RAW, "RAW1");

    EnumPortDATA list;
    ASSERT_TRUE(GatherDestinations(&list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1:", "COM1:", "RAW1"}));
    // The spooler's block was 2 * (20 + 6 + 11 + 11) = 96 bytes; the job manager adds 25.
    const int size = 96 + 25;
    const char* block = (const char*)list.ports;
    const char tail[] = "RAW1\0COM1:\0LPT1:";  // and its NUL: the block's last 17 bytes
    EXPECT_EQ(std::string(block + size - sizeof tail, sizeof tail), std::string(tail, sizeof tail));
    EXPECT_EQ(list.ports[0].pPortName, block + size - 6);
    EXPECT_EQ(list.ports[1].pPortName, block + size - 12);
    EXPECT_EQ(list.ports[2].pPortName, block + size - 17);
    EXPECT_EQ(host::MessageBoxes().size(), 0u);

    // The printer ports' block is gone; the catalogue is one block, freed at once.
    EXPECT_EQ(host::LiveHeapBlocks(), 1u);
    ReleasePortList(&list);
    EXPECT_EQ(list.ports, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(CatalogueTest, FilterDropsWhatCannotBeADestination) {
    host::AddPrinterPort("LPT1:");
    host::AddPrinterPort("IP_10.0.0.9", std::string("TCPMON.DLL"), std::string("TCP/IP port"));
    host::AddPrinterPort("file:");
    host::AddPrinterPort("PX1", std::string("velmora prexa port"), std::string("Prexa"));
    host::AddPrinterPort("NODESC", std::string("Local Port"), std::nullopt);
    host::AddPrinterPort("NOMON", std::nullopt, std::string("Local Port"));
    host::AddPrinterPort("COM1:");
    fake_monitor::Ports() = {"VOLAX1", "VOLAX2"};
    host::LoadPortMonitor(fake_monitor::kMonitorName, fake_monitor::EnumPorts);
    host::AddPrinterPort("NUL:", std::string("Other Monitor"), std::string(""));  // an empty text is a text

    EnumPortDATA list;
    ASSERT_TRUE(GatherDestinations(&list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1:", "COM1:", "NUL:"}));
}

TEST_F(CatalogueTest, FilterMovesLaterEntriesDownInPlace) {
    // Five entries, of which the second and third are dropped in a row.
    const char* names[] = {"A", "FILE:", "B", "C", "D"};
    const char* monitors[] = {"Local Port", "Local Port", "tcpmon.dll", "Local Port", "Local Port"};
    PORT_INFO_2A entries[5];
    for (int i = 0; i < 5; ++i)
        entries[i] = PORT_INFO_2A{(LPSTR)names[i], (LPSTR)monitors[i], (LPSTR)"d", (DWORD)i, 0};
    EnumPortDATA list;
    list.ports = entries;
    list.count = 5;
    FilterPrinterPorts(&list);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(entries[0].pPortName, "A");
    EXPECT_STREQ(entries[1].pPortName, "C");
    EXPECT_EQ(entries[1].fPortType, 3u) << "whole entries move, as the spooler filled them";
    EXPECT_STREQ(entries[2].pPortName, "D");
    list.ports = NULL;  // not a heap block
    list.count = 0;
}

TEST_F(CatalogueTest, JobManagerCategoriesJoinInOrder) {
    host::AddPrinterPort("LPT1:");
    for (const char* suffix : {"\\" CATEGORY_USER, "\\" CATEGORY_RAW}) {
        AddManagerPort(suffix, "P1");
        AddManagerPort(suffix, "P2", false);
        AddManagerPort(suffix, "P3");
    }
    AddManagerPort("\\" CATEGORY_EXTEND, "LPT1:");  // the same name as a printer port stays twice
    ASSERT_FALSE(host::RegistryKeyExists(kManager + "\\" CATEGORY_LPR));

    EnumPortDATA list;
    ASSERT_TRUE(GatherDestinations(&list));
    // P2 lacks the address that its RAW category needs: it is passed over, P3 after it is not.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1:", "P1", "P3", "P1", "P2", "P3", "LPT1:"}));
    EXPECT_FALSE(host::RegistryKeyExists(kManager + "\\" CATEGORY_LPR)) << "reading creates no category key";
}

TEST_F(CatalogueTest, NoPrinterPortShowsTheNoticeOnceAndGivesFalse) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"the spooler fails", [] { host::SetSpoolerMode(host::SpoolerMode::Fails, 1722); }},
        {"the spooler lists nothing", [] { host::SetSpoolerMode(host::SpoolerMode::ListsNothing); }},
        {"the second call fails", [] { host::AddPrinterPort("LPT1:"); host::FailSpoolerCall(2, 1722); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        SetUp();
        AddManagerPort("\\" CATEGORY_USER, "U1");  // the job manager's ports do not help
        c.arrange();
        unsigned registryCalls = host::RegistryCallCount();
        EnumPortDATA list;
        EXPECT_FALSE(GatherDestinations(&list));
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.ports, nullptr);
        ASSERT_EQ(host::MessageBoxes().size(), 1u);
        const host::MessageBoxCall& box = host::MessageBoxes()[0];
        EXPECT_EQ(box.owner, (HWND)NULL);
        EXPECT_EQ(box.text, "No destination ports were found.");
        EXPECT_EQ(box.caption, "Fanweave Port");
        EXPECT_EQ(box.style, (UINT)MB_ICONINFORMATION);
        EXPECT_EQ(host::RegistryCallCount(), registryCalls) << "the job manager's lists are not read";
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
        FreeResourceModule();
    }
}

TEST_F(CatalogueTest, AllFilteredAndNoJobManagerPortsIsAnEmptyCatalogue) {
    host::AddPrinterPort("FILE:");
    EnumPortDATA list;
    EXPECT_TRUE(GatherDestinations(&list));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.ports, nullptr);
    EXPECT_TRUE(host::MessageBoxes().empty());
}

TEST_F(CatalogueTest, NoMemoryGivesFalseWithoutTheNotice) {
    host::AddPrinterPort("LPT1:");
    AddManagerPort("\\" CATEGORY_USER, "U1");
    for (unsigned n : {1u, 2u}) {  // the spooler's block, then the merged block
        SCOPED_TRACE(n);
        EnumPortDATA list;
        host::FailAllocation(n);
        SetLastError(0);
        EXPECT_FALSE(GatherDestinations(&list));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(list.ports, nullptr);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
    EXPECT_TRUE(host::MessageBoxes().empty());
}

// The job manager's ports are scanned once: the block is sized from the names that scan kept,
// so ports added meanwhile cannot overrun it, and the catalogue lists what the scan saw.
TEST_F(CatalogueTest, OneScanOfTheJobManagersPorts) {
    host::AddPrinterPort("LPT1:");
    AddManagerPort("\\" CATEGORY_RAW, "RAW1");
    host::AtRegistryCall("RegCreateKeyExA", 2, [] {  // as "\LPR Port" is opened
        for (int i = 0; i < 40; ++i) AddManagerPort("\\" CATEGORY_RAW, "RAW0" + std::to_string(i));
    });
    bool seventhOpening = false;
    host::AtRegistryCall("RegCreateKeyExA", MANAGER_CATEGORY_COUNT + 1, [&] { seventhOpening = true; });
    EnumPortDATA list;
    ASSERT_TRUE(GatherDestinations(&list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1:", "RAW1"}));
    EXPECT_FALSE(seventhOpening) << "each of the six category keys is opened once";
}

// What the port dialog reads (the catalogue, a port's stored list, the free-name search, the
// name check) needs no right to write: a program without administrator rights, where every
// write and every open for more than reading is refused, sees what an administrator sees, and
// nothing is created.
TEST_F(CatalogueTest, ReadingNeedsNoRightToWrite) {
    host::AddPrinterPort("LPT1:");
    AddManagerPort("\\" CATEGORY_RAW, "RAW1");
    AddManagerPort("\\" CATEGORY_USER, "Office");
    const std::string port = std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1";
    host::RegistrySetValue(port, "", REG_MULTI_SZ, {'O', 'f', 'f', 'i', 'c', 'e', 0, 0});

    struct Seen {
        std::vector<std::string> catalogue;
        std::vector<int> selection;
        std::string proposed;
        BOOL officeTaken = FALSE, volax9Taken = TRUE;
        bool operator==(const Seen& o) const {
            return catalogue == o.catalogue && selection == o.selection && proposed == o.proposed &&
                   officeTaken == o.officeTaken && volax9Taken == o.volax9Taken;
        }
    };
    auto look = [&] {
        Seen seen;
        EnumPortDATA list;
        EXPECT_TRUE(GatherDestinations(&list));
        seen.catalogue = Names(list);
        int count = 0;
        int* selected = NULL;
        EXPECT_TRUE(ReadDestinationList("VOLAX1", list.count, list.ports, &count, &selected));
        seen.selection.assign(selected, selected + count);
        HeapFree(GetProcessHeap(), 0, selected);
        char name[PORT_NAME_SIZE];
        EXPECT_TRUE(ProposePortName(name));
        seen.proposed = name;
        EXPECT_TRUE(PortNameExists("Office", &seen.officeTaken));
        EXPECT_TRUE(PortNameExists("VOLAX9", &seen.volax9Taken));
        return seen;
    };
    const Seen administrator = look();
    EXPECT_EQ(administrator.catalogue, (std::vector<std::string>{"LPT1:", "RAW1", "Office"}));
    EXPECT_EQ(administrator.selection, std::vector<int>{2});
    EXPECT_EQ(administrator.proposed, "VOLAX2");
    EXPECT_TRUE(administrator.officeTaken);
    EXPECT_FALSE(administrator.volax9Taken);

    host::DenyRegistryWrites(true);
    unsigned keys = (unsigned)host::RegistrySubkeys(kManager).size();
    EXPECT_TRUE(look() == administrator);
    EXPECT_EQ(host::RegistrySubkeys(kManager).size(), keys) << "no category key is created";
    EXPECT_FALSE(host::RegistryKeyExists(kManager + "\\" CATEGORY_LPR));
    host::DenyRegistryWrites(false);
}

}  // namespace
