// EndDocPort when the job manager is gone before the job's end: the job never reached EndJob,
// so it must not be reported as printed.
#include "job_fixture.h"

namespace {

TEST_F(JobTest, JobManagerGoneBeforeEndJobFailsEndDocPort) {
    ASSERT_TRUE(manager.Create(NULL));
    HANDLE h = Open();
    Start(h);
    ASSERT_TRUE(Write(h, Bytes(8)));
    ASSERT_TRUE(Write(h, Bytes(8)));
    manager.Vanish();  // after it acknowledged every write, before EndJob
    SetLastError(0);
    EXPECT_FALSE(table.pfnEndDocPort(h)) << "every write went through, but the job never ended";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
    EXPECT_TRUE(manager.Jobs().empty());

    // The handle is idle again: the next job starts afresh with the job manager that is there.
    jobmanager::ScriptedJobManager again;
    ASSERT_TRUE(again.Create(NULL));
    Start(h, "Next");
    EXPECT_TRUE(Write(h, Bytes(4)));
    EXPECT_TRUE(table.pfnEndDocPort(h));
    ASSERT_EQ(again.Jobs().size(), 1u);
    EXPECT_EQ(again.Jobs()[0].names.document, "Next");
    table.pfnClosePort(h);
}

TEST_F(JobTest, EndDocPortTakesAnyAnswerToEndJobFromAWindowThatIsThere) {
    ASSERT_TRUE(manager.Create(NULL));
    manager.behaviour.openChannelAnswers = {0x100};  // channel 0, where a vanished window also answers 0
    HANDLE h = Open();
    Start(h);
    ASSERT_TRUE(Write(h, Bytes(3)));
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // left from before: not the send's own result
    EXPECT_TRUE(table.pfnEndDocPort(h));
    EXPECT_EQ(manager.Jobs().size(), 1u);
    table.pfnClosePort(h);
}

}  // namespace
