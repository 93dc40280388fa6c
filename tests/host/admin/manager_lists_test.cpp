// The job manager's port lists: the category scans, their sizes and the list block they fill.
#include "host_fixture.h"

#include "admin/catalogue.h"
#include "platform/host_registry_events.h"

#include <string>
#include <vector>

namespace {

const std::string kManager = MANAGER_KEY;

class ManagerListsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
    }
    void TearDown() override {
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
    // A port subkey below a category; with an address value when asked.
    static void AddPort(const char* suffix, const std::string& name, bool address = true) {
        std::string key = kManager + suffix + "\\" + name;
        host::RegistryCreateKey(key);
        if (address) host::RegistrySetString(key, "Tcp/Ip address", "10.0.0.1");
    }
    static std::vector<std::string> Scan(DWORD category) {
        std::vector<std::string> names;
        ManagerScanDATA scan;
        if (!OpenManagerList(&scan, category)) return names;
        char name[MANAGER_NAME_SIZE];
        DWORD length = sizeof name;
        while (NextManagerPort(&scan, name, &length)) {
            EXPECT_EQ(length, strlen(name));
            names.push_back(name);
            length = sizeof name;
        }
        CloseManagerList(&scan);
        return names;
    }
    static std::vector<std::string> Names(const EnumPortDATA& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.count; ++i) names.push_back(list.ports[i].pPortName);
        return names;
    }
};

TEST_F(ManagerListsTest, CategoryTable) {
    const char* suffixes[] = {"\\TcpIp RAW Port", "\\LPR Port", "\\Device Ports", "\\UserPorts", "\\Extend Ports"};
    for (int i = 0; i < MANAGER_CATEGORY_COUNT; ++i) {
        EXPECT_STREQ(managerCategories[i].suffix, suffixes[i]);
        EXPECT_EQ(managerCategories[i].needsAddress, i < 2 ? TRUE : FALSE);
    }
    ManagerScanDATA scan;
    EXPECT_FALSE(OpenManagerList(&scan, 5));
    EXPECT_FALSE(OpenManagerList(&scan, 0xFFFFFFFFu));
    EXPECT_FALSE(host::RegistryKeyExists(kManager)) << "a refused category creates nothing";
}

TEST_F(ManagerListsTest, AnAddressCategoryStopsAtThePortWithoutAnAddress) {
    for (const char* suffix : {"\\TcpIp RAW Port", "\\UserPorts"}) {
        AddPort(suffix, "RAW1");
        AddPort(suffix, "RAW2", false);
        AddPort(suffix, "RAW3");
    }
    EXPECT_EQ(Scan(0), std::vector<std::string>{"RAW1"});
    EXPECT_EQ(Scan(3), (std::vector<std::string>{"RAW1", "RAW2", "RAW3"}));

    // The cursor moves on at every enumeration, the failing ones included.
    ManagerScanDATA scan;
    ASSERT_TRUE(OpenManagerList(&scan, 0));
    EXPECT_EQ(scan.nextIndex, 0u);
    EXPECT_EQ(scan.category, 0u);
    char name[MANAGER_NAME_SIZE];
    DWORD length = sizeof name;
    EXPECT_TRUE(NextManagerPort(&scan, name, &length));
    length = sizeof name;
    EXPECT_FALSE(NextManagerPort(&scan, name, &length));
    EXPECT_EQ(scan.nextIndex, 2u);
    EXPECT_EQ(MeasureManagerList(&scan), 20 + 5) << "the scan goes on from RAW3 when asked";
    EXPECT_EQ(scan.nextIndex, 4u);
    CloseManagerList(&scan);
}

TEST_F(ManagerListsTest, MissingCategoryKeysAreCreatedAndAddNothing) {
    AddPort("\\Device Ports", "DEV1");
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 1);
    for (const ManagerCategoryDATA& c : managerCategories)
        EXPECT_TRUE(host::RegistryKeyExists(kManager + c.suffix)) << c.suffix;
    EXPECT_TRUE(host::RegistrySubkeys(kManager + "\\LPR Port").empty());
    EXPECT_EQ(Names(list), std::vector<std::string>{"DEV1"});

    // A key that can be neither opened nor created adds nothing; the others are read.
    ReleasePortList(&list);
    host::FailRegistryCall("RegCreateKeyExA", 3);  // "\Device Ports" in the measuring pass
    EXPECT_EQ(MeasureManagerPorts(), 0);
}

TEST_F(ManagerListsTest, BlockIsExactlyFullWithNamesPackedFromItsEnd) {
    AddPort("\\Extend Ports", "EXT1");
    AddPort("\\TcpIp RAW Port", "RAW1");
    AddPort("\\LPR Port", "queue@host");
    AddPort("\\UserPorts", "U");
    const int expected = 4 * 20 + 5 + 5 + 11 + 2;
    EXPECT_EQ(MeasureManagerPorts(), expected);

    EnumPortDATA list;
    ASSERT_EQ(GatherManagerPorts(&list), 4);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"RAW1", "queue@host", "U", "EXT1"}));
    const char* block = (const char*)list.ports;
    EXPECT_EQ(list.ports[0].pPortName, block + expected - 5);
    EXPECT_EQ(list.ports[1].pPortName, block + expected - 5 - 11);
    EXPECT_EQ(list.ports[2].pPortName, block + expected - 5 - 11 - 2);
    EXPECT_EQ(list.ports[3].pPortName, block + 4 * 20) << "the last name meets the last entry";
}

TEST_F(ManagerListsTest, NothingToGatherOrNoMemoryLeavesTheListEmpty) {
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 0);
    EXPECT_EQ(list.ports, nullptr);

    AddPort("\\UserPorts", "U1");
    host::FailAllocation(1);
    EXPECT_EQ(GatherManagerPorts(&list), 0);
    EXPECT_EQ(list.ports, nullptr);
    EXPECT_EQ(list.count, 0);
}

// Between the measuring and the filling pass the job manager adds ports or renames them: the
// filling pass stays inside the measured block (an overrun would show under AddressSanitizer)
// and stops at the first port that no longer fits.
TEST_F(ManagerListsTest, RegistryChangingBetweenThePassesNeverOverrunsTheBlock) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    } cases[] = {
        // 71 bytes measured for RAW1, U1 and E1.
        {"a port added", [] { AddPort("\\TcpIp RAW Port", "RAW0"); }, {"RAW1", "RAW0"}},
        {"a long name", [] { host::RegistryCreateKey(kManager + "\\Device Ports\\" + std::string(200, 'd')); },
         {"RAW1"}},
        {"many ports", [] { for (int i = 0; i < 50; ++i) AddPort("\\LPR Port", "LPR" + std::to_string(i)); },
         {"RAW1", "LPR0"}},
        {"a port removed",
         [] {
             HKEY k;
             RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kManager + "\\UserPorts").c_str(), 0, KEY_ALL_ACCESS, &k);
             RegDeleteKeyA(k, "U1");
             RegCloseKey(k);
         },
         {"RAW1", "E1"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        HostTest::SetUp();
        InitMonitor();
        AddPort("\\TcpIp RAW Port", "RAW1");
        AddPort("\\UserPorts", "U1");
        AddPort("\\Extend Ports", "E1");
        // The sixth category opening is the filling pass's first.
        host::AtRegistryCall("RegCreateKeyExA", 6, c.change);
        EnumPortDATA list;
        int added = GatherManagerPorts(&list);
        EXPECT_EQ(added, (int)c.expected.size());
        EXPECT_EQ(Names(list), c.expected);
    }
}

}  // namespace
