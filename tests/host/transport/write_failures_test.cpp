// WritePort's failures, row by row: result, count written, last-error code, what reaches the
// job manager, and that the job stays failed afterwards.
#include "job_fixture.h"

#include "core/face_rules.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;
const DWORD kUntouched = 4321;  // the last-error code before the call, which every failure replaces

struct FailureRow {
    // Runs before the port is opened, so the job meets these answers from its very first write.
    const char* situation;
    std::function<void(JobTest&, jobmanager::ScriptedJobManager&)> arrange;
    int failingWrite;         // which write of the job fails (1 = the first)
    DWORD error;              // the code that says why
    const char* messageBox;   // or null
    Lines sentByFailingWrite; // what the job manager received from the failing write
};

class WriteFailureTest : public JobTest {
protected:
    // Plays one row through a whole job: arrange, open, start, the writes that must succeed, the
    // failing write, one write more, then EndDocPort and ClosePort. The box checks count from
    // zero, so one test can run only one row.
    void Run(const FailureRow& row) {
        SCOPED_TRACE(row.situation);
        row.arrange(*this, manager);
        HANDLE h = Open();
        Start(h);
        // With failingWrite 1 this loop does nothing. With 2 a single 10-byte write goes first, so
        // the job has begun and 10 bytes are sent when the failure comes.
        for (int i = 1; i < row.failingWrite; ++i) ASSERT_TRUE(Write(h, Bytes(10)));

        // What is traced from here on belongs to the failing write alone; the lines of the earlier
        // writes stay below the mark.
        size_t mark = manager.Trace().size();
        SetLastError(kUntouched);
        // A value that no write of 10 bytes could leave, so the zero below proves that the call
        // stored its count even though it failed.
        DWORD written = 0xDEAD;
        EXPECT_FALSE(Write(h, Bytes(10), &written));
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(Sent(mark), row.sentByFailingWrite);
        if (row.messageBox) {
            ASSERT_EQ(host::MessageBoxes().size(), 1u);
            EXPECT_EQ(host::MessageBoxes()[0].text, row.messageBox);
            EXPECT_EQ(host::MessageBoxes()[0].caption, "Velmora FWP Port");
            EXPECT_EQ(host::MessageBoxes()[0].owner, nullptr);
            EXPECT_EQ(host::MessageBoxes()[0].style, (UINT)MB_OK);
        } else {
            EXPECT_TRUE(host::MessageBoxes().empty());
        }

        // The job stays failed: a further write fails at once, sends nothing and says the job
        // is cancelled.
        mark = manager.Trace().size();
        // The code is set back once more, because in most rows the failing write left the same
        // ERROR_PRINT_CANCELLED that this write has to set itself.
        SetLastError(kUntouched);
        EXPECT_FALSE(Write(h, Bytes(10), &written));
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
        EXPECT_EQ(manager.Trace().size(), mark);
        EXPECT_LE(host::MessageBoxes().size(), 1u) << "one message box per failed job";

        // EndDocPort sends no EndJob for a failed job; only CloseChannel when a window is held.
        mark = manager.Trace().size();
        EXPECT_TRUE(table.pfnEndDocPort(h));
        Lines end = Sent(mark);
        // In the two rows without a window nothing was sent, so no channel is open and EndDocPort
        // has nothing to close.
        if (manager.Window() && !row.sentByFailingWrite.empty()) {
            ASSERT_EQ(end.size(), 1u);
            // The first ten characters are the kind and the command word without the answer:
            // channel 5 in the high half, command 8 in the low half.
            EXPECT_EQ(end[0].substr(0, 10), "C 00050008");
        } else {
            EXPECT_TRUE(end.empty());
        }
        EXPECT_TRUE(manager.Jobs().empty());
        EXPECT_TRUE(table.pfnClosePort(h));
    }
};

// The job manager hands out channel 5. That is the 5 in "C 00000007 = 5", in the high half of
// later commands such as 00050001, and in each byte of a full acknowledgement, 5050505.
void WithManager(JobTest&, jobmanager::ScriptedJobManager& m) {
    ASSERT_TRUE(m.Create(NULL));
    m.behaviour.openChannelAnswers = {5};
}

// The class stays registered but no window exists, so that FindWindowA itself sets no code
// and the row shows what the monitor sets.
void NoWindow(JobTest&, jobmanager::ScriptedJobManager& m) {
    ASSERT_TRUE(m.Create(NULL));
    m.Vanish();
}

// In the expected lines C is a command and P a packet with its size, and the answers are in
// hexadecimal: 500 is 1280 and A is 10. Once BeginJob is accepted, a failing write ends with
// command 4; a refused BeginJob has no job to give up and ends there.
const FailureRow kRows[] = {
    {"job manager window missing and ExePath unreadable", [](JobTest& t, jobmanager::ScriptedJobManager& m) { NoWindow(t, m); },
     1, ERROR_FILE_NOT_FOUND,
     "Velmora Runhaven not installed!", {}},
    {"job manager started but its window not found within 300000 ms",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         NoWindow(t, m);
         t.SetExePath(JobTest::kExe);
         // The program can be launched but does nothing, so its window never appears and the wait
         // ends in the timeout.
         host::RegisterProgram(JobTest::kExe, [](const std::string&) {});
     },
     1, ERROR_TIMEOUT, "Can not load Velmora Runhaven!", {}},
    {"BeginJob answered -1",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         WithManager(t, m);
         m.behaviour.beginJobAnswers = {0xFFFFFFFF};
     },
     1, ERROR_PRINT_CANCELLED, nullptr, {"C 00000007 = 5", "C 00050001 = FFFFFFFF"}},
    {"header packet not acknowledged",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         WithManager(t, m);
         // Packets are counted from 1 over the whole job, and the header is the first. An answer
         // of 0 stops the write before QueryReceived and before its data.
         m.behaviour.packetAnswers[1] = 0;
     },
     1, ERROR_PRINT_CANCELLED, nullptr,
     {"C 00000007 = 5", "C 00050001 = 0", "C 00050006 = 0", "P FAFF0500 1280 = 0", "C 00050004 = 0"}},
    {"QueryReceived differs from bytesSent",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         WithManager(t, m);
         // One answer for each write: 0 after the header, which is right because no data has gone
         // yet, then 9 where the first write has sent 10 bytes. The second write stops before its
         // packet.
         m.behaviour.queryReceivedAnswers = {0, 9};
     },
     2, ERROR_PRINT_CANCELLED, nullptr, {"C 00050003 = 9", "C 00050004 = 0"}},
    {"QueryReceived right after the header counts the header",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         WithManager(t, m);
         // The count must leave the header out, so 1280 is already wrong when 0 data bytes have
         // been sent.
         m.behaviour.queryReceivedAnswers = {1280};
     },
     1, ERROR_PRINT_CANCELLED, nullptr,
     {"C 00000007 = 5", "C 00050001 = 0", "C 00050006 = 0", "P FAFF0500 1280 = 5050505", "C 00050003 = 500",
      "C 00050004 = 0"}},
    {"data packet not acknowledged",
     [](JobTest& t, jobmanager::ScriptedJobManager& m) {
         WithManager(t, m);
         // Packet 3 is the data of the second write, after the header and the data of the first.
         // QueryReceived still answers A, the 10 bytes sent so far, so only the acknowledgement is
         // at fault.
         m.behaviour.packetAnswers[3] = 0x05050504;  // three bytes of four
     },
     2, ERROR_PRINT_CANCELLED, nullptr, {"C 00050003 = A", "P FAFE0501 10 = 5050504", "C 00050004 = 0"}},
};

// The rows are picked by position, so a row put in the middle of kRows shifts the ones behind it;
// add new rows at the end or renumber these.
TEST_F(WriteFailureTest, ExePathUnreadable) { Run(kRows[0]); }
TEST_F(WriteFailureTest, WindowNeverAppears) { Run(kRows[1]); }
TEST_F(WriteFailureTest, BeginJobRefused) { Run(kRows[2]); }
TEST_F(WriteFailureTest, HeaderNotAcknowledged) { Run(kRows[3]); }
TEST_F(WriteFailureTest, QueryReceivedDisagrees) { Run(kRows[4]); }
TEST_F(WriteFailureTest, QueryReceivedCountsNoHeader) { Run(kRows[5]); }
TEST_F(WriteFailureTest, DataNotAcknowledged) { Run(kRows[6]); }

// A write of bytes it was not given: refused at once, nothing sent and nothing started, and the
// job goes on with the next write, whole.
TEST_F(JobTest, ANullBufferWithACountIsRefusedAndTheJobGoesOn) {
    // With a path set, a write that went looking for the job manager would get past the
    // missing-path failure, so the empty lists below show that the buffer is checked first.
    SetExePath(kExe);
    HANDLE h = Open();
    Start(h);
    DWORD written = 0xDEAD;
    SetLastError(0);
    EXPECT_FALSE(table.pfnWritePort(h, NULL, 5, &written)) << "as the first write";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(host::Launches().empty());
    EXPECT_TRUE(host::MessageBoxes().empty());

    // The job manager exists only from here on. The refused write has not marked the job as
    // failed, so the next one can still begin it.
    ASSERT_TRUE(manager.Create(NULL));
    ASSERT_TRUE(Write(h, Bytes(7, 1)));
    size_t mark = manager.Trace().size();
    written = 0xDEAD;
    SetLastError(0);
    EXPECT_FALSE(table.pfnWritePort(h, NULL, 0x10000, &written)) << "in the middle of the job";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(manager.Trace().size(), mark) << "nothing reaches the job manager";
    ASSERT_TRUE(Write(h, Bytes(3, 9)));
    ASSERT_TRUE(table.pfnEndDocPort(h));
    ASSERT_EQ(manager.Jobs().size(), 1u);
    // The two accepted writes must join without a gap, 7 bytes and then 3, which gives 10 in all.
    std::vector<BYTE> expected = Bytes(7, 1), second = Bytes(3, 9);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(manager.Jobs()[0].data, expected);
    table.pfnClosePort(h);
}

// Bytes written outside a job (before StartDocPort, after EndDocPort) belong to no job: the
// write fails as for a handle that carries none, sends and keeps nothing, so that the next
// job holds exactly its own bytes. Both ways of sending: a packet per write (the 9x face) and
// gathered packets (the NT face), where the bytes were once taken and dropped later.
TEST_F(JobTest, AWriteOutsideAJobFailsAndKeepsNothing) {
    ASSERT_TRUE(manager.Create(NULL));
    struct Case {
        const char* situation;
        DWORD packetSize;
        bool afterAJob;  // the stray write follows a whole job's EndDocPort; else OpenPort alone
    };
    const Case cases[] = {
        {"after OpenPort, a packet per write", 0, false},
        {"after EndDocPort, a packet per write", 0, true},
        {"after OpenPort, gathered writes", 64 * 1024, false},
        {"after EndDocPort, gathered writes", 64 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        faceRules.packetSize = c.packetSize;
        HANDLE h = Open();
        if (c.afterAJob) {
            Start(h, "Earlier");
            ASSERT_TRUE(Write(h, Bytes(50, 3)));
            ASSERT_TRUE(table.pfnEndDocPort(h));
        }
        size_t jobs = manager.Jobs().size();
        size_t mark = manager.Trace().size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            DWORD written = 0xDEAD;
            SetLastError(kUntouched);
            EXPECT_FALSE(Write(h, Bytes(20, 40), &written));
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
            EXPECT_EQ(written, 0u);
        }
        EXPECT_EQ(manager.Trace().size(), mark) << "nothing reaches the job manager";

        Start(h, "Next");
        ASSERT_TRUE(Write(h, Bytes(30, 90)));
        ASSERT_TRUE(table.pfnEndDocPort(h));
        ASSERT_EQ(manager.Jobs().size(), jobs + 1);
        EXPECT_EQ(manager.Jobs().back().names.document, "Next");
        EXPECT_EQ(manager.Jobs().back().data, Bytes(30, 90)) << "the job's own bytes, no stray ones";
        EXPECT_TRUE(table.pfnClosePort(h));
        EXPECT_TRUE(host::MessageBoxes().empty());
    }
    faceRules = FaceRULES();
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);
}

TEST_F(JobTest, InvalidHandlesLeadToNoRecord) {
    HANDLE closed = Open();
    ASSERT_TRUE(table.pfnClosePort(closed));
    HGLOBAL foreignMoveable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    HGLOBAL foreignLarge = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PortJobDATA) + 16);
    HGLOBAL foreignFixed = GlobalAlloc(GMEM_ZEROINIT, sizeof(PortJobDATA));
    const HANDLE handles[] = {NULL, (HANDLE)0x12345678, closed, foreignMoveable, foreignLarge, foreignFixed};
    for (HANDLE h : handles) {
        SCOPED_TRACE(testing::Message() << "handle " << h);
        DOC_INFO_1 info = {const_cast<LPSTR>("doc"), NULL, NULL};
        SetLastError(0);
        EXPECT_FALSE(table.pfnStartDocPort(h, const_cast<LPSTR>("printer"), 1, 1, (LPBYTE)&info));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        BYTE b[4] = {1, 2, 3, 4};
        DWORD count = 0xDEAD;
        SetLastError(0);
        EXPECT_FALSE(table.pfnWritePort(h, b, sizeof b, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        count = 0xDEAD;
        SetLastError(0);
        EXPECT_FALSE(table.pfnReadPort(h, b, sizeof b, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(table.pfnEndDocPort(h));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(table.pfnClosePort(h)) << "a second close, or of no port, is refused";
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(host::LiveGlobalBlocks(), 3u) << "ClosePort leaves blocks that are not port records alone";
    for (HGLOBAL block : {foreignMoveable, foreignLarge, foreignFixed}) EXPECT_EQ(GlobalFree(block), nullptr);
}

// No job manager and no path are set up, so every write fails. The second write of a job adds no
// box, while a new StartDocPort on the same port clears the failure: 1 box after the first job, 2
// after the second.
TEST_F(JobTest, MessageBoxOncePerFailedJob) {
    HANDLE h = Open();
    for (int job = 1; job <= 2; ++job) {
        Start(h);
        EXPECT_FALSE(Write(h, Bytes(5)));
        EXPECT_FALSE(Write(h, Bytes(5)));
        ASSERT_TRUE(table.pfnEndDocPort(h));
        EXPECT_EQ(host::MessageBoxes().size(), (size_t)job) << "each new job tries again";
    }
    table.pfnClosePort(h);
}

}  // namespace
