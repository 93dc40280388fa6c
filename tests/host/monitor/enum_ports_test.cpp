// EnumPorts: the failure table, the sizes, the packing of the caller's buffer and the
// description cache.
#include "host_fixture.h"
#include "core/registry_layout.h"
#include "language_modules.h"

#include "monitor/enum_ports.h"
#include "tests/host/win32/host_registry_events.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <string>
#include <vector>

namespace {

const unsigned char kFill = 0xCC;

class EnumPortsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
    }
    static std::string PortsKey() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }
    static void AddPort(const std::string& name) { host::RegistryCreateKey(PortsKey() + "\\" + name); }
    static void RemovePort(const std::string& name) {
        EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, (PortsKey() + "\\" + name).c_str()), ERROR_SUCCESS);
    }
    // A language module beside the job manager with `description` as string 400.
    static void InstallDescription(const std::string& description) {
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
        host::Resources r;
        host::AddString(r, IDS_PORT_DESCRIPTION, description);
        host::InstallModule("C:\\RH\\VOLAX.ENU", r);
    }

    struct Result {
        BOOL ok;
        DWORD error;  // last error after the call; 4321 when it was left alone
        DWORD needed;
        DWORD returned;
    };
    // Calls EnumPorts with the counts and the last error preset, so that untouched ones show.
    Result Enum(DWORD level, LPBYTE buffer, DWORD size, LPSTR server = NULL) {
        Result r;
        r.needed = r.returned = 77;
        SetLastError(4321);
        r.ok = table.pfnEnumPorts(server, level, buffer, size, &r.needed, &r.returned);
        r.error = GetLastError();
        return r;
    }
    // Counts of a call with a buffer of exactly the size that a first call asks for.
    std::vector<unsigned char> EnumExact(DWORD level, Result* result) {
        Result probe = Enum(level, NULL, 0);
        std::vector<unsigned char> buffer(probe.needed, kFill);
        *result = Enum(level, buffer.data(), (DWORD)buffer.size());
        return buffer;
    }
    static std::string At(const std::vector<unsigned char>& b, size_t offset) {
        return std::string((const char*)b.data() + offset);
    }
    static size_t Offset(const std::vector<unsigned char>& b, const char* p) {
        return (size_t)((const unsigned char*)p - b.data());
    }
};

TEST_F(EnumPortsTest, FailureTable) {
    char server[] = "\\\\elsewhere";
    unsigned char buffer[64];
    AddPort("VOLAX1");
    struct Case {
        const char* what;
        LPSTR server;
        DWORD level;
        LPBYTE buffer;
        DWORD size;
        BOOL ok;
        DWORD error;  // 0: not looked at (the failed load of a description may leave its code)
        DWORD needed;
    } cases[] = {
        {"server name", server, 1, buffer, sizeof buffer, FALSE, ERROR_NOT_SUPPORTED, 0},
        {"level 0", NULL, 0, buffer, sizeof buffer, FALSE, ERROR_INVALID_LEVEL, 0},
        {"level 3", NULL, 3, buffer, sizeof buffer, FALSE, ERROR_INVALID_LEVEL, 0},
        {"no buffer", NULL, 1, NULL, 0, FALSE, ERROR_INSUFFICIENT_BUFFER, 11},
        {"no buffer but a size", NULL, 1, NULL, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 11},
        {"one byte short", NULL, 1, buffer, 10, FALSE, ERROR_INSUFFICIENT_BUFFER, 11},
        {"exact", NULL, 1, buffer, 11, TRUE, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(buffer, kFill, sizeof buffer);
        Result r = Enum(c.level, c.buffer, c.size, c.server);
        EXPECT_EQ(r.ok, c.ok);
        if (c.error) EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.needed, c.needed);
        EXPECT_EQ(r.returned, c.ok ? 1u : 0u);
        if (!c.ok)
            for (unsigned char b : buffer) ASSERT_EQ(b, kFill) << "a failed call leaves the buffer alone";
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
}

TEST_F(EnumPortsTest, MissingPortsKeyListsNothing) {
    unsigned char buffer[16];
    for (DWORD level : {1u, 2u}) {
        for (LPBYTE b : {(LPBYTE)NULL, buffer}) {
            Result r = Enum(level, b, b ? sizeof buffer : 0);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.error, 4321u);
            EXPECT_EQ(r.needed, 0u);
            EXPECT_EQ(r.returned, 0u);
        }
    }
    EXPECT_TRUE(host::ModuleCalls().empty()) << "without a ports key the language module is not loaded";
}

TEST_F(EnumPortsTest, EmptyPortsKey) {
    host::RegistryCreateKey(PortsKey());
    Result r = Enum(2, NULL, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(r.needed, 0u);

    unsigned char buffer[1] = {kFill};
    for (DWORD size : {0u, 1u}) {
        r = Enum(2, buffer, size);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.needed, 0u);
        EXPECT_EQ(r.returned, 0u);
        EXPECT_EQ(buffer[0], kFill);
    }
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(EnumPortsTest, OnePortAtLevelOneFillsAnExactBuffer) {
    AddPort("VOLAX1");
    unsigned char memory[11 + 4];
    memset(memory, kFill, sizeof memory);
    Result r = Enum(1, memory, 11);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.needed, 11u);
    EXPECT_EQ(r.returned, 1u);
    PORT_INFO_1 entry;
    memcpy(&entry, memory, sizeof entry);  // bytes 0 to 3
    EXPECT_EQ((unsigned char*)entry.pName, memory + 4);
    EXPECT_EQ(memcmp(memory + 4, "VOLAX1", 7), 0);  // bytes 4 to 10, with the terminator
    for (size_t i = 11; i < sizeof memory; ++i) EXPECT_EQ(memory[i], kFill) << "byte " << i;
}

// Two ports in a buffer 12 bytes larger than needed: entries at the start, the strings of the
// first port at the very end, those of the second below them, and the gap untouched.
TEST_F(EnumPortsTest, LevelTwoPacksStringsDownFromTheEnd) {
    InstallDescription("Desc");
    AddPort("VOLAX1");
    AddPort("VOLAX2");
    // Each entry: 20 + "VOLAX1" 7 + monitor name 22 + "Desc" 5 = 54.
    std::vector<unsigned char> b(120, kFill);
    Result r = Enum(2, b.data(), (DWORD)b.size());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.needed, 108u);
    EXPECT_EQ(r.returned, 2u);
    PORT_INFO_2 e[2];
    memcpy(e, b.data(), sizeof e);
    struct Expect {
        const char* text;
        const char* pointer;
        size_t offset;
    } strings[] = {
        {"VOLAX1", e[0].pPortName, 113},
        {MONITOR_NAME, e[0].pMonitorName, 91},
        {"Desc", e[0].pDescription, 86},
        {"VOLAX2", e[1].pPortName, 79},
        {MONITOR_NAME, e[1].pMonitorName, 57},
        {"Desc", e[1].pDescription, 52},
    };
    for (const Expect& s : strings) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(Offset(b, s.pointer), s.offset);
        EXPECT_EQ(At(b, s.offset), s.text);
    }
    for (const PORT_INFO_2& entry : e) {
        EXPECT_EQ(entry.fPortType, (DWORD)PORT_TYPE_WRITE);
        EXPECT_EQ(entry.Reserved, 0u);
    }
    for (size_t i = 40; i < 52; ++i) EXPECT_EQ(b[i], kFill) << "byte " << i << " lies between entries and strings";
    EXPECT_EQ(MONITOR_NAME, std::string(MONITOR_NAME));
}

TEST_F(EnumPortsTest, LevelOneInALargerBuffer) {
    AddPort("VOLAX1");
    AddPort("VOLAX22");
    std::vector<unsigned char> b(40, kFill);
    Result r = Enum(1, b.data(), (DWORD)b.size());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.needed, 4u + 7 + 4 + 8);
    EXPECT_EQ(r.returned, 2u);
    PORT_INFO_1 e[2];
    memcpy(e, b.data(), sizeof e);
    EXPECT_EQ(Offset(b, e[0].pName), 33u);
    EXPECT_EQ(Offset(b, e[1].pName), 25u);
    EXPECT_EQ(At(b, 33), "VOLAX1");
    EXPECT_EQ(At(b, 25), "VOLAX22");
    for (size_t i = 8; i < 25; ++i) EXPECT_EQ(b[i], kFill) << "byte " << i;
}

TEST_F(EnumPortsTest, EveryLevelTwoEntryHasItsOwnCopies) {
    InstallDescription("Fanweave port");
    for (const char* name : {"VOLAX1", "VOLAX2", "VOLAX3"}) AddPort(name);
    Result r;
    std::vector<unsigned char> b = EnumExact(2, &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.returned, 3u);
    std::vector<PORT_INFO_2> e(3);
    memcpy(e.data(), b.data(), 3 * sizeof(PORT_INFO_2));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(e[i].pMonitorName, MONITOR_NAME);
        EXPECT_STREQ(e[i].pDescription, "Fanweave port");
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(e[i].pMonitorName, e[j].pMonitorName);
            EXPECT_NE(e[i].pDescription, e[j].pDescription);
        }
    }
    EXPECT_EQ(Offset(b, e[0].pPortName) + 7, b.size()) << "the first name ends the buffer";
}

TEST_F(EnumPortsTest, DescriptionIsLoadedOnceAndKept) {
    AddPort("VOLAX1");
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
    Result r;
    // No language module yet: an empty description, and the next call tries again.
    EnumExact(2, &r);
    EXPECT_EQ(r.needed, 20u + 7 + 22 + 1);
    EXPECT_STREQ(enumPortsState.portDescription, "");
    size_t callsWithoutModule = host::ModuleCalls().size();
    EXPECT_GT(callsWithoutModule, 0u);

    InstallDescription("Fanweave port");
    std::vector<unsigned char> b = EnumExact(2, &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.needed, 20u + 7 + 22 + 14);
    PORT_INFO_2 e;
    memcpy(&e, b.data(), sizeof e);
    EXPECT_STREQ(e.pDescription, "Fanweave port");
    EXPECT_EQ(ResourceModule(), ownInstance) << "the module is released before the call returns";
    EXPECT_EQ(host::LoadedModuleCount(), 0);
    size_t callsAfterLoad = host::ModuleCalls().size();
    EXPECT_GT(callsAfterLoad, callsWithoutModule);

    // Kept: later calls, at either level, do not touch the module even when it changes.
    InstallDescription("Another text");
    EnumExact(2, &r);
    EnumExact(1, &r);
    EXPECT_EQ(host::ModuleCalls().size(), callsAfterLoad);
    EXPECT_STREQ(enumPortsState.portDescription, "Fanweave port");
}

// While a port dialog holds the language module, the spooler may call EnumPorts (the dialog's
// catalogue lists the spooler's ports): the description comes from the held module, which stays
// loaded and in resourceModule.
TEST_F(EnumPortsTest, ModuleHeldByADialogRunIsKept) {
    AddPort("VOLAX1");
    InstallDescription("Fanweave port");
    LoadResourceModule();
    HINSTANCE held = ResourceModule();
    ASSERT_NE(held, ownInstance);
    size_t calls = host::ModuleCalls().size();
    Result r;
    std::vector<unsigned char> b = EnumExact(2, &r);
    ASSERT_TRUE(r.ok);
    PORT_INFO_2 e;
    memcpy(&e, b.data(), sizeof e);
    EXPECT_STREQ(e.pDescription, "Fanweave port");
    EXPECT_EQ(ResourceModule(), held);
    EXPECT_EQ(host::ModuleCalls().size(), calls) << "neither loaded again nor freed";
    FreeResourceModule();
    EXPECT_EQ(host::LoadedModuleCount(), 0);
}

TEST_F(EnumPortsTest, DescriptionComesFromTheSystemLanguageModule) {
    InstallLanguageModule("C:\\RH\\VOLAX.ENU", "ENU");
    InstallLanguageModule("C:\\RH\\VOLAX.DEU", "DEU");
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
    AddPort("VOLAX1");
    std::string descriptions[2];
    const char* languages[2] = {"ENU", "DEU"};
    for (int i = 0; i < 2; ++i) {
        host::SetSystemLanguage(languages[i]);
        enumPortsState.portDescription[0] = 0;  // as after a fresh load of the monitor
        Result r;
        std::vector<unsigned char> b = EnumExact(2, &r);
        ASSERT_TRUE(r.ok);
        PORT_INFO_2 e;
        memcpy(&e, b.data(), sizeof e);
        descriptions[i] = e.pDescription;
        EXPECT_FALSE(descriptions[i].empty());
    }
    EXPECT_NE(descriptions[0], descriptions[1]);
    EXPECT_NE(descriptions[1].find('\xE4'), std::string::npos) << "German, in Windows-1252: " << descriptions[1];
}

// A subkey name that does not fit the 64-byte name buffer ends the list at its place, in both
// passes alike.
// A key whose name is too long for a port (64 characters or more) is passed over; the ports
// after it are listed, and both the size and the answer leave it out.
TEST_F(EnumPortsTest, ANameTooLongIsPassedOver) {
    std::string longest(63, 'L'), tooLong(64, 'T'), longer(255, 'U');
    for (const std::string& name : {std::string("A"), longest, std::string("B"), tooLong, std::string("C"), longer,
                                    std::string("D")})
        AddPort(name);
    for (DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        Result r;
        std::vector<unsigned char> b = EnumExact(level, &r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.returned, 5u);
        std::vector<std::string> names;
        for (size_t i = 0; i < 5; ++i) {
            LPSTR p;
            memcpy(&p, b.data() + i * (level == 1 ? 4 : 20), sizeof p);
            names.push_back(p);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"A", longest, "B", "C", "D"}));
        if (level == 1) EXPECT_EQ(r.needed, 5u * 4 + 2 + 64 + 2 + 2 + 2);
        EXPECT_EQ(r.needed, (DWORD)b.size()) << "the answer fills the buffer it asked for";
    }
}

// The key changes between the caller's size probe and its call with a buffer: the answer is
// the key as the call found it, whole in the buffer or refused with the size it needs, the
// buffer then untouched.
TEST_F(EnumPortsTest, KeysChangedAfterTheProbeGiveTheKeyAsItIsNow) {
    struct Case {
        const char* what;
        DWORD level;
        std::vector<std::string> before, removed, added, listed;  // listed empty: refused
    } cases[] = {
        {"one added", 1, {"VOLAX1"}, {}, {"VOLAX2"}, {}},
        {"one removed, level 2", 2, {"VOLAX1", "VOLAX2"}, {"VOLAX1"}, {}, {"VOLAX2"}},
        {"a long one replaced by a short one", 1, {"AAAAAAAA", "B"}, {"AAAAAAAA"}, {"C"}, {"B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        SetUp();
        for (const std::string& name : c.before) AddPort(name);
        Result probe = Enum(c.level, NULL, 0);
        for (const std::string& name : c.removed) RemovePort(name);
        for (const std::string& name : c.added) AddPort(name);
        Result now = Enum(c.level, NULL, 0);
        std::vector<unsigned char> b(probe.needed, kFill);
        Result r = Enum(c.level, b.data(), (DWORD)b.size());
        EXPECT_EQ(r.needed, now.needed);
        EXPECT_EQ(r.ok, !c.listed.empty());
        if (!r.ok) {
            EXPECT_EQ(r.error, (DWORD)ERROR_INSUFFICIENT_BUFFER);
            for (unsigned char byte : b) ASSERT_EQ(byte, kFill);
        }
        ASSERT_EQ(r.returned, c.listed.size());
        for (size_t i = 0; i < c.listed.size(); ++i) {
            LPSTR p;
            memcpy(&p, b.data() + i * (c.level == 1 ? 4 : 20), sizeof p);
            EXPECT_EQ(std::string(p), c.listed[i]);
        }
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    }
}

// Without memory to keep the names, the answer is written from a second enumeration; should
// the key change between the two, the first entry that no longer fits ends the list: fewer
// entries, never a byte beyond cbBuf.
TEST_F(EnumPortsTest, WithoutMemoryTheSecondEnumerationStaysInTheBuffer) {
    struct Case {
        const char* what;
        DWORD level;
        std::vector<std::string> before, removed, added, listed;
    } cases[] = {
        {"unchanged", 2, {"VOLAX1", "VOLAX2"}, {}, {}, {"VOLAX1", "VOLAX2"}},
        {"one added", 1, {"VOLAX1"}, {}, {"VOLAX2"}, {"VOLAX1"}},
        {"one added, level 2", 2, {"VOLAX1", "VOLAX2"}, {}, {"VOLAX3"}, {"VOLAX1", "VOLAX2"}},
        {"a short one replaced by a long one", 1, {"A", "B"}, {"A"}, {"CCCCCCCC"}, {"B"}},
        {"one removed", 2, {"VOLAX1", "VOLAX2"}, {"VOLAX1"}, {}, {"VOLAX2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Reset();
        SetUp();
        for (const std::string& name : c.before) AddPort(name);
        Result probe = Enum(c.level, NULL, 0);
        // A heap block of exactly the size asked for, so that the sanitizer sees any overrun.
        std::vector<unsigned char> b(probe.needed, kFill);
        // The first enumeration makes one RegEnumKeyA call per subkey and a last one that ends it.
        host::AtRegistryCall("RegEnumKeyA", (unsigned)c.before.size() + 2, [&] {
            for (const std::string& name : c.removed) RemovePort(name);
            for (const std::string& name : c.added) AddPort(name);
        });
        host::FailAllocation(1);
        Result r = Enum(c.level, b.data(), (DWORD)b.size());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.needed, probe.needed) << "what the first enumeration counted";
        ASSERT_EQ(r.returned, c.listed.size());
        for (size_t i = 0; i < c.listed.size(); ++i) {
            LPSTR p;
            memcpy(&p, b.data() + i * (c.level == 1 ? 4 : 20), sizeof p);
            ASSERT_GE((unsigned char*)p, b.data());
            ASSERT_LT((unsigned char*)p, b.data() + b.size());
            EXPECT_EQ(std::string(p), c.listed[i]);
        }
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
}

}  // namespace
