// OpenPort's registry check, its cache and the ".TPL" rule; the names StartDocPort records;
// ReadPort, ClosePort and SetPortTimeOuts.
#include "job_fixture.h"
#include "core/registry_layout.h"

namespace {

// Stored as the last-error code before a call, so a test can tell a code the call set from one it
// left alone. A refusal has to replace 4321, while StartDocPort has to keep it.
const DWORD kUntouched = 4321;

// The record behind a handle, for looking at what the entries stored.
struct Peek {
    // The record is looked up once, here, and the pointer is only borrowed. The tests let a Peek
    // go out of scope before they close its port.
    explicit Peek(HANDLE h) : job(FindPortJob(h)) {}
    PortJobDATA* job;
};

TEST_F(JobTest, OpenPortChecksTheKeyOnceForTheSameName) {
    // The counter runs on through the whole test, so each check compares with a count taken just
    // before the call.
    unsigned calls = host::RegistryCallCount();
    HANDLE a = Open("VOLAX1");
    EXPECT_GT(host::RegistryCallCount(), calls);
    EXPECT_STREQ(transportState.lastPortName, "VOLAX1");

    calls = host::RegistryCallCount();
    HANDLE b = Open("VOLAX1");
    EXPECT_EQ(host::RegistryCallCount(), calls) << "the port found last is not looked up again";
    EXPECT_NE(a, b) << "each OpenPort has its own record";

    HANDLE c = Open("volax1");
    EXPECT_GT(host::RegistryCallCount(), calls) << "another letter case is another name for the cache";
    EXPECT_STREQ(transportState.lastPortName, "volax1");

    transportState.lastPortName[0] = 0;  // as adding or deleting a port does
    calls = host::RegistryCallCount();
    // This is the same name as the open before it, so only the emptied lastPortName can send this
    // call back to the registry.
    HANDLE d = Open("volax1");
    EXPECT_GT(host::RegistryCallCount(), calls);
    {
        Peek p(d);
        ASSERT_NE(p.job, nullptr);
        EXPECT_STREQ(p.job->header.portName, "volax1") << "the name exactly as OpenPort received it";
        EXPECT_EQ(p.job->managerWindow, nullptr);
    }
    // All four records must be closed before the counts below mean anything: 0 heap blocks shows
    // that each handle freed its own record, and 0 open keys that the lookups closed theirs.
    for (HANDLE h : {a, b, c, d}) EXPECT_TRUE(table.pfnClosePort(h));
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);
    EXPECT_EQ(host::OpenRegistryKeys(), 0u);
}

TEST_F(JobTest, OpenPortRefusesWhatItCannotFind) {
    // A made-up handle value. It must still be there after each refusal, since a failed OpenPort
    // leaves the caller's handle variable as it was.
    HANDLE h = (HANDLE)0x77;
    SetLastError(kUntouched);
    EXPECT_FALSE(table.pfnOpenPort(NULL, &h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // This open fills the cache, so the empty lastPortName checked below is the work of the failed
    // VOLAX2 lookup. Its record is also the one live heap block counted there.
    HANDLE open = Open("VOLAX1");
    SetLastError(kUntouched);
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX2"), &h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_UNKNOWN_PORT) << "a port without a key, in the spooler's words";
    EXPECT_STREQ(transportState.lastPortName, "");
    EXPECT_EQ(h, (HANDLE)0x77);
    EXPECT_EQ(host::LiveHeapBlocks(), 1u) << "a failed OpenPort leaves no record";
    // A key that is there but cannot be read is no unknown port: the registry's code stays.
    host::FailRegistryCall("RegOpenKeyExA", 1, ERROR_ACCESS_DENIED);
    SetLastError(kUntouched);
    // VOLAX1 is still open, yet this call asks the registry and meets the injected error, because
    // the VOLAX2 failure emptied the cached name.
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(h, (HANDLE)0x77);
    table.pfnClosePort(open);
}

TEST_F(JobTest, AnotherRootForgetsThePortFoundLast) {
    HANDLE a = Open("VOLAX1");
    const std::string other = std::string(kRoot) + " Two";
    // The ports key exists below the new root, so the refusal comes from the missing port key and
    // not from a missing parent. A cached name that outlived InitMonitor would let the open
    // succeed.
    host::RegistryCreateKey(other + "\\" PORTS_SUBKEY);
    InitMonitor(other.c_str());
    HANDLE h = (HANDLE)0x77;
    SetLastError(kUntouched);
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &h)) << "VOLAX1 has no key below the new root";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_UNKNOWN_PORT);
    EXPECT_EQ(h, (HANDLE)0x77);
    table.pfnClosePort(a);
}

TEST_F(JobTest, PortNameEndingInTplIsLookedUpWithAColon) {
    // Only "LPT9:" exists, so the open succeeds only if ".TPL" is exchanged for ":" in the lookup.
    // The cache and the record keep "LPT9.TPL" as it was given.
    host::RegistryCreateKey(PortsKey() + "\\LPT9:");
    HANDLE h = Open("LPT9.TPL");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(transportState.lastPortName, "LPT9.TPL");
    {
        Peek p(h);
        EXPECT_STREQ(p.job->header.portName, "LPT9.TPL");
    }
    HANDLE other = NULL;
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("LPT9.tpl"), &other)) << "the rule respects letter case";
    // With a key of exactly this name the open succeeds, which shows that lower-case ".tpl" is
    // looked up unchanged.
    host::RegistryCreateKey(PortsKey() + "\\LPT9.tpl");
    EXPECT_TRUE(table.pfnOpenPort(const_cast<LPSTR>("LPT9.tpl"), &other));
    table.pfnClosePort(h);
    table.pfnClosePort(other);
}

TEST_F(JobTest, OpenPortKeepsNamesInsideThePortsKeyAndTheirFields) {
    // A key that a name with a backslash would reach.
    host::RegistryCreateKey(PortsKey() + "\\VOLAX1\\Inner");
    host::RegistryCreateKey(std::string(kRoot) + "\\Other");
    std::string longest(63, 'n'), tooLong(64, 'n');  // port names hold at most 63 characters
    host::RegistryCreateKey(PortsKey() + "\\" + longest);
    // The 64-character name has a key as well, so its refusal can only come from its length.
    host::RegistryCreateKey(PortsKey() + "\\" + tooLong);
    const char* refused[] = {"", "VOLAX1\\Inner", "..\\Other", "\\VOLAX1", tooLong.c_str()};
    for (const char* name : refused) {
        HANDLE h = NULL;
        // An unchanged count shows that the name itself is refused before any lookup, hence
        // ERROR_INVALID_NAME and not ERROR_UNKNOWN_PORT.
        unsigned calls = host::RegistryCallCount();
        SetLastError(0);
        EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>(name), &h)) << name;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << name;
        EXPECT_EQ(host::RegistryCallCount(), calls) << name << " reached the registry";
    }
    HANDLE h = Open(longest.c_str());
    {
        Peek p(h);
        EXPECT_EQ(std::string(p.job->header.portName), longest);
    }
    table.pfnClosePort(h);
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);
}

TEST_F(JobTest, OpenPortFindsTheLongestNameBelowTheLongestRoot) {
    // The full key path takes 255 + 1 + 1 + 63 = 320 characters besides the ports subkey. A path
    // cut short would miss the key.
    std::string root(255, 'r');  // the longest root the spooler may give
    InitMonitor(root.c_str());
    std::string fits(63, 'a'), overlong(64, 'a');
    host::RegistryCreateKey(root + "\\" PORTS_SUBKEY "\\" + fits);
    // Cut to 63 characters, this name would equal the one just opened and be found, so the refusal
    // shows that it is not shortened.
    host::RegistryCreateKey(root + "\\" PORTS_SUBKEY "\\" + overlong);
    HANDLE h = Open(fits.c_str());
    table.pfnClosePort(h);
    SetLastError(0);
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>(overlong.c_str()), &h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
}

TEST_F(JobTest, OpenPortReportsShortMemory) {
    host::FailAllocation(1);
    HANDLE h = NULL;
    SetLastError(0);
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);
}

// Levels 1 and 2 supply the document name. Another level, no info or a null name gives "Noname",
// and a null printer gives an empty string. Names of 600 characters are cut to 511.
TEST_F(JobTest, StartDocPortRecordsBoundedNames) {
    HANDLE h = Open();
    std::string doc600(600, 'd'), printer600(600, 'p');
    DOC_INFO_1 one = {const_cast<LPSTR>("Letter"), NULL, NULL};
    DOC_INFO_2 two = {const_cast<LPSTR>("Memo"), NULL, NULL, 0, 0};
    DOC_INFO_1 unnamed = {NULL, NULL, NULL};
    DOC_INFO_1 longDoc = {const_cast<LPSTR>(doc600.c_str()), NULL, NULL};
    struct Case {
        const char* printer;
        DWORD level;
        void* info;
        std::string document;
        std::string printerStored;
    };
    const Case cases[] = {
        {"Office", 1, &one, "Letter", "Office"},
        {"Office", 2, &two, "Memo", "Office"},
        {"Office", 3, &one, "Noname", "Office"},
        {"Office", 1, NULL, "Noname", "Office"},
        {"Office", 1, &unnamed, "Noname", "Office"},
        {"Office", 1, &longDoc, std::string(511, 'd'), "Office"},
        {printer600.c_str(), 1, &one, "Letter", std::string(511, 'p')},
        {NULL, 1, &one, "Letter", ""},
    };
    // One handle serves every case with no EndDocPort between, so each start must replace all that
    // the last one stored: the null printer has to leave "" where 511 'p's stood.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", document " << c.document.substr(0, 10));
        ASSERT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(c.printer), 7, c.level, (LPBYTE)c.info));
        Peek p(h);
        EXPECT_EQ(std::string(p.job->header.documentName), c.document);
        EXPECT_EQ(std::string(p.job->header.printerName), c.printerStored);
        EXPECT_STREQ(p.job->header.portName, "VOLAX1");
        EXPECT_TRUE(p.job->firstWrite);
        EXPECT_FALSE(p.job->jobFailed);
        EXPECT_EQ(p.job->managerWindow, nullptr);
    }
    ASSERT_TRUE(table.pfnEndDocPort(h));
    {
        Peek p(h);
        EXPECT_STREQ(p.job->header.documentName, "") << "EndDocPort empties the names";
        EXPECT_STREQ(p.job->header.printerName, "");
        // The port name belongs to the open handle and not to the job, so it outlasts EndDocPort.
        EXPECT_STREQ(p.job->header.portName, "VOLAX1");
    }
    table.pfnClosePort(h);
}

TEST_F(JobTest, ReadPortDeliversNothingAfterTenMilliseconds) {
    HANDLE h = Open();
    // The 0xAB pattern and the 0xDEAD count show the outcome: the call succeeds, sets the count to
    // 0 and writes nothing to the buffer.
    std::vector<BYTE> big(1 << 16, 0xAB);
    DWORD read = 0xDEAD;
    EXPECT_TRUE(table.pfnReadPort(h, big.data(), (DWORD)big.size(), &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(host::SleptMilliseconds(), 10u);
    EXPECT_EQ(big, std::vector<BYTE>(1 << 16, 0xAB));
    EXPECT_TRUE(table.pfnSetPortTimeOuts(h, NULL, 0));
    EXPECT_TRUE(table.pfnClosePort(h));
    SetLastError(kUntouched);
    EXPECT_FALSE(table.pfnClosePort(NULL)) << "no handle is no port";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(JobTest, HandleValidationKeepsTheCallersLastError) {
    // Finding the record behind a handle leaves the caller's last-error code alone.
    HANDLE h = Open();
    // Set after Open, so that only StartDocPort, which has to find the record, could change it.
    SetLastError(kUntouched);
    Start(h);
    EXPECT_EQ(GetLastError(), kUntouched);
    table.pfnClosePort(h);
}

}  // namespace
