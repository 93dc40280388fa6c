// A job the user deleted while it printed is never delivered: at EndDocPort the monitor looks
// at the job's status in the spooler (the printer and job id StartDocPort gave), aborts a job
// being deleted, deleted or restarted at the job manager, and otherwise ends it there; a
// spooler service is then told that the job was sent. Without a printer or a job id (as Wine's
// spooler gives) or for a job the spooler does not know, the job goes as it always did.
#include "job_fixture.h"

#include "core/face_rules.h"
#include "tests/host/win32/host_spooler.h"

namespace {

const char kPrinter[] = "Office Printer";
const DWORD kJobId = 17;

struct StatusCASE {
    const char* situation;
    DWORD status;
    bool delivered;
};

class SpoolerJobTest : public JobTest, public testing::WithParamInterface<bool> {
public:
    void SetUp() override {
        JobTest::SetUp();
        faceRules.serviceSpooler = GetParam();
        ASSERT_TRUE(manager.Create(NULL));
    }
    void TearDown() override {
        faceRules = FaceRULES();
        EXPECT_EQ(host::OpenPrinterHandles(), 0u);
        JobTest::TearDown();
    }
    // Starts a job of `printer` with `jobId` and writes 300 bytes; the status is set just
    // before EndDocPort, as a user deleting the job mid-print sets it.
    BOOL PrintOne(const char* printer, DWORD jobId, DWORD statusAtEnd) {
        HANDLE h = Open();
        DOC_INFO_1 info = {const_cast<LPSTR>("Report"), NULL, NULL};
        EXPECT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(printer), jobId, 1, (LPBYTE)&info));
        EXPECT_TRUE(Write(h, Bytes(300)));
        host::SetPrintJobStatus(kPrinter, kJobId, statusAtEnd);
        BOOL ended = table.pfnEndDocPort(h);
        table.pfnClosePort(h);
        return ended;
    }
};

TEST_P(SpoolerJobTest, AJobTheUserWithdrewIsAbortedAndNeverDelivered) {
    const StatusCASE cases[] = {
        {"printing", JOB_STATUS_PRINTING, true},
        {"no status bits", 0, true},
        {"paused after its data", JOB_STATUS_PAUSED | JOB_STATUS_PRINTING, true},
        {"deleting", JOB_STATUS_DELETING | JOB_STATUS_PRINTING, false},
        {"deleted", JOB_STATUS_DELETED, false},
        {"restarting", JOB_STATUS_RESTART | JOB_STATUS_PRINTING, false},
    };
    for (const StatusCASE& c : cases) {
        SCOPED_TRACE(c.situation);
        host::AddPrintJob(kPrinter, kJobId, JOB_STATUS_PRINTING);
        size_t before = manager.Jobs().size();
        manager.ClearTrace();
        EXPECT_TRUE(PrintOne(kPrinter, kJobId, c.status)) << "the spooler ends the job either way";
        EXPECT_EQ(manager.Jobs().size(), before + (c.delivered ? 1 : 0));
        EXPECT_EQ(manager.OpenChannels(), 0u);
        // The last two commands: EndJob or AbortJob, then CloseChannel.
        const auto& trace = manager.Trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[trace.size() - 2].wParam & 0xFFFF, (WPARAM)(c.delivered ? CMD_END_JOB : CMD_ABORT_JOB));
        EXPECT_EQ(trace.back().wParam & 0xFFFF, (WPARAM)CMD_CLOSE_CHANNEL);
        std::vector<DWORD> expected;
        if (c.delivered && GetParam()) expected.push_back(JOB_CONTROL_SENT_TO_PRINTER);
        EXPECT_EQ(host::PrintJobControls(kPrinter, kJobId), expected);
    }
}

// Nothing to look at: the job goes as it always did, and the spooler is told nothing.
TEST_P(SpoolerJobTest, WithoutAJobToLookAtTheJobIsDelivered) {
    struct Case {
        const char* situation;
        const char* printer;
        DWORD jobId;
    };
    host::AddPrintJob(kPrinter, kJobId, JOB_STATUS_PRINTING);
    const Case cases[] = {
        {"job id 0 and no printer name (Wine's spooler)", "", 0},
        {"job id 0", kPrinter, 0},
        {"a printer the spooler does not know", "Elsewhere", kJobId},
        {"a job id the spooler does not know", kPrinter, kJobId + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        size_t before = manager.Jobs().size();
        EXPECT_TRUE(PrintOne(c.printer, c.jobId, JOB_STATUS_DELETING));
        EXPECT_EQ(manager.Jobs().size(), before + 1);
    }
    EXPECT_TRUE(host::PrintJobControls(kPrinter, kJobId).empty());
}

// The printer is closed however the job ends: a ClosePort without EndDocPort, a second
// StartDocPort, a failed job.
TEST_P(SpoolerJobTest, ThePrinterIsClosedOnEveryWayOut) {
    host::AddPrintJob(kPrinter, kJobId, JOB_STATUS_PRINTING);
    DOC_INFO_1 info = {const_cast<LPSTR>("Report"), NULL, NULL};
    HANDLE h = Open();
    ASSERT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(kPrinter), kJobId, 1, (LPBYTE)&info));
    EXPECT_EQ(host::OpenPrinterHandles(), 1u);
    ASSERT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(kPrinter), kJobId, 1, (LPBYTE)&info));
    EXPECT_EQ(host::OpenPrinterHandles(), 1u) << "the first job's printer was closed";
    EXPECT_TRUE(Write(h, Bytes(10)));
    table.pfnClosePort(h);
    EXPECT_EQ(host::OpenPrinterHandles(), 0u) << "closed with the port";

    manager.behaviour.beginJobAnswers.push_back(0xFFFFFFFF);
    h = Open();
    ASSERT_TRUE(table.pfnStartDocPort(h, const_cast<LPSTR>(kPrinter), kJobId, 1, (LPBYTE)&info));
    EXPECT_FALSE(Write(h, Bytes(10)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    EXPECT_EQ(host::OpenPrinterHandles(), 0u);
    table.pfnClosePort(h);
    EXPECT_TRUE(host::PrintJobControls(kPrinter, kJobId).empty()) << "a failed job was not sent";
}

INSTANTIATE_TEST_SUITE_P(BothSpoolers, SpoolerJobTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Service") : std::string("Windows9x");
                         });

}  // namespace
