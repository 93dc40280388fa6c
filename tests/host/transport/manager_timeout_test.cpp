// A job manager that stops answering: every message waits at most the time-out ("ManagerTimeout",
// default 60 s), and one that goes unanswered fails the job as a refused packet does and leaves
// no job complete there. On the virtual clock.
#include "job_fixture.h"
#include "core/registry_layout.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;
const DWORD kUntouched = 4321;

class ManagerTimeoutTest : public JobTest {
protected:
    void SetTimeout(DWORD milliseconds) {
        host::RegistrySetValue(kRoot, MONITOR_VALUE_MANAGER_TIMEOUT, REG_DWORD,
                               {(BYTE)milliseconds, (BYTE)(milliseconds >> 8), (BYTE)(milliseconds >> 16),
                                (BYTE)(milliseconds >> 24)});
    }
    // The job manager's thread takes `milliseconds` over the n-th message it gets (1 = the
    // first): that message is handled, and what is sent meanwhile waits for the thread.
    void StallAt(size_t n, DWORD milliseconds) {
        manager.behaviour.afterMessage = [this, n, milliseconds](const jobmanager::TraceEntry&) {
            if (manager.Trace().size() == n) host::StallWindow(manager.Window(), milliseconds);
        };
    }
    // Clock milliseconds that `call` took.
    template <typename Call>
    static DWORD Took(Call call) {
        DWORD before = GetTickCount();
        call();
        return GetTickCount() - before;
    }
};

// The messages of a job of two writes, in order: 1 OpenChannel, 2 BeginJob, 3 QueryWait,
// 4 header, 5 QueryReceived, 6 data; 7 QueryReceived, 8 data; 9 EndJob, 10 CloseChannel. One of
// them takes the job manager 5 s, ten times the time-out. The job manager answers on channel 0,
// so that an unanswered send, whose result is 0, would pass for an acknowledgement and for a
// byte count of 0 if it were taken as an answer.
struct UnansweredRow {
    const char* message;
    size_t stallAt;
    int failingCall;  // 1, 2: the writes; 3: EndDocPort
    DWORD took;       // the failing call: the message, with a channel AbortJob, and at the
                      // end CloseChannel
};
void PrintTo(const UnansweredRow& row, std::ostream* out) {
    *out << row.message;
}

class UnansweredMessageTest : public ManagerTimeoutTest, public testing::WithParamInterface<UnansweredRow> {};

TEST_P(UnansweredMessageTest, FailsTheJob) {
    const UnansweredRow& row = GetParam();
    SCOPED_TRACE(row.message);
    SetTimeout(500);
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {0x100};
    StallAt(row.stallAt, 5000);

    HANDLE h = Open();
    Start(h);
    for (int call = 1; call <= row.failingCall; ++call) {
        SetLastError(kUntouched);
        DWORD written = 0xDEAD;
        BOOL ok = FALSE;
        DWORD took = Took([&] { ok = call < 3 ? Write(h, Bytes(10), &written) : table.pfnEndDocPort(h); });
        if (call < row.failingCall) {
            ASSERT_TRUE(ok) << "call " << call;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
        if (call < 3) EXPECT_EQ(written, 0u) << "nothing of the write counts as written";
        EXPECT_EQ(took, row.took);
    }
    size_t mark = manager.Trace().size();
    if (row.failingCall < 3) {
        // The job stays failed; EndDocPort closes a held channel, again within the bound.
        if (row.failingCall == 1) EXPECT_FALSE(Write(h, Bytes(10)));
        EXPECT_EQ(manager.Trace().size(), mark) << "a failed job sends nothing more";
        EXPECT_LE(Took([&] { EXPECT_TRUE(table.pfnEndDocPort(h)); }), 500u);
    }
    EXPECT_TRUE(host::MessageBoxes().empty());

    // It handled the slow message; what the monitor sent while it was busy (AbortJob,
    // CloseChannel) was cancelled at its time-out, as Windows cancels a sent message that the
    // thread has not taken, and never arrives.
    Sleep(10000);
    EXPECT_EQ(manager.Trace().size(), row.stallAt);
    // A slow EndJob still ended the job there: whether it was printed is the job manager's to
    // say, and the monitor, which could not know, reported a failure rather than a job that may
    // never have ended. No other job is complete.
    EXPECT_EQ(manager.Jobs().size(), row.failingCall == 3 ? 1u : 0u);
    table.pfnClosePort(h);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMessage, UnansweredMessageTest,
    testing::Values(UnansweredRow{"OpenChannel", 1, 1, 500},
                    UnansweredRow{"BeginJob", 2, 1, 1000},
                    UnansweredRow{"QueryWait", 3, 1, 1000},
                    UnansweredRow{"the header", 4, 1, 1000},
                    UnansweredRow{"QueryReceived before the first data", 5, 1, 1000},
                    UnansweredRow{"the first data", 6, 1, 1000},
                    UnansweredRow{"QueryReceived of the second write", 7, 2, 1000},
                    UnansweredRow{"the second data", 8, 2, 1000},
                    UnansweredRow{"EndJob", 9, 3, 1500}));

TEST_F(ManagerTimeoutTest, AJobManagerStoppedForLessThanTheTimeOutOnlyDelaysTheJob) {
    ASSERT_TRUE(manager.Create(NULL));
    StallAt(6, 20000);  // the first data packet, with the default of 60 s
    HANDLE h = Open();
    Start(h);
    DWORD written = 0;
    EXPECT_EQ(Took([&] { EXPECT_TRUE(Write(h, Bytes(64), &written)); }), 20000u);
    EXPECT_EQ(written, 64u);
    EXPECT_TRUE(Write(h, Bytes(8)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    ASSERT_EQ(manager.Jobs().size(), 1u);
    EXPECT_EQ(manager.Jobs()[0].size, 72u);
    table.pfnClosePort(h);
}

// Stopped for good: the job still ends, each message after at most the bound.
TEST_F(ManagerTimeoutTest, AJobManagerStoppedForGoodCostsTheJobABoundedTime) {
    ASSERT_TRUE(manager.Create(NULL));
    StallAt(4, 0xFFFFFFFFUL);  // from the header on
    HANDLE h = Open();
    Start(h);
    EXPECT_EQ(Took([&] { EXPECT_FALSE(Write(h, Bytes(64))); }), 120000u) << "the header and AbortJob, 60 s each";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
    EXPECT_EQ(Took([&] { EXPECT_TRUE(table.pfnEndDocPort(h)); }), 60000u) << "CloseChannel";
    EXPECT_TRUE(table.pfnClosePort(h));
    // The next job finds the window and waits for OpenChannel alone.
    h = Open();
    Start(h);
    EXPECT_EQ(Took([&] { EXPECT_FALSE(Write(h, Bytes(64))); }), 60000u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
    EXPECT_EQ(Took([&] { EXPECT_TRUE(table.pfnEndDocPort(h)); }), 0u) << "no channel is held";
    table.pfnClosePort(h);
}

// "ManagerTimeout" counts only as a REG_DWORD other than 0; it is read for every job.
TEST_F(ManagerTimeoutTest, TheTimeOutIsAPositiveDwordReadForEveryJob) {
    struct Case {
        const char* value;
        std::function<void()> set;
        DWORD timeout;
    };
    const Case cases[] = {
        {"REG_DWORD 750", [this] { SetTimeout(750); }, 750},
        {"REG_DWORD 0", [this] { SetTimeout(0); }, 60000},
        {"REG_SZ \"750\"", [] { host::RegistrySetString(kRoot, MONITOR_VALUE_MANAGER_TIMEOUT, "750"); }, 60000},
        {"REG_BINARY of 8 bytes", [] { host::RegistrySetValue(kRoot, MONITOR_VALUE_MANAGER_TIMEOUT, REG_BINARY, {0xEE, 2, 0, 0, 0, 0, 0, 0}); },
         60000},
        {"missing", [] {}, 60000},
    };
    ASSERT_TRUE(manager.Create(NULL));
    HANDLE h = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Sleep(3600000);  // the stall of the case before is over
        host::RegistrySetString(kRoot, MONITOR_VALUE_MANAGER_TIMEOUT, "");
        c.set();
        Start(h);
        StallAt(manager.Trace().size() + 4, 1800000);  // from the header on, for half an hour
        EXPECT_EQ(Took([&] { EXPECT_FALSE(Write(h, Bytes(4))); }), 2 * c.timeout) << "the header and AbortJob";
        EXPECT_EQ(Took([&] { table.pfnEndDocPort(h); }), c.timeout) << "CloseChannel";
        manager.behaviour.afterMessage = nullptr;
    }
    table.pfnClosePort(h);
}

}  // namespace
