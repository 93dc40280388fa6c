// The NT face on the host layer: its EnumPorts in UTF-16 (levels, sizes, packing, one
// enumeration), the Xcv requests that add, configure and delete ports, and the UI module's
// requests through the spooler's Xcv channel.
#include "language_modules.h"
#include "nt_fixture.h"

#include "core/xcv_request.h"
#include "dialog/check_list.h"
#include "tests/host/win32/host_spooler.h"
#include "resources/resource_ids.h"
#include "tests/host/win32/host_ui.h"

#include <functional>
#include <string>
#include <vector>

// Calls the NT monitor's function table and the UI module's table against the host layer's
// registry, spooler and scripted user. The base fixture starts the monitor, seeds the registry and
// registers both faces of the monitor with the spooler, and the derived fixtures add what their
// own group of tests needs. EnumPorts answers are compared with those of the 9x face, and Xcv
// requests are judged by their status and by the lists left in the registry. UI calls start from a
// scripted dialog and end in that same registry. Each test must leave no registry key and no Xcv
// handle open.
extern "C" PMONITORUI WINAPI InitializePrintMonitorUI();

namespace {

// Keeps the low byte of each UTF-16 unit, so it undoes W() for Latin-1 text only: U+00FC comes
// back as the byte 0xFC. A unit above 0xFF would lose its high byte and could compare equal to a
// different letter.
std::string Narrow(LPCWSTR text) {
    std::string s;
    for (; *text; ++text) s += (char)*text;
    return s;
}

// Fills buffers before a call, so that a byte the monitor wrote can be told from one it left
// alone. It differs from zero, which a cleared buffer or the high byte of a Latin-1 unit would
// show.
const unsigned char kFill = 0xCC;

// Common ground of the EnumPorts, Xcv and UI tests. It sets up the names a new port can collide
// with: two printer ports, one job manager destination, and whatever ports a test adds itself.
class NtFaceTest : public NtMonitorTest {
protected:
    void SetUp() override {
        NtMonitorTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the steps below would go on with a null function table.
        if (HasFatalFailure()) return;
        host::RegistrySetString(MONITOR_KEY, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
        InstallLanguageModule("C:\\Velmora\\VOLAX.ENU", "ENU");
        // The spooler lists its printer ports and this monitor's own, and reaches the monitor's
        // Xcv entries.
        host::AddPrinterPort("LPT1:");
        host::AddPrinterPort("COM1:");
        // The spooler gets both faces: the ANSI EnumPorts here, and on the next line the NT table
        // with its monitor handle, through which Xcv calls go.
        host::LoadPortMonitor(MONITOR_NAME, MonitorEnumPorts);
        host::LoadNtPortMonitor(MONITOR_NAME, nt, monitor);
        // The destination that the request table later tries to use as a port name, where it
        // expects ERROR_ALREADY_EXISTS.
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\Office");
        host::RegistryCreateKey(PortsKey());
    }
    // Runs after the test body even when an assertion ended it early, so a test that returns
    // between opening and closing a handle reports the leak here too.
    void TearDown() override {
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
        EXPECT_EQ(host::OpenXcvHandles(), 0u);
    }
    static std::string PortsKey() { return std::string(MONITOR_KEY "\\" PORTS_SUBKEY); }
    static std::string PortKey(const std::string& name) { return PortsKey() + "\\" + name; }
    // The list goes into the unnamed value of the port's key. Its length is that of the
    // std::string, so a list with NULs inside must be built with an explicit length, as in
    // std::string("LPT1:\0\0", 7).
    static void AddPort(const std::string& name, const std::string& list) {
        host::RegistryCreateKey(PortKey(name));
        host::RegistrySetValue(PortKey(name), "", REG_MULTI_SZ, std::vector<unsigned char>(list.begin(), list.end()));
    }
    // The stored list of a port, as bytes; "<none>" when the key is missing.
    static std::string StoredList(const std::string& port) {
        // A missing key and a key without a list give different marker texts, so a test that
        // expects a port to be gone does not pass on a port that merely lost its value.
        if (!host::RegistryKeyExists(PortKey(port))) return "<none>";
        DWORD type = 0;
        std::vector<unsigned char> data;
        if (!host::RegistryGetValue(PortKey(port), "", &type, &data)) return "<no list>";
        return std::string(data.begin(), data.end());
    }
};

// ---- EnumPorts ----

class NtEnumPortsTest : public NtFaceTest {
protected:
    struct Result {
        BOOL ok;
        DWORD error, needed, returned;
    };
    Result Enum(DWORD level, LPBYTE buffer, DWORD size, LPWSTR server = NULL) {
        Result r;
        // 77 and 4321 are marks that the call must overwrite or leave. A count of 0 afterwards
        // therefore proves that the monitor wrote it, and an error of 4321 that it left the last
        // error alone.
        r.needed = r.returned = 77;
        SetLastError(4321);
        r.ok = nt->pfnEnumPorts(monitor, server, level, buffer, size, &r.needed, &r.returned);
        // Read straight after the call, before anything else can change the last error.
        r.error = GetLastError();
        return r;
    }
    // The 9x face's answer for the same ports: what the NT face must give in UTF-16.
    std::vector<std::vector<std::string>> AnsiEntries(DWORD level) {
        // The first call has no buffer and only learns the size; the second fills a buffer of
        // exactly that size.
        DWORD needed = 0, returned = 0;
        MonitorEnumPorts(NULL, level, NULL, 0, &needed, &returned);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(MonitorEnumPorts(NULL, level, buffer.data(), needed, &needed, &returned));
        std::vector<std::vector<std::string>> entries;
        for (DWORD i = 0; i < returned; ++i) {
            if (level == 1) {
                // The entry's pointers lead into the local buffer, so the texts are copied into
                // strings before the buffer goes out of scope.
                entries.push_back({((PORT_INFO_1A*)buffer.data())[i].pName});
            } else {
                const PORT_INFO_2A& e = ((PORT_INFO_2A*)buffer.data())[i];
                entries.push_back({e.pPortName, e.pMonitorName, e.pDescription});
            }
        }
        return entries;
    }
};

TEST_F(NtEnumPortsTest, TheAnswerIsTheAnsiOneInUtf16PackedFromTheEnd) {
    AddPort("VOLAX1", "\0");
    AddPort("B\xFCro", "\0");  // a Latin-1 letter: U+00FC in UTF-16
    // A long name beside two short ones makes the string lengths uneven, so a wrong offset in the
    // packing shows up in the comparison below.
    AddPort(std::string(63, 'P'), "\0");
    for (DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        std::vector<std::vector<std::string>> expected = AnsiEntries(level);
        ASSERT_EQ(expected.size(), 3u);
        DWORD entrySize = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
        // The expected size is the entry array plus each string with its NUL, two bytes a
        // character. At level 1 the names take (7 + 5 + 64) * 2 = 152 bytes; with 8-byte pointers
        // the three entries add 24, which makes 176. At level 2 the monitor name and description
        // count once for each port, so they are not shared between entries.
        DWORD size = 3 * entrySize;
        for (const auto& entry : expected)
            for (const std::string& text : entry) size += (DWORD)(text.size() + 1) * sizeof(WCHAR);

        Result probe = Enum(level, NULL, 0);
        EXPECT_FALSE(probe.ok);
        EXPECT_EQ(probe.error, (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(probe.needed, size);
        EXPECT_EQ(probe.returned, 0u);

        // One byte short: refused, and the buffer stays as the caller left it.
        std::vector<BYTE> shortBuffer(size - 1, kFill);
        Result refused = Enum(level, shortBuffer.data(), size - 1);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(refused.needed, size);
        for (BYTE b : shortBuffer) ASSERT_EQ(b, kFill);

        // Exactly the size, and one byte more (an odd size: the strings still start at even bytes).
        for (DWORD room : {size, size + 1}) {
            SCOPED_TRACE(room);
            std::vector<BYTE> buffer(room, kFill);
            Result r = Enum(level, buffer.data(), room);
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.error, 4321u) << "success leaves the code alone";
            EXPECT_EQ(r.needed, size);
            ASSERT_EQ(r.returned, 3u);
            // Starts at the end of the buffer and sinks to the lowest string found, which shows
            // whether a gap remains between the entries and the strings.
            LPBYTE lowest = buffer.data() + room;
            for (DWORD i = 0; i < 3; ++i) {
                std::vector<LPWSTR> texts;
                if (level == 1) {
                    texts = {((PORT_INFO_1W*)buffer.data())[i].pName};
                } else {
                    const PORT_INFO_2W& e = ((PORT_INFO_2W*)buffer.data())[i];
                    texts = {e.pPortName, e.pMonitorName, e.pDescription};
                    EXPECT_EQ(e.fPortType, (DWORD)PORT_TYPE_WRITE);
                    EXPECT_EQ(e.Reserved, 0u);
                }
                for (size_t t = 0; t < texts.size(); ++t) {
                    LPBYTE at = (LPBYTE)texts[t];
                    // Each string must lie wholly behind the entry array; one that started inside
                    // it would overwrite an entry.
                    ASSERT_GE(at, buffer.data() + 3 * entrySize);
                    ASSERT_LT(at, buffer.data() + room);
                    EXPECT_EQ((at - buffer.data()) % 2, 0) << "UTF-16 starts at an even byte";
                    EXPECT_EQ(Narrow(texts[t]), expected[i][t]);
                    if (at < lowest) lowest = at;
                }
            }
            EXPECT_EQ(lowest, buffer.data() + 3 * entrySize) << "an exact buffer is full";
            // The first port's name ends at the buffer's last even byte.
            LPBYTE firstName = (LPBYTE)(level == 1 ? ((PORT_INFO_1W*)buffer.data())[0].pName
                                                   : ((PORT_INFO_2W*)buffer.data())[0].pPortName);
            // Clearing the lowest bit rounds an odd room down: 177 becomes 176. A first name of
            // six letters takes 14 bytes with its NUL, so it would start at 162.
            EXPECT_EQ(firstName + (expected[0][0].size() + 1) * sizeof(WCHAR), buffer.data() + (room & ~1u));
            if (room == size + 1) {
                EXPECT_EQ(buffer[room - 1], kFill) << "the odd byte is left alone";
            }
        }
    }
}

// The registry is read once per call that fits: the ports key's enumeration, not one to size
// the answer and another to fill it.
TEST_F(NtEnumPortsTest, OneEnumerationOfThePortsKey) {
    for (int n = 1; n <= 5; ++n) AddPort("VOLAX" + std::to_string(n), "\0");
    Result probe = Enum(2, NULL, 0);  // loads and caches the description
    std::vector<BYTE> buffer(probe.needed);
    // Taken after the probe, so that what the probe itself reads from the registry stays out of
    // the difference. The buffer has exactly the probed size, so the counted call is one that
    // fits.
    unsigned before = host::RegistryCallCount();
    Result r = Enum(2, buffer.data(), probe.needed);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.returned, 5u);
    // The ports key's open and close, and six enumerations (five ports, then the end).
    EXPECT_EQ(host::RegistryCallCount() - before, 2u + 6u);
}

TEST_F(NtEnumPortsTest, FailureTable) {
    AddPort("VOLAX1", "\0");
    Wide server = W("\\\\elsewhere");
    Wide local = W("");
    BYTE buffer[256];
    struct Case {
        const char* what;
        LPWSTR server;
        DWORD level;
        BOOL ok;
        DWORD error;  // 4321: left alone
    } cases[] = {
        // The spooler routed the call here: the name it passes on changes nothing.
        {"a server name, level 1", server.data(), 1, TRUE, 4321},
        {"a server name, level 2", server.data(), 2, TRUE, 4321},
        {"an empty server name is this machine", local.data(), 1, TRUE, 4321},
        {"a server name and level 3", server.data(), 3, FALSE, ERROR_INVALID_LEVEL},
        {"level 0", NULL, 0, FALSE, ERROR_INVALID_LEVEL},
        {"level 3", NULL, 3, FALSE, ERROR_INVALID_LEVEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Enum(c.level, buffer, sizeof buffer, c.server);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.returned, c.ok ? 1u : 0u);
        if (!c.ok) EXPECT_EQ(r.needed, 0u);
        // Levels 1 and 2 both begin with the port's name.
        if (c.ok && r.returned == 1) EXPECT_EQ(Narrow(((PORT_INFO_1W*)buffer)[0].pName), "VOLAX1");
    }
    SetLastError(4321);
    DWORD returned = 0;
    EXPECT_FALSE(nt->pfnEnumPorts(monitor, NULL, 1, buffer, sizeof buffer, NULL, &returned));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// ---- Xcv requests ----

class NtXcvTest : public NtFaceTest {
protected:
    // The request data of a port name and, unless `withList` is false, its destination list.
    static std::vector<BYTE> Request(const std::string& port, const std::vector<std::string>& list, bool withList) {
        // The stored form of a list is each name with its NUL and then one more NUL. LPT1: and
        // Office give 5 + 1 + 6 + 1 + 1 = 14 bytes, and an empty list is a single NUL.
        std::string stored;
        for (const std::string& name : list) stored += name + '\0';
        stored += '\0';
        DWORD size = 0;
        LPBYTE data = BuildPortRequest(port.c_str(), withList ? (const BYTE*)stored.data() : NULL,
                                       (int)stored.size(), &size);
        EXPECT_NE(data, nullptr);
        // The request is copied before it is released, so the table of cases can hold it by value
        // and no case has to free anything.
        std::vector<BYTE> bytes(data, data + size);
        ReleasePortRequest(data);
        return bytes;
    }
    // Sends one request over a handle of its own and gives back its status. The open must succeed
    // whatever rights were granted, so a missing right shows up as the status of the request and
    // not as a failed open. These requests return no data, hence the needed size of 0 in place of
    // the 77.
    DWORD Xcv(const char* request, std::vector<BYTE> data, ACCESS_MASK granted = SERVER_ACCESS_ADMINISTER) {
        HANDLE xcv = NULL;
        Wide object = W("");
        EXPECT_TRUE(nt->pfnXcvOpenPort(monitor, object.data(), granted, &xcv));
        Wide name = W(request);
        DWORD needed = 77;
        DWORD status = nt->pfnXcvDataPort(xcv, name.data(), data.data(), (DWORD)data.size(), NULL, 0, &needed);
        EXPECT_EQ(needed, 0u);
        EXPECT_TRUE(nt->pfnXcvClosePort(xcv));
        return status;
    }
};

TEST_F(NtXcvTest, PortRequests) {
    struct Case {
        const char* what;
        const char* request;
        std::vector<BYTE> data;
        ACCESS_MASK granted;
        DWORD status;
        std::vector<std::pair<std::string, std::string>> ports;  // each port's stored list afterwards
    };
    const std::vector<BYTE> noData;
    std::vector<BYTE> cutList = Request("VOLAX5", {"LPT1:"}, true);
    cutList.resize(cutList.size() - 2);  // without the list's final NUL
    const ACCESS_MASK admin = SERVER_ACCESS_ADMINISTER;
    const std::string one("A\0\0", 3);
    const Case cases[] = {
        {"AddPort of a new name", XCV_ADD_PORT, Request("VOLAX5", {"LPT1:", "Office"}, true), admin, ERROR_SUCCESS,
         {{"VOLAX5", std::string("LPT1:\0Office\0\0", 14)}, {"VOLAX1", one}}},
        {"AddPort of another monitor's port name", XCV_ADD_PORT, Request("LPT1:", {}, true), admin,
         ERROR_ALREADY_EXISTS, {{"LPT1:", "<none>"}}},
        {"AddPort of this monitor's port, in other letters", XCV_ADD_PORT, Request("volax1", {"COM1:"}, true), admin,
         ERROR_ALREADY_EXISTS, {{"VOLAX1", one}}},
        {"AddPort of a job manager destination's name", XCV_ADD_PORT, Request("Office", {}, true), admin,
         ERROR_ALREADY_EXISTS, {{"Office", "<none>"}}},
        {"AddPort of a name with a backslash", XCV_ADD_PORT, Request("A\\B", {}, true), admin, ERROR_INVALID_NAME,
         {{"A", "<none>"}}},
        {"AddPort whose list lacks its end", XCV_ADD_PORT, cutList, admin, ERROR_INVALID_PARAMETER,
         {{"VOLAX5", "<none>"}}},
        {"AddPort without the right to administer", XCV_ADD_PORT, Request("VOLAX5", {}, true), 0,
         ERROR_ACCESS_DENIED, {{"VOLAX5", "<none>"}}},
        {"ConfigurePort of a port", XCV_CONFIGURE_PORT, Request("VOLAX1", {"COM1:"}, true), admin, ERROR_SUCCESS,
         {{"VOLAX1", std::string("COM1:\0\0", 7)}}},
        {"ConfigurePort of a port without a key", XCV_CONFIGURE_PORT, Request("VOLAX9", {"COM1:"}, true), admin,
         ERROR_FILE_NOT_FOUND, {{"VOLAX9", "<none>"}}},
        {"ConfigurePort without the right to administer", XCV_CONFIGURE_PORT, Request("VOLAX1", {}, true), 0,
         ERROR_ACCESS_DENIED, {{"VOLAX1", one}}},
        {"DeletePort of a port", XCV_DELETE_PORT, Request("VOLAX1", {}, false), admin, ERROR_SUCCESS,
         {{"VOLAX1", "<none>"}}},
        {"DeletePort of a port without a key", XCV_DELETE_PORT, Request("VOLAX9", {}, false), admin,
         ERROR_FILE_NOT_FOUND, {{"VOLAX1", one}, {"VOLAX9", "<none>"}}},
        {"DeletePort of this monitor's port, in other letters", XCV_DELETE_PORT, Request("volax1", {}, false), admin,
         ERROR_SUCCESS, {{"VOLAX1", "<none>"}}},
        {"DeletePort with a list after the name", XCV_DELETE_PORT, Request("VOLAX1", {}, true), admin,
         ERROR_INVALID_PARAMETER, {{"VOLAX1", one}}},
        {"DeletePort without the right to administer", XCV_DELETE_PORT, Request("VOLAX1", {}, false), 0,
         ERROR_ACCESS_DENIED, {{"VOLAX1", one}}},
        {"a request of another name", "RenamePort", Request("VOLAX1", {}, false), admin, ERROR_INVALID_PARAMETER,
         {{"VOLAX1", one}}},
        {"no data", XCV_ADD_PORT, noData, admin, ERROR_INVALID_PARAMETER, {{"VOLAX1", one}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::RegistryCreateKey(PortsKey());
        AddPort("VOLAX1", one);
        EXPECT_EQ(Xcv(c.request, c.data, c.granted), c.status);
        for (const auto& port : c.ports) EXPECT_EQ(StoredList(port.first), port.second) << port.first;
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, PortsKey().c_str());
    }
}

// The handle is opened with no rights at all, and the query still succeeds; the port requests in
// the table above fail without the right to administer.
TEST_F(NtXcvTest, MonitorUiNamesTheUiModuleToAnyOpener) {
    HANDLE xcv = NULL;
    Wide object = W("");
    ASSERT_TRUE(nt->pfnXcvOpenPort(monitor, object.data(), 0, &xcv));
    Wide name = W(XCV_MONITOR_UI);
    WCHAR answer[32];
    DWORD needed = 0;
    // Sizes are in bytes: 4 bytes hold two characters, too few for the name. The needed size
    // counts the NUL, because sizeof of a string literal includes it; a name of three letters
    // would need 8 bytes.
    EXPECT_EQ(nt->pfnXcvDataPort(xcv, name.data(), NULL, 0, (PBYTE)answer, 4, &needed), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, sizeof MONITOR_UI_MODULE * sizeof(WCHAR));
    EXPECT_EQ(nt->pfnXcvDataPort(xcv, name.data(), NULL, 0, (PBYTE)answer, sizeof answer, &needed), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(Narrow(answer), MONITOR_UI_MODULE);
    EXPECT_TRUE(nt->pfnXcvClosePort(xcv));
}

// ---- Handles ----

// Port and Xcv handles are checked against the list of open ones: a handle closed twice is
// refused (FALSE, ERROR_INVALID_HANDLE) and cannot close, or reach, a handle opened since,
// even one whose record took the freed one's memory; one kind is never taken for the other.
TEST_F(NtFaceTest, AHandleClosedTwiceIsRefusedAndLeavesTheOthersOpen) {
    AddPort("VOLAX1", std::string("\0", 1));
    Wide port = W("VOLAX1");
    Wide object = W("");
    Wide monitorUi = W(XCV_MONITOR_UI);
    struct Kind {
        const char* what;
        std::function<HANDLE()> open;
        std::function<BOOL(HANDLE)> close;
        std::function<bool(HANDLE)> works;  // the handle still does its job
    };
    auto openPort = [&] {
        HANDLE h = NULL;
        EXPECT_TRUE(nt->pfnOpenPort(monitor, port.data(), &h));
        return h;
    };
    auto openXcv = [&] {
        HANDLE h = NULL;
        EXPECT_TRUE(nt->pfnXcvOpenPort(monitor, object.data(), SERVER_ACCESS_ADMINISTER, &h));
        return h;
    };
    auto closePort = [&](HANDLE h) { return nt->pfnClosePort(h); };
    auto closeXcv = [&](HANDLE h) { return nt->pfnXcvClosePort(h); };
    auto portWorks = [&](HANDLE h) {
        DWORD read = 77;
        return nt->pfnReadPort(h, NULL, 0, &read) != FALSE;
    };
    auto xcvWorks = [&](HANDLE h) {
        WCHAR answer[32];
        DWORD needed = 0;
        return nt->pfnXcvDataPort(h, monitorUi.data(), NULL, 0, (PBYTE)answer, sizeof answer, &needed) == ERROR_SUCCESS;
    };
    const Kind kinds[] = {
        {"port handles", openPort, closePort, portWorks},
        {"Xcv handles", openXcv, closeXcv, xcvWorks},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        HANDLE first = k.open();
        ASSERT_TRUE(k.close(first));
        HANDLE second = k.open();  // may take the first one's memory
        EXPECT_NE(second, first) << "a closed handle's value is not given out again at once";
        for (int again = 0; again < 2; ++again) {
            SetLastError(4321);
            EXPECT_FALSE(k.close(first));
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        }
        EXPECT_FALSE(k.works(first));
        EXPECT_TRUE(k.works(second)) << "the handle opened since is untouched";
        // A handle of the other kind is no handle of this one.
        const Kind& other = &k == &kinds[0] ? kinds[1] : kinds[0];
        HANDLE foreign = other.open();
        EXPECT_FALSE(k.close(foreign));
        EXPECT_FALSE(k.works(foreign));
        EXPECT_TRUE(other.works(foreign));
        EXPECT_TRUE(other.close(foreign));
        EXPECT_TRUE(k.close(second));
        EXPECT_FALSE(k.close(second));
    }
    EXPECT_EQ(host::LiveHeapBlocks(), 0u) << "every record freed, once";
}

// ---- The UI module, through the spooler's Xcv channel ----

class NtUiTest : public NtFaceTest {
protected:
    // Adds the UI table, a visible window to own dialogs and boxes, and one port whose stored list
    // is LPT1: alone.
    void SetUp() override {
        NtFaceTest::SetUp();
        ui = InitializePrintMonitorUI();
        ASSERT_NE(ui, nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Printer Properties";
        ASSERT_NE(RegisterClassA(&wc), 0);
        parent = CreateWindowExA(0, "Printer Properties", "", WS_VISIBLE, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_NE(parent, nullptr);
        AddPort("VOLAX1", std::string("LPT1:\0\0", 7));
    }
    PMONITORUI ui = nullptr;
    HWND parent = NULL;
};

// The UI module asks the spooler for administration before the dialog: a user it refuses is
// told why, in a box owned by the caller's window, and fills in no dialog for nothing.
TEST_F(NtUiTest, AddAndConfigureAskForAdministrationBeforeTheDialog) {
    struct Case {
        const char* entry;
        std::function<BOOL(PMONITORUI, HWND)> call;
        const char* created;  // the port the allowed call adds, or null
    };
    const Case cases[] = {
        {"AddPortUI", [](PMONITORUI ui, HWND parent) { return ui->pfnAddPortUI(NULL, parent, NULL, NULL); }, "VOLAX2"},
        {"ConfigurePortUI",
         [](PMONITORUI ui, HWND parent) {
             Wide port = W("VOLAX1");
             return ui->pfnConfigurePortUI(NULL, parent, port.data());
         },
         NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        bool shown = false;
        // Two steps are queued: one notes that a dialog appeared, the other presses OK. The
        // refused call must leave both waiting, and the allowed call below then uses the same two.
        // The lambda refers to a local of this iteration, so the step must be used up before the
        // iteration ends.
        host::user::Then([&](HWND) { shown = true; });
        host::user::Ok();
        host::SetSpoolerAdministrator(false);
        size_t boxes = host::MessageBoxes().size();
        SetLastError(4321);
        EXPECT_FALSE(c.call(ui, parent));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
        EXPECT_FALSE(shown) << "no dialog";
        EXPECT_EQ(host::user::StepsLeft(), 2u);
        ASSERT_EQ(host::MessageBoxes().size(), boxes + 1);
        const host::MessageBoxCall& box = host::MessageBoxes().back();
        EXPECT_EQ(box.owner, parent);
        EXPECT_NE(box.text.find("needs administrator rights"), std::string::npos) << box.text;
        EXPECT_EQ(box.caption, MONITOR_NAME);
        EXPECT_EQ(host::OpenXcvHandles(), 0u);
        // The language module that supplies the text of the box must be unloaded again on the
        // refused path as well.
        EXPECT_EQ(host::LoadedModuleCount(), 0);

        // With the rights, the same call shows the dialog and is carried out.
        host::SetSpoolerAdministrator(true);
        EXPECT_TRUE(c.call(ui, parent));
        EXPECT_TRUE(shown);
        EXPECT_EQ(host::user::StepsLeft(), 0u);
        if (c.created) EXPECT_TRUE(host::RegistryKeyExists(PortKey(c.created)));
        // The count is still the one from the refusal, so the allowed call showed no box of its
        // own.
        EXPECT_EQ(host::MessageBoxes().size(), boxes + 1);
    }
}

TEST_F(NtUiTest, DeletePortReachesTheMonitorOnlyForAnAdministrator) {
    Wide port = W("VOLAX1");
    host::SetSpoolerAdministrator(false);
    SetLastError(4321);
    EXPECT_FALSE(ui->pfnDeletePortUI(NULL, parent, port.data()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(host::RegistryKeyExists(PortKey("VOLAX1")));

    host::SetSpoolerAdministrator(true);
    EXPECT_TRUE(ui->pfnDeletePortUI(NULL, parent, port.data()));
    EXPECT_FALSE(host::RegistryKeyExists(PortKey("VOLAX1")));
    // Gone: a second delete says so rather than passing for done.
    SetLastError(4321);
    EXPECT_FALSE(ui->pfnDeletePortUI(NULL, parent, port.data()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    Wide server = W("\\\\elsewhere");
    SetLastError(4321);
    EXPECT_FALSE(ui->pfnDeletePortUI(server.data(), parent, port.data()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
}

// A stored value that is no list (64 KiB without a NUL): the user is told, in a box owned by the
// caller's window, before the dialog; OK with nothing changed stores an empty list through Xcv.
TEST_F(NtUiTest, ConfigureOfADamagedListSaysSoAndStoresWhatIsTicked) {
    std::string blob(65536, 'B');
    host::RegistrySetValue(PortKey("VOLAX1"), "", REG_BINARY, std::vector<unsigned char>(blob.begin(), blob.end()));
    int ticked = -1;
    host::user::Then([&](HWND dialog) {
        HWND box = GetDlgItem(dialog, IDC_PORT_LIST);
        ticked = 0;
        for (int i = 0; i < (int)SendMessageA(box, LB_GETCOUNT, 0, 0); ++i)
            ticked += GetCheckListItem(box, i)->state == CHECK_CHECKED ? 1 : 0;
    });
    host::user::Ok();
    Wide port = W("VOLAX1");
    size_t boxes = host::MessageBoxes().size();
    ASSERT_TRUE(ui->pfnConfigurePortUI(NULL, parent, port.data()));
    EXPECT_EQ(ticked, 0);
    ASSERT_EQ(host::MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(host::MessageBoxes().back().owner, parent);
    EXPECT_NE(host::MessageBoxes().back().text.find("port VOLAX1 is damaged"), std::string::npos);
    EXPECT_EQ(StoredList("VOLAX1"), std::string("\0", 1));
}

TEST_F(NtUiTest, ConfigureSendsTheTickedListAndCreatesNoPort) {
    // The catalogue: LPT1: (ticked, as stored), COM1:, Office. The user ticks COM1: as well.
    host::user::Click(IDC_PORT_LIST, 5, 1 * 16 + 8);
    // The click before this is at a height of 24, halfway down the second item when items are 16
    // high, which is COM1:. OK must be queued after it, or the dialog would close with only LPT1:
    // ticked.
    host::user::Ok();
    Wide port = W("VOLAX1");
    ASSERT_TRUE(ui->pfnConfigurePortUI(NULL, parent, port.data()));
    // LPT1: was ticked from the stored list and stays in: 5 + 1 + 5 + 1 + 1 = 13 bytes, in
    // catalogue order.
    EXPECT_EQ(StoredList("VOLAX1"), std::string("LPT1:\0COM1:\0\0", 13));

    // A port whose key went while its dialog was open is not made again by the store.
    host::user::Then([this](HWND) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, PortKey("VOLAX1").c_str()); });
    // The step before this deletes the key while the dialog is open, and only then is OK pressed,
    // so the request to store the list meets a port that is gone.
    host::user::Ok();
    SetLastError(4321);
    EXPECT_FALSE(ui->pfnConfigurePortUI(NULL, parent, port.data()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StoredList("VOLAX1"), "<none>");
}

}  // namespace
