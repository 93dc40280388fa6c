// The destination list store: the stored REG_MULTI_SZ byte for byte, reading it back as
// catalogue indices, writing it, and creating a new port's key.
#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/destination_store.h"

#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes Multi(const std::vector<std::string>& names) {
    Bytes b;
    for (const std::string& n : names) {
        b.insert(b.end(), n.begin(), n.end());
        b.push_back(0);
    }
    b.push_back(0);
    return b;
}

class DestinationStoreTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        host::RegistryCreateKey(kRoot);
    }
    void TearDown() override {
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
    static std::string PortKey(const std::string& port) { return std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port; }

    // A catalogue of the given names (only pPortName is read).
    void SetCatalogue(const std::vector<std::string>& names) {
        catalogueNames = names;
        catalogue.clear();
        for (std::string& n : catalogueNames) catalogue.push_back(PORT_INFO_2A{&n[0], NULL, NULL, 0, 0});
    }
    // The selection read for `port`, or {-1} when reading fails.
    std::vector<int> Read(const char* port, BOOL expected = TRUE) {
        int count = 99;
        int* selected = (int*)0x1;
        BOOL ok = ReadDestinationList(port, (int)catalogue.size(), catalogue.data(), &count, &selected);
        EXPECT_EQ(ok, expected) << port;
        std::vector<int> result(selected, selected + count);
        if (!ok) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(selected, nullptr);
        }
        HeapFree(GetProcessHeap(), 0, selected);
        return result;
    }
    Bytes Built(const std::vector<int>& selection) {
        int length = -1;
        LPBYTE block = BuildDestinationList(catalogue.data(), (int)selection.size(), selection.data(), &length);
        EXPECT_NE(block, nullptr);
        if (!block) return Bytes();
        Bytes b(block, block + length);
        ReleaseDestinationList(block);
        return b;
    }
    static Bytes Stored(const std::string& port, DWORD* type = NULL) {
        Bytes b;
        DWORD t = 0;
        EXPECT_TRUE(host::RegistryGetValue(PortKey(port), "", &t, &b)) << port;
        if (type) *type = t;
        return b;
    }

    std::vector<std::string> catalogueNames;
    std::vector<PORT_INFO_2A> catalogue;
};

TEST_F(DestinationStoreTest, BuildsTheStoredLayoutByteForByte) {
    SetCatalogue({"COM2:", "LPT1:", "RAW1"});
    Bytes expected = {'L', 'P', 'T', '1', ':', 0, 'C', 'O', 'M', '2', ':', 0, 0};
    EXPECT_EQ(Built({1, 0}), expected);
    EXPECT_EQ(Built({}), Bytes{0}) << "an empty list is one NUL";
}

TEST_F(DestinationStoreTest, ALongListFitsExactlyOrIsRefusedWhole) {
    // 19 names of 255 characters and one of 254: 19 * 256 + 255 + 1 = 5120 bytes.
    std::vector<std::string> names(19, std::string(255, 'n'));
    names.push_back(std::string(254, 'm'));
    names.push_back(std::string(255, 'o'));
    SetCatalogue(names);
    std::vector<int> selection;
    for (int i = 0; i < 20; ++i) selection.push_back(i);
    EXPECT_EQ(Built(selection).size(), 5120u);

    selection.back() = 20;  // one byte too many
    int length = -1;
    SetLastError(0);
    EXPECT_EQ(BuildDestinationList(catalogue.data(), 20, selection.data(), &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    host::FailAllocation(1);
    EXPECT_EQ(BuildDestinationList(catalogue.data(), 0, NULL, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(DestinationStoreTest, ReadsTheStoredNamesAsCatalogueIndices) {
    // Two entries of one name (a printer port and a job manager port), and case that differs.
    SetCatalogue({"LPT1:", "COM2:", "RAW1", "COM2:"});
    struct Case {
        const char* what;
        DWORD type;
        Bytes data;
        std::vector<int> expected;
    } cases[] = {
        {"case counts", REG_MULTI_SZ, Multi({"lpt1:", "RAW1"}), {2}},
        {"a name twice", REG_MULTI_SZ, Multi({"RAW1", "LPT1:", "RAW1"}), {2, 0, 2}},
        {"the lower of two entries", REG_MULTI_SZ, Multi({"COM2:"}), {1}},
        {"an empty list", REG_MULTI_SZ, Bytes{0}, {}},
        {"an empty value", REG_MULTI_SZ, Bytes{}, {}},
        {"REG_SZ", REG_SZ, Bytes{'R', 'A', 'W', '1', 0}, {2}},
        {"no terminators", REG_BINARY, Bytes{'L', 'P', 'T', '1', ':', 0, 'R', 'A', 'W', '1'}, {0, 2}},
        // An empty first name is taken; the list goes on after its NUL.
        {"an empty first name", REG_MULTI_SZ, Bytes{0, 'R', 'A', 'W', '1', 0, 0}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::RegistrySetValue(PortKey("VOLAX1"), "", c.type, c.data);
        EXPECT_EQ(Read("VOLAX1"), c.expected);
    }
}

TEST_F(DestinationStoreTest, ReadsTheFirst256StoredNamesOnly) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("P" + std::to_string(i));
    SetCatalogue(names);
    std::vector<std::string> stored(names.rbegin(), names.rend());  // P299 first
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, Multi(stored));
    std::vector<int> selection = Read("VOLAX1");
    ASSERT_EQ(selection.size(), 256u);
    EXPECT_EQ(selection.front(), 299);
    EXPECT_EQ(selection.back(), 44);
}

TEST_F(DestinationStoreTest, ReadFailsWithAnEmptySelection) {
    SetCatalogue({"LPT1:"});
    EXPECT_EQ(Read("VOLAX1", FALSE), std::vector<int>{}) << "no key";
    host::RegistryCreateKey(PortKey("VOLAX1"));
    host::RegistrySetString(PortKey("VOLAX1"), "Other", "LPT1:");
    EXPECT_EQ(Read("VOLAX1", FALSE), std::vector<int>{}) << "no default value";

    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, Multi({"LPT1:", "LPT1:"}));
    host::FailRegistryCall("RegQueryInfoKeyA", 1);
    Read("VOLAX1", FALSE);
    for (unsigned n : {1u, 3u}) {  // the read buffer; the selection's second growth
        host::FailAllocation(n);
        Read("VOLAX1", FALSE);
    }
    EXPECT_EQ(Read("VOLAX1"), (std::vector<int>{0, 0}));
}

TEST_F(DestinationStoreTest, WriteStoresAndCreatesAMissingKey) {
    SetCatalogue({"LPT1:", "COM2:"});
    // Configuring a port whose key was removed: nothing to read, the key comes back on OK.
    EXPECT_EQ(Read("VOLAX1", FALSE), std::vector<int>{});
    int length = 0;
    LPBYTE block = BuildDestinationList(catalogue.data(), 2, std::vector<int>{0, 1}.data(), &length);
    ASSERT_TRUE(WriteDestinationList("VOLAX1", block, length));
    DWORD type = 0;
    EXPECT_EQ(Stored("VOLAX1", &type), Multi({"LPT1:", "COM2:"}));
    EXPECT_EQ(type, (DWORD)REG_MULTI_SZ);
    EXPECT_EQ(Read("VOLAX1"), (std::vector<int>{0, 1}));

    // A stored name the catalogue does not bear exactly is gone after the next store.
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, Multi({"lpt1:"}));
    std::vector<int> selection = Read("VOLAX1");
    block = BuildDestinationList(catalogue.data(), (int)selection.size(), selection.data(), &length);
    ASSERT_TRUE(WriteDestinationList("VOLAX1", block, length));
    EXPECT_EQ(Stored("VOLAX1"), Bytes{0});

    // The block is released on every way out.
    for (const char* function : {"RegCreateKeyExA", "RegSetValueExA"}) {
        SCOPED_TRACE(function);
        block = BuildDestinationList(catalogue.data(), 0, NULL, &length);
        host::FailRegistryCall(function, 1);
        EXPECT_FALSE(WriteDestinationList("VOLAX1", block, length));
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
}

// A port name is one key below "Ports": a backslash would lead below another port or out of
// "Ports", and a path longer than its buffer is not cut.
TEST_F(DestinationStoreTest, PortNamesNeverReachOtherKeys) {
    SetCatalogue({"LPT1:"});
    host::RegistrySetValue(PortKey("VOLAX1\\inner"), "", REG_MULTI_SZ, Multi({"LPT1:"}));
    for (const char* name : {"VOLAX1\\inner", "..\\..\\Other", "\\", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name, FALSE), std::vector<int>{});
        int length = 0;
        LPBYTE block = BuildDestinationList(catalogue.data(), 0, NULL, &length);
        EXPECT_FALSE(WriteDestinationList(name, block, length));
        EXPECT_FALSE(CreatePortKey(name, NULL, 0));
    }
    EXPECT_EQ(Stored("VOLAX1\\inner"), Multi({"LPT1:"}));
    EXPECT_EQ(host::RegistrySubkeys(std::string(kRoot) + "\\" PORTS_SUBKEY), std::vector<std::string>{"VOLAX1"});
    EXPECT_FALSE(host::RegistryKeyExists(std::string(kRoot) + "\\Other"));
}

TEST_F(DestinationStoreTest, EveryPortNameOfAtMost63CharactersHasItsKeyWhateverTheRoot) {
    // The longest root the spooler may give, and the longest port name, still make a whole path;
    // a longer name is no port's, for the store as for every other part.
    for (size_t rootLength : {strlen(kRoot), (size_t)255}) {
        SCOPED_TRACE(rootLength);
        ResetModuleState();
        std::string root = rootLength == strlen(kRoot) ? std::string(kRoot) : std::string(rootLength, 'r');
        InitMonitor(root.c_str());
        host::RegistryCreateKey(root);
        char path[PORT_KEY_PATH_SIZE];
        std::string longest(63, 'p'), tooLong(64, 'p');
        ASSERT_TRUE(BuildPortKeyPath(path, longest.c_str()));
        EXPECT_EQ(std::string(path), root + "\\" PORTS_SUBKEY "\\" + longest);
        EXPECT_FALSE(BuildPortKeyPath(path, tooLong.c_str()));
        EXPECT_STREQ(path, "");

        EXPECT_TRUE(CreatePortKey(longest.c_str(), NULL, 0));
        EXPECT_FALSE(CreatePortKey(tooLong.c_str(), NULL, 0));
        EXPECT_EQ(host::RegistrySubkeys(root + "\\" PORTS_SUBKEY), std::vector<std::string>{longest});
    }
}

TEST_F(DestinationStoreTest, CreatePortKey) {
    // Without a block: the key alone.
    lstrcpyA(transportState.lastPortName, "VOLAX1");
    EXPECT_TRUE(CreatePortKey("VOLAX1", NULL, 0));
    EXPECT_TRUE(host::RegistryKeyExists(PortKey("VOLAX1")));
    EXPECT_FALSE(host::RegistryGetValue(PortKey("VOLAX1"), "", NULL, NULL));
    EXPECT_STREQ(transportState.lastPortName, "");

    // With a block: the list, and the block stays the caller's.
    SetCatalogue({"LPT1:", "COM2:"});
    int length = 0;
    std::vector<int> selection{0, 1};
    LPBYTE block = BuildDestinationList(catalogue.data(), 2, selection.data(), &length);
    EXPECT_TRUE(CreatePortKey("VOLAX2", block, length));
    EXPECT_EQ(Stored("VOLAX2"), Multi({"LPT1:", "COM2:"}));
    EXPECT_EQ(host::LiveHeapBlocks(), 1u);

    // An empty name is refused, and the cache is emptied all the same.
    lstrcpyA(transportState.lastPortName, "VOLAX1");
    SetLastError(0);
    EXPECT_FALSE(CreatePortKey("", block, length));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
    EXPECT_STREQ(transportState.lastPortName, "");

    // Failures are reported with the registry's code: the monitor's key, the port's key, the list.
    for (const char* function : {"RegOpenKeyExA", "RegCreateKeyExA", "RegSetValueExA"}) {
        SCOPED_TRACE(function);
        host::FailRegistryCall(function, 1, ERROR_ACCESS_DENIED);
        SetLastError(0);
        EXPECT_FALSE(CreatePortKey("VOLAX3", block, length));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
        EXPECT_FALSE(host::RegistryKeyExists(PortKey("VOLAX3"))) << "no port without its list";
    }
    ReleaseDestinationList(block);
}

// A port key that exists, in any letter case, is never taken for a new one: whoever checked
// the name before, the key's creation tells, and the port keeps its list.
TEST_F(DestinationStoreTest, CreatePortKeyRefusesAnExistingKey) {
    SetCatalogue({"LPT1:"});
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, Multi({"COM2:"}));
    host::RegistryCreateKey(PortKey("VOLAX2"));
    std::vector<int> selection{0};
    int length = 0;
    LPBYTE block = BuildDestinationList(catalogue.data(), 1, selection.data(), &length);
    for (const char* name : {"VOLAX1", "volax1", "Volax2"}) {
        SCOPED_TRACE(name);
        for (const BYTE* given : {(const BYTE*)block, (const BYTE*)NULL}) {
            SetLastError(0);
            EXPECT_FALSE(CreatePortKey(name, given, length));
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
        }
    }
    ReleaseDestinationList(block);
    EXPECT_EQ(Stored("VOLAX1"), Multi({"COM2:"}));
    EXPECT_FALSE(host::RegistryGetValue(PortKey("VOLAX2"), "", NULL, NULL));
    EXPECT_EQ(host::RegistrySubkeys(std::string(kRoot) + "\\" PORTS_SUBKEY), (std::vector<std::string>{"VOLAX1", "VOLAX2"}));
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

// A list that cannot be written leaves no port key behind that the call made, and a key that
// was there keeps its list: the registry holds the old state or the whole new port.
TEST_F(DestinationStoreTest, AListThatCannotBeWrittenLeavesNoNewKey) {
    SetCatalogue({"LPT1:", "COM2:"});
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_MULTI_SZ, Multi({"COM2:"}));
    std::vector<int> selection{0};
    struct Case {
        const char* what;
        std::function<BOOL(const char* port, LPBYTE block, int length)> store;
    } cases[] = {
        {"CreatePortKey", [](const char* port, LPBYTE block, int length) {
             BOOL stored = CreatePortKey(port, block, length);
             ReleaseDestinationList(block);
             return stored;
         }},
        {"WriteDestinationList", WriteDestinationList},
    };
    for (const Case& c : cases) {
        for (const char* port : {"VOLAX1", "VOLAX2"}) {
            SCOPED_TRACE(std::string(c.what) + " " + port);
            int length = 0;
            LPBYTE block = BuildDestinationList(catalogue.data(), 1, selection.data(), &length);
            host::FailRegistryCall("RegSetValueExA", 1);
            EXPECT_FALSE(c.store(port, block, length));
            EXPECT_EQ(Stored("VOLAX1"), Multi({"COM2:"}));
            EXPECT_FALSE(host::RegistryKeyExists(PortKey("VOLAX2")));
        }
    }
    EXPECT_EQ(host::RegistrySubkeys(std::string(kRoot) + "\\" PORTS_SUBKEY), std::vector<std::string>{"VOLAX1"});
}

}  // namespace
