// The job manager's port lists: the category scans, their sizes and the list block they fill.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/manager_lists.h"
#include "tests/host/win32/host_registry_events.h"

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
        if (address) host::RegistrySetString(key, DEST_VALUE_ADDRESS, "10.0.0.1");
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
    const char* suffixes[] = {"\\" CATEGORY_RAW,    "\\" CATEGORY_LPR,  "\\" CATEGORY_IPP,
                              "\\" CATEGORY_DEVICE, "\\" CATEGORY_USER, "\\" CATEGORY_EXTEND};
    const char* required[] = {DEST_VALUE_ADDRESS, DEST_VALUE_ADDRESS, DEST_VALUE_URI, NULL, NULL, NULL};
    ASSERT_EQ(MANAGER_CATEGORY_COUNT, 6);
    for (int i = 0; i < MANAGER_CATEGORY_COUNT; ++i) {
        EXPECT_STREQ(managerCategories[i].suffix, suffixes[i]);
        EXPECT_STREQ(managerCategories[i].requiredValue, required[i]);
    }
    ManagerScanDATA scan;
    EXPECT_FALSE(OpenManagerList(&scan, 6));
    EXPECT_FALSE(OpenManagerList(&scan, 0xFFFFFFFFu));
    EXPECT_FALSE(host::RegistryKeyExists(kManager)) << "a refused category creates nothing";
}

// One odd entry hides nothing: a port without its address (where its category needs one) is
// passed over, and the ports after it are listed.
TEST_F(ManagerListsTest, APortWithoutItsAddressIsPassedOver) {
    for (const char* suffix : {"\\" CATEGORY_RAW, "\\" CATEGORY_USER}) {
        AddPort(suffix, "RAW1");
        AddPort(suffix, "RAW2", false);
        AddPort(suffix, "RAW3");
        AddPort(suffix, "RAW4", false);
    }
    EXPECT_EQ(Scan(0), (std::vector<std::string>{"RAW1", "RAW3"}));
    EXPECT_EQ(Scan(4), (std::vector<std::string>{"RAW1", "RAW2", "RAW3", "RAW4"}));

    // The cursor moves on at every enumeration, the passed-over and the failing ones included.
    ManagerScanDATA scan;
    ASSERT_TRUE(OpenManagerList(&scan, 0));
    EXPECT_EQ(scan.nextIndex, 0u);
    EXPECT_EQ(scan.category, 0u);
    char name[MANAGER_NAME_SIZE];
    DWORD length = sizeof name;
    EXPECT_TRUE(NextManagerPort(&scan, name, &length));
    EXPECT_EQ(scan.nextIndex, 1u);
    length = sizeof name;
    EXPECT_TRUE(NextManagerPort(&scan, name, &length));
    EXPECT_STREQ(name, "RAW3");
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(scan.nextIndex, 3u);
    length = sizeof name;
    EXPECT_FALSE(NextManagerPort(&scan, name, &length));
    EXPECT_EQ(scan.nextIndex, 5u);
    CloseManagerList(&scan);

    // The job manager's list agrees with the scans.
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 6);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"RAW1", "RAW3", "RAW1", "RAW2", "RAW3", "RAW4"}));
}

// An IPP port is offered only with its URI; an address is no URI.
TEST_F(ManagerListsTest, AnIppPortWithoutItsUriIsPassedOver) {
    host::RegistrySetString(kManager + "\\" CATEGORY_IPP "\\IPP1", DEST_VALUE_URI, "ipp://printer/ipp/print");
    AddPort("\\" CATEGORY_IPP, "IPP2");  // an address only
    host::RegistryCreateKey(kManager + "\\" CATEGORY_IPP "\\IPP3");
    host::RegistrySetString(kManager + "\\" CATEGORY_IPP "\\IPP4", DEST_VALUE_URI, "ipp://other/");
    EXPECT_EQ(Scan(2), (std::vector<std::string>{"IPP1", "IPP4"}));
}

// A port key that cannot be opened is passed over as well, in every category.
TEST_F(ManagerListsTest, APortThatCannotBeOpenedIsPassedOver) {
    AddPort("\\" CATEGORY_DEVICE, "DEV1", false);
    AddPort("\\" CATEGORY_DEVICE, "DEV2", false);
    AddPort("\\" CATEGORY_EXTEND, "EXT1", false);
    host::FailRegistryCall("RegOpenKeyExA", 2, ERROR_ACCESS_DENIED);  // DEV1's, after its category's
    EXPECT_EQ(Scan(3), std::vector<std::string>{"DEV2"});
    EnumPortDATA list;
    // Categories 0 to 2 (missing), 3, DEV1, then DEV2.
    host::FailRegistryCall("RegOpenKeyExA", 6, ERROR_ACCESS_DENIED);
    EXPECT_EQ(GatherManagerPorts(&list), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"DEV1", "EXT1"}));
}

// Reading never writes: a missing category key adds nothing and is not created, so the lists
// read the same for a program that may not write the job manager's key.
TEST_F(ManagerListsTest, MissingCategoryKeysAddNothingAndAreNotCreated) {
    AddPort("\\" CATEGORY_DEVICE, "DEV1");
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 1);
    for (const ManagerCategoryDATA& c : managerCategories)
        EXPECT_EQ(host::RegistryKeyExists(kManager + c.suffix), c.suffix == std::string("\\" CATEGORY_DEVICE)) << c.suffix;
    EXPECT_EQ(Names(list), std::vector<std::string>{"DEV1"});

    // A key that cannot be opened adds nothing; the others are read.
    ReleasePortList(&list);
    AddPort("\\" CATEGORY_USER, "USER1", false);
    host::FailRegistryCall("RegOpenKeyExA", 4);  // "\Device Ports"
    EXPECT_EQ(GatherManagerPorts(&list), 1);
    EXPECT_EQ(Names(list), std::vector<std::string>{"USER1"});
}

TEST_F(ManagerListsTest, BlockIsExactlyFullWithNamesPackedFromItsEnd) {
    AddPort("\\" CATEGORY_EXTEND, "EXT1");
    AddPort("\\" CATEGORY_RAW, "RAW1");
    AddPort("\\" CATEGORY_LPR, "queue@host");
    AddPort("\\" CATEGORY_USER, "U");
    const int expected = 4 * 20 + 5 + 5 + 11 + 2;
    {
        ManagerNamesDATA names;
        ASSERT_TRUE(ScanManagerPorts(&names));
        EXPECT_EQ(names.count, 4);
        EXPECT_EQ(ManagerNamesBytes(&names), expected);
    }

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

    AddPort("\\" CATEGORY_USER, "U1");
    host::FailAllocation(1);
    EXPECT_EQ(GatherManagerPorts(&list), 0);
    EXPECT_EQ(list.ports, nullptr);
    EXPECT_EQ(list.count, 0);
}

// The list is what one scan of the registry found: each category key is opened once, and a
// port added once the scan has passed its category is not listed (nor can it overrun the
// block, which is sized from the names that the scan kept).
TEST_F(ManagerListsTest, OneScanSizesAndFillsTheList) {
    AddPort("\\" CATEGORY_RAW, "RAW1");
    AddPort("\\" CATEGORY_USER, "U1");
    AddPort("\\" CATEGORY_EXTEND, "E1");
    host::AtRegistryCall("RegCreateKeyExA", 6, [] {  // as "\Extend Ports" is opened
        AddPort("\\" CATEGORY_RAW, "RAW0");
        host::RegistryCreateKey(kManager + "\\" CATEGORY_DEVICE "\\" + std::string(200, 'd'));
    });
    unsigned before = host::RegistryCallCount();
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 3);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"RAW1", "U1", "E1"}));
    // Per category key: its open and close and one enumeration past its last port; per missing
    // one: the open that fails; per port: the enumeration, open and close, and the address query
    // in categories 0 and 1.
    EXPECT_EQ(host::RegistryCallCount() - before, 3u * 3 + 3u * 1 + 3u * 3 + 1);
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, list.ports), (SIZE_T)(3 * 20 + 5 + 3 + 3));
}

// Many ports, long names: the names' block grows as the scan goes, and nothing is lost.
TEST_F(ManagerListsTest, ManyLongNamesAreAllKept) {
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        std::string name = std::to_string(i) + std::string(250, 'p');
        AddPort("\\" CATEGORY_EXTEND, name, false);
        expected.push_back(name);
    }
    EnumPortDATA list;
    EXPECT_EQ(GatherManagerPorts(&list), 60);
    EXPECT_EQ(Names(list), expected);
}

}  // namespace
