// A member that refuses one job for its content (an IPP printer that cannot print that
// document) is not broken: the job goes on to the next member, the member stays up for the
// next job, and a job that every member refused fails at once with the reason, under each
// policy.
#include <gtest/gtest.h>

#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool.h"

#include <map>

namespace {

using namespace jobmanager;

// Drives a Pool through deliveries that end in kRefused and looks at three results: the job's
// record, the state of the member that refused, and what Next hands out afterwards. A test adds a
// job, takes its delivery with Next and ends it with End, which finds the assignment in started
// under the name Next returned, so Next has to come first. Every port gets the same plan.
class PoolRefusalTest : public ::testing::Test {
protected:
    PoolRefusalTest() {
        RetrySETTINGS retry;
        retry.firstPause = 100;
        retry.maxPause = 1000;
        retry.limit = 3;
        pool.SetRetry(retry);
    }
    void Add(const std::string& file, const std::string& turn) {
        JobRecord r;
        r.file = file;
        r.names.port = "P";
        r.destination = turn;
        r.size = 10;
        pool.Add(r, now);
    }
    Pool::Plans Plans() {
        return [this](const std::string&) { return plan; };
    }
    // The next delivery as "file>member"; "" when none can start.
    std::string Next() {
        ASSIGNMENT a;
        DWORD wait = 0;
        if (!pool.Next(now, 1000, Plans(), &a, &wait)) return "";
        started[a.record.file + ">" + a.member] = a;
        return a.record.file + ">" + a.member;
    }
    // Gives back only the first record Finish changed, and a default one when it changed none, so
    // a test that reads a field relies on its job being first in that list.
    JobRecord End(const std::string& which, Outcome outcome, const std::string& reason = "") {
        ASSIGNMENT a = started[which];
        started.erase(which);
        std::vector<JobRecord> changed = pool.Finish(a, outcome, reason, now, 2000, Plans());
        return changed.empty() ? JobRecord() : changed[0];
    }
    MemberState StateOf(const std::string& name) {
        for (const MemberSTATUS& m : pool.Members())
            if (m.name == name) return m.state;
        // An unknown name reads as down, so a check for kIdle also proves that the pool knows the
        // member.
        return MemberState::kDown;
    }

    Pool pool;
    PortPLAN plan;
    std::map<std::string, ASSIGNMENT> started;
    // None of the tests moves it, so a member that gets a job after a refusal cannot owe that to a
    // pause running out.
    DWORD now = 0xFFFFFF00u;
};

TEST_F(PoolRefusalTest, TheJobGoesOnAndTheMemberStaysUp) {
    for (Policy policy : {Policy::kRoundRobin, Policy::kFailover}) {
        SCOPED_TRACE(PolicyText(policy));
        // j1 and j2 are added again under each policy, so nothing the first one left behind may
        // steer the second.
        pool = Pool();
        started.clear();
        plan.members = {"A", "B"};
        plan.policy = policy;
        Add("j1", "A");
        ASSERT_EQ(Next(), "j1>A");
        JobRecord r = End("j1>A", Outcome::kRefused, "client-error-document-format-not-supported");
        EXPECT_EQ(r.state, JobState::kQueued);
        EXPECT_EQ(r.rounds, 0u);
        ASSERT_EQ(r.tried.size(), 1u);
        EXPECT_EQ(r.tried[0], "A refused the job: client-error-document-format-not-supported");
        EXPECT_EQ(StateOf("A"), MemberState::kIdle) << "the printer is not down for the job's content";
        ASSERT_EQ(Next(), "j1>B") << "not back to the member that refused it";
        EXPECT_EQ(End("j1>B", Outcome::kTaken).state, JobState::kDelivered);
        // The next job goes to A at once: no retry pause for it.
        Add("j2", "A");
        EXPECT_EQ(Next(), "j2>A");
        EXPECT_EQ(End("j2>A", Outcome::kTaken).state, JobState::kDelivered);
    }
}

TEST_F(PoolRefusalTest, AJobEveryMemberRefusedFailsAtOnce) {
    plan.members = {"A", "B"};
    Add("j1", "A");
    ASSERT_EQ(Next(), "j1>A");
    End("j1>A", Outcome::kRefused, "unsupported document-format");
    ASSERT_EQ(Next(), "j1>B");
    JobRecord r = End("j1>B", Outcome::kRefused, "document-format-error");
    // The limit of three rounds does not come into it: two attempts, one at each member, cover the
    // whole plan.
    EXPECT_EQ(r.state, JobState::kFailed) << "no member takes it; trying again would not change that";
    EXPECT_EQ(r.error, "B refused the job: document-format-error");
    EXPECT_EQ(r.attempts, 2u);
    EXPECT_EQ(Next(), "");
    EXPECT_FALSE(pool.Queued("j1"));
    EXPECT_EQ(StateOf("A"), MemberState::kIdle);
    EXPECT_EQ(StateOf("B"), MemberState::kIdle);
}

TEST_F(PoolRefusalTest, UnderCopiesARefusedCopyFailsTheJobOnceTheOthersTookTheirs) {
    plan.members = {"A", "B"};
    plan.policy = Policy::kCopies;
    Add("j1", "A");
    ASSERT_EQ(Next(), "j1>A");
    ASSERT_EQ(Next(), "j1>B");
    // B is still sending its copy, so the refusal alone does not settle the job.
    EXPECT_EQ(End("j1>A", Outcome::kRefused, "unsupported").state, JobState::kPrinting);
    EXPECT_EQ(Next(), "") << "A is not given its copy again";
    JobRecord r = End("j1>B", Outcome::kTaken);
    EXPECT_EQ(r.state, JobState::kFailed);
    EXPECT_EQ(r.copies, std::vector<std::string>{"B"});
    // The error names A although B's delivery was the last to end, and copies keeps B, so the
    // record tells which copy came out and which did not.
    EXPECT_NE(r.error.find("A refused"), std::string::npos) << r.error;
    EXPECT_FALSE(pool.Queued("j1"));
}

}  // namespace
