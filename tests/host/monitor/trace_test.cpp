// The trace channel: with the REG_DWORD "Trace" of the monitor's key not 0 when the monitor
// initialises, every entry the spooler calls writes an OutputDebugStringA line and every failure
// one more with its code; off (missing, 0, another type), nothing is written. The caller's last
// error is what the entry leaves, whatever the debug output does.
#include "transport/job_fixture.h"

#include "core/trace.h"

namespace {

const char kPrefix[] = MONITOR_NAME ": ";

class TraceTest : public JobTest {
public:
    void TurnOn(DWORD value) {
        host::RegistrySetValue(kRoot, "Trace", REG_DWORD, {(BYTE)value, (BYTE)(value >> 8), 0, 0});
        InitMonitor();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : host::DebugLines()) lines.push_back(line);
        return lines;
    }
};

TEST_F(TraceTest, TheSwitchIsAPositiveDwordReadAtInitialisation) {
    struct Case {
        const char* situation;
        std::function<void()> arrange;
        bool on;
    };
    const Case cases[] = {
        {"missing", [] {}, false},
        {"0", [] { host::RegistrySetValue(kRoot, "Trace", REG_DWORD, {0, 0, 0, 0}); }, false},
        {"1", [] { host::RegistrySetValue(kRoot, "Trace", REG_DWORD, {1, 0, 0, 0}); }, true},
        {"REG_SZ \"1\"", [] { host::RegistrySetString(kRoot, "Trace", "1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        host::Reset();
        SetUp();
        c.arrange();
        InitMonitor();
        HANDLE h = NULL;
        table.pfnOpenPort(const_cast<LPSTR>("VOLAX1"), &h);
        table.pfnClosePort(h);
        EXPECT_EQ(!host::DebugLines().empty(), c.on);
    }
}

TEST_F(TraceTest, EveryEntryAndEveryFailureWithItsCode) {
    TurnOn(1);
    ASSERT_TRUE(manager.Create(NULL));
    HANDLE h = Open();
    Start(h);
    EXPECT_TRUE(Write(h, Bytes(300)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    table.pfnClosePort(h);
    SetLastError(4321);
    HANDLE none = NULL;
    EXPECT_FALSE(table.pfnOpenPort(const_cast<LPSTR>("NOPE"), &none));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_UNKNOWN_PORT) << "the code survives the trace";
    const std::string p = kPrefix;
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           p + "InitializeMonitorEx " + kRoot + "\n", p + "OpenPort VOLAX1\n",
                           p + "StartDocPort job 1\n", p + "WritePort bytes 300\n", p + "EndDocPort \n",
                           p + "ClosePort \n", p + "OpenPort NOPE\n", p + "OpenPort failed: error 1796\n"}));
}

// Lines are bounded whatever the names: a long one is cut, never overruns.
TEST_F(TraceTest, LongNamesAreCut) {
    TurnOn(1);
    std::string name(2000, 'x');
    WriteTraceText(name.c_str(), name.c_str());
    ASSERT_EQ(host::DebugLines().size(), 2u);
    EXPECT_EQ(host::DebugLines()[1], std::string(kPrefix) + std::string(64, 'x') + " " + std::string(300, 'x') + "\n");
}

}  // namespace
