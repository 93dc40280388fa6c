// The job manager out of reach from a spooler that runs as a service: no message box (nobody
// would see it, and it would hold the spooler's thread), the write fails with the reason's
// code, the reason goes to the administrator's report, and no wait for the job manager's
// window is longer than the message time-out. The Windows 9x spooler keeps its boxes and its
// five-minute wait.
#include "job_fixture.h"

#include "core/face_rules.h"

#include <functional>

namespace {

struct ReportSEEN {
    DWORD code;
    std::string text;
};
std::vector<ReportSEEN> reports;

void RecordReport(DWORD code, LPCSTR text) {
    reports.push_back(ReportSEEN{code, text});
    SetLastError(777);  // a report may disturb the code; the failure's code is set after it
}

class ServiceSpoolerTest : public JobTest {
public:
    void SetUp() override {
        JobTest::SetUp();
        reports.clear();
        faceRules.serviceSpooler = TRUE;
        faceRules.reportFailure = RecordReport;
    }
    void TearDown() override {
        faceRules = FaceRULES();
        JobTest::TearDown();
    }
    void SetTimeout(DWORD ms) {
        host::RegistrySetValue(kRoot, "ManagerTimeout", REG_DWORD,
                               {(BYTE)ms, (BYTE)(ms >> 8), (BYTE)(ms >> 16), (BYTE)(ms >> 24)});
    }
};

TEST_F(ServiceSpoolerTest, AJobManagerOutOfReachFailsTheJobWithItsReasonAndNoBox) {
    struct Case {
        const char* situation;
        std::function<void(ServiceSpoolerTest&)> arrange;
        DWORD code;
        const char* reason;              // in the report
        unsigned long long waited;       // milliseconds of the clock spent waiting
    };
    const Case cases[] = {
        {"no ExePath", [](ServiceSpoolerTest&) {}, ERROR_FILE_NOT_FOUND, "the job manager is not installed", 0},
        {"ExePath is a REG_DWORD",
         [](ServiceSpoolerTest&) { host::RegistrySetValue(kRoot, "ExePath", REG_DWORD, {0x43, 0x3A, 0x5C, 0}); },
         ERROR_FILE_NOT_FOUND, "holds no usable \"ExePath\"", 0},
        {"ExePath names no program", [](ServiceSpoolerTest& t) { t.SetExePath("C:\\nowhere\\runhaven.exe"); },
         ERROR_FILE_NOT_FOUND, "could not be started", 0},
        {"the job manager ends at once",
         [](ServiceSpoolerTest& t) {
             t.SetExePath(kExe);
             host::RegisterProgram(kExe, [](const std::string&) { host::EndProcess(host::LastProcessId(), 2); });
         },
         ERROR_PROCESS_ABORTED, "ended without making its window", 10},
        // Runs on and never makes its window: given up after ManagerTimeout (3 s), not 300 s.
        {"the job manager never makes its window",
         [](ServiceSpoolerTest& t) {
             t.SetExePath(kExe);
             t.SetTimeout(3000);
             host::RegisterProgram(kExe, [](const std::string&) {});
         },
         ERROR_TIMEOUT, "was started but made no window in time", 3010},
        {"the same with the default time-out of 60 s",
         [](ServiceSpoolerTest& t) {
             t.SetExePath(kExe);
             host::RegisterProgram(kExe, [](const std::string&) {});
         },
         ERROR_TIMEOUT, "made no window in time", 60010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        host::Reset();
        ResetModuleState();
        reports.clear();
        faceRules.serviceSpooler = TRUE;
        faceRules.reportFailure = RecordReport;
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
        c.arrange(*this);
        HANDLE h = Open();
        Start(h, "Quarterly report");
        SetLastError(4321);
        DWORD written = 0xDEAD;
        EXPECT_FALSE(Write(h, Bytes(5), &written));
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(GetLastError(), c.code);
        EXPECT_EQ(host::SleptMilliseconds(), c.waited);
        EXPECT_TRUE(host::MessageBoxes().empty());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].code, c.code);
        EXPECT_NE(reports[0].text.find("job \"Quarterly report\" on port VOLAX1 failed: "), std::string::npos)
            << reports[0].text;
        EXPECT_NE(reports[0].text.find(c.reason), std::string::npos) << reports[0].text;
        // The job stays failed without a second report; EndDocPort sends nothing.
        EXPECT_FALSE(Write(h, Bytes(5)));
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(table.pfnEndDocPort(h));
        table.pfnClosePort(h);
        EXPECT_EQ(host::OpenProcessHandles(), 0u);
    }
}

// A job manager that makes its window within the time-out is awaited and gets the job.
TEST_F(ServiceSpoolerTest, AWindowMadeWithinTheTimeOutGetsTheJob) {
    SetExePath(kExe);
    SetTimeout(3000);
    host::RegisterProgram(kExe, [&](const std::string&) { host::At(2500, [&] { ASSERT_TRUE(manager.Create(NULL)); }); });
    HANDLE h = Open();
    Start(h);
    EXPECT_TRUE(Write(h, Bytes(40)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    table.pfnClosePort(h);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(manager.Jobs().size(), 1u);
    EXPECT_EQ(manager.Jobs()[0].size, 40u);
}

// A document name longer than the job's field is reported as the job carries it, cut.
TEST_F(ServiceSpoolerTest, TheReportNamesTheDocumentAsTheJobCarriesIt) {
    HANDLE h = Open();
    Start(h, std::string(600, 'd').c_str(), std::string(600, 'p').c_str());
    EXPECT_FALSE(Write(h, Bytes(5)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text.rfind("job \"" + std::string(511, 'd') + "\" on port VOLAX1 failed: the job manager", 0), 0u)
        << reports[0].text;
    table.pfnEndDocPort(h);
    table.pfnClosePort(h);
}

// The Windows 9x spooler runs in the user's session: its box, and the full wait for a window.
TEST_F(JobTest, TheWindows9xSpoolerWaitsFiveMinutesAndShowsItsBox) {
    SetExePath(kExe);
    host::RegistrySetValue(kRoot, "ManagerTimeout", REG_DWORD, {0xB8, 0x0B, 0, 0});  // 3000 ms
    host::RegisterProgram(kExe, [](const std::string&) {});
    HANDLE h = Open();
    Start(h);
    SetLastError(4321);
    EXPECT_FALSE(Write(h, Bytes(5)));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
    EXPECT_EQ(host::SleptMilliseconds(), 300010u);
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_EQ(host::MessageBoxes()[0].text, "Can not load Velmora Runhaven!");
    table.pfnEndDocPort(h);
    table.pfnClosePort(h);
}

}  // namespace
