// One job as the job manager sees it, step by step, and what a second job on the same handle
// shows it.
#include "job_fixture.h"

#include <string.h>

namespace {

using Lines = std::vector<std::string>;

TEST_F(JobTest, OneJobStepByStep) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {5};

    HANDLE h = Open();
    Start(h, "Quarterly report", "Office Printer");
    EXPECT_TRUE(manager.Trace().empty()) << "OpenPort and StartDocPort send nothing";

    std::vector<BYTE> first = Bytes(100), second = Bytes(7, 9);
    DWORD written = 0;
    ASSERT_TRUE(Write(h, first, &written));
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(Sent(), (Lines{
                           "C 00000007 = 5",         // OpenChannel, the handle's earlier channel 0
                           "C 00050001 = 0",         // BeginJob on channel 5
                           "C 00050006 = 0",         // QueryWait: go on
                           "P FAFF0500 1280 = 5050505",  // the header
                           "C 00050003 = 0",         // QueryReceived: nothing yet
                           "P FAFE0501 100 = 5050505",   // the data
                       }));
    for (const auto& e : manager.Trace()) {
        if (e.message == WM_PORTCOMMAND) EXPECT_EQ(e.lParam, 0);
        else EXPECT_TRUE(e.checkWordValid);
    }

    // The header as it went on the wire.
    const std::vector<BYTE>& header = manager.Trace()[3].bytes;
    ASSERT_EQ(header.size(), 1280u);
    const BYTE magic[4] = {0x3C, 0x3E, 0xBF, 0xA3};
    EXPECT_EQ(memcmp(header.data(), magic, 4), 0);
    for (int i = 4; i < 128; ++i) ASSERT_EQ(header[i], 0) << "offset " << i;
    EXPECT_STREQ((const char*)&header[128], "Quarterly report");
    EXPECT_STREQ((const char*)&header[640], "Office Printer");
    EXPECT_STREQ((const char*)&header[1152], "VOLAX1");
    // The data packet carries the spooler's own buffer, not a copy.
    EXPECT_EQ(manager.Trace()[5].lpData, (const void*)first.data());
    EXPECT_EQ(manager.Trace()[5].bytes, first);

    size_t mark = manager.Trace().size();
    ASSERT_TRUE(Write(h, second, &written));
    EXPECT_EQ(written, 7u);
    ASSERT_TRUE(Write(h, {}, &written)) << "a zero-byte write still goes out";
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Sent(mark), (Lines{
                               "C 00050003 = 64",  // 100 bytes held
                               "P FAFE0501 7 = 5050505",
                               "C 00050003 = 6B",  // 107 bytes held
                               "P FAFE0501 0 = 5050505",
                           }));

    mark = manager.Trace().size();
    ASSERT_TRUE(table.pfnEndDocPort(h));
    EXPECT_EQ(Sent(mark), (Lines{"C 00050005 = 0", "C 00050008 = 0"}));  // EndJob, CloseChannel
    mark = manager.Trace().size();
    EXPECT_TRUE(table.pfnClosePort(h));
    EXPECT_EQ(manager.Trace().size(), mark) << "ClosePort sends nothing";
    EXPECT_EQ(host::LiveHeapBlocks(), 0u);

    ASSERT_EQ(manager.Jobs().size(), 1u);
    const jobmanager::FinishedJob& job = manager.Jobs()[0];
    EXPECT_EQ(job.names.port, "VOLAX1");
    EXPECT_EQ(job.names.printer, "Office Printer");
    EXPECT_EQ(job.names.document, "Quarterly report");
    std::vector<BYTE> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(job.data, all);
}

TEST_F(JobTest, TwoJobsOnOneHandle) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {5, 9};
    HANDLE h = Open();
    Start(h, "A much longer first document name", "First printer");
    ASSERT_TRUE(Write(h, Bytes(10)));
    ASSERT_TRUE(table.pfnEndDocPort(h));

    size_t mark = manager.Trace().size();
    Start(h, "Second", "P2");
    EXPECT_EQ(manager.Trace().size(), mark) << "the first job's channel was closed by EndDocPort";
    ASSERT_TRUE(Write(h, Bytes(3)));
    Lines lines = Sent(mark);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "C 00050007 = 9") << "OpenChannel carries the handle's last channel";
    EXPECT_EQ(lines[1], "C 00090001 = 0");
    EXPECT_EQ(lines[3], "P F6FF0900 1280 = 9090909") << "the second job sends its own header";
    ASSERT_TRUE(table.pfnEndDocPort(h));
    ASSERT_EQ(manager.Jobs().size(), 2u);
    EXPECT_EQ(manager.Jobs()[1].names.document, "Second");
    EXPECT_EQ(manager.Jobs()[1].names.printer, "P2");
    EXPECT_EQ(manager.Jobs()[1].size, 3u);
    // Only the text up to each NUL counts; the rest of a longer earlier name may remain.
    const std::vector<BYTE>& header = manager.Trace()[mark + 3].bytes;
    // "Second" puts its NUL at index 6, and index 7 still holds the l of "longer": neither
    // EndDocPort nor StartDocPort clears the whole field.
    EXPECT_EQ(header[128 + 7], (BYTE)'l') << "remains of \"A much longer...\" after the NUL";
    table.pfnClosePort(h);
}

// A second StartDocPort must release the held channel, or the next OpenChannel would replace its
// number and leave it open. CloseChannel goes out with no EndJob before it, so the ten bytes never
// become a finished job.
TEST_F(JobTest, StartDocPortClosesTheChannelOfAnUnfinishedJob) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {5};
    HANDLE h = Open();
    Start(h);
    ASSERT_TRUE(Write(h, Bytes(10)));
    size_t mark = manager.Trace().size();
    Start(h, "Next");
    EXPECT_EQ(Sent(mark), (Lines{"C 00050008 = 0"}));
    EXPECT_EQ(manager.Jobs().size(), 0u) << "the unfinished job was dropped, not delivered";
    table.pfnClosePort(h);
}

// The channel is opened by the first write, so here EndDocPort has no job to end and no channel to
// close.
TEST_F(JobTest, AJobWithoutWritesSendsNothing) {
    ASSERT_TRUE(manager.Create(NULL));
    HANDLE h = Open();
    Start(h);
    ASSERT_TRUE(table.pfnEndDocPort(h));
    ASSERT_TRUE(table.pfnClosePort(h));
    EXPECT_TRUE(manager.Trace().empty());
}

// A positive answer to QueryWait is the number of milliseconds to sleep before asking again; zero
// or less lets the job go on. {30, 20, 0, 50} takes three queries and 30 + 20 = 50 ms, and its
// last 50 is never fetched. Twenty sevens stop at the tenth query, after 10 * 7 = 70 ms, and the
// header is sent all the same.
TEST_F(JobTest, WaitsAsTheJobManagerAsksAtMostTenTimes) {
    struct Case {
        std::deque<LONG> answers;
        unsigned queries;
        unsigned long long slept;
    };
    const Case cases[] = {
        {{0}, 1, 0},
        {{-5}, 1, 0},
        {{30, 20, 0, 50}, 3, 50},
        {std::deque<LONG>(20, 7), 10, 70},
    };
    for (const Case& c : cases) {
        // The clock total and the module state must start afresh for each case, so the steps of
        // SetUp are repeated here, the port's key included.
        host::Reset();
        ResetModuleState();
        DllEntryPoint(ownInstance, DLL_PROCESS_ATTACH, NULL);
        InitMonitor();
        host::RegistryCreateKey(PortsKey() + "\\VOLAX1");
        jobmanager::ScriptedJobManager m;
        ASSERT_TRUE(m.Create(NULL));
        m.behaviour.queryWaitAnswers = c.answers;
        HANDLE h = Open();
        Start(h);
        ASSERT_TRUE(Write(h, Bytes(4)));
        unsigned queries = 0;
        size_t headerAt = 0;
        for (size_t i = 0; i < m.Trace().size(); ++i) {
            if (m.Trace()[i].message == WM_PORTCOMMAND && m.Trace()[i].command == CMD_QUERY_WAIT) ++queries;
            // Index 0 can stand for "not found yet", since the trace begins with OpenChannel.
            if (m.Trace()[i].message == WM_COPYDATA && !headerAt) headerAt = i;
        }
        EXPECT_EQ(queries, c.queries) << "first answer " << c.answers.front();
        // OpenChannel and BeginJob are entries 0 and 1, so after three queries the header is entry
        // 5.
        EXPECT_EQ(headerAt, 2u + c.queries) << "the header follows the last query";
        EXPECT_EQ(host::SleptMilliseconds(), c.slept);
        table.pfnClosePort(h);
    }
}

}  // namespace
