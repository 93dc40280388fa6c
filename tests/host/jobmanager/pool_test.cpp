// The printer pool on its own: which job goes to which member and when, under each policy,
// with members failing, busy, paused; cancel and retry; and the texts it keeps (the pool's
// state file, the record's attempts, the control commands).
#include <gtest/gtest.h>

#include "core/manager_control.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool.h"

#include <functional>
#include <map>

namespace {

using namespace jobmanager;

// Plays the dispatcher's part against a Pool held in memory. A test adds jobs to ports, asks Next
// for deliveries until it returns an empty text, and reports how each went with End; the records
// End returns are those the pool changed, and Member shows how a printer stands. Time is the
// number now, moved by hand, so pauses and rates come out to the millisecond. Plans are read at
// the moment of each call, which lets a test change a port between two calls. Tests without the
// fixture check the tick clock, the kept texts and the control commands.
class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        retry.firstPause = 100;
        retry.maxPause = 1000;
        retry.limit = 3;
        pool.SetRetry(retry);
    }
    // The plan is looked up when the pool asks, not when the function is made, and a port not
    // entered in plans gets an empty plan, which is how a port without destinations comes about.
    Pool::Plans Plans() {
        return [this](const std::string& port) { return plans[port]; };
    }
    void Add(const std::string& file, const std::string& port, const std::string& turn, unsigned long long size = 10) {
        JobRecord r;
        r.file = file;
        r.names.port = port;
        r.destination = turn;
        r.size = size;
        pool.Add(r, now);
    }
    // The next delivery as "file>member"; "" when none can start.
    std::string Next() {
        ASSIGNMENT a;
        // wait belongs to the fixture, so that after an empty answer a test can read how long the
        // pool would have the dispatcher sleep.
        if (!pool.Next(now, 1000, Plans(), &a, &wait)) return "";
        // Job and member together make the key: under copies one job has several deliveries going
        // at once.
        started[a.record.file + ">" + a.member] = a;
        return a.record.file + ">" + a.member;
    }
    std::vector<JobRecord> End(const std::string& which, Outcome outcome, const std::string& reason = "") {
        auto it = started.find(which);
        EXPECT_NE(it, started.end()) << which << " was not started";
        if (it == started.end()) return {};
        ASSIGNMENT a = it->second;
        started.erase(it);
        return pool.Finish(a, outcome, reason, now, 2000, Plans());
    }
    MemberSTATUS Member(const std::string& name) {
        for (const MemberSTATUS& m : pool.Members())
            if (m.name == name) return m;
        // A misspelled name fails the test here instead of passing for a member in its default
        // state.
        ADD_FAILURE() << name << " is not known";
        return MemberSTATUS();
    }

    // The pause starts at 100 ms, doubles with each failure in a row and is held at 1000; a job
    // has three rounds. The settings are kept beside the pool because some tests change one and
    // hand them over again, or build a new Pool from them.
    RetrySETTINGS retry;
    Pool pool;
    std::map<std::string, PortPLAN> plans;
    std::map<std::string, ASSIGNMENT> started;
    Ticks now = 0xFFFFFF00u;  // past 2^32 while the tests run
    DWORD wait = 0;
};

TEST_F(PoolTest, EveryMemberPrintsAtOnceAndAJobTakesTheFirstFreeOneFromItsTurn) {
    plans["P"].members = {"A", "B", "C"};
    Add("j1", "P", "A");
    Add("j2", "P", "B");
    Add("j3", "P", "C");
    Add("j4", "P", "A");
    EXPECT_EQ(Next(), "j1>A") << "with every member idle the order is the round robin";
    EXPECT_EQ(Next(), "j2>B");
    EXPECT_EQ(Next(), "j3>C");
    EXPECT_EQ(Next(), "") << "all busy: the job waits for the first to come free";
    EXPECT_EQ(wait, INFINITE);
    EXPECT_EQ(pool.Active(), 3u);
    EXPECT_EQ(Member("B").state, MemberState::kPrinting);
    EXPECT_EQ(Member("B").job, "j2");
    End("j2>B", Outcome::kTaken);
    EXPECT_EQ(Next(), "j4>B") << "its turn is A, which is busy: the free member takes it";
}

TEST_F(PoolTest, ASmallJobDoesNotWaitBehindABigOneWhileAMemberIsIdle) {
    plans["P"].members = {"A", "B"};
    Add("big", "P", "A", 16 << 20);
    EXPECT_EQ(Next(), "big>A");
    Add("small", "P", "A", 10000);
    EXPECT_EQ(Next(), "small>B");
}

TEST_F(PoolTest, PortsThatShareNoMemberNeverWaitForEachOther) {
    plans["P1"].members = {"A"};
    plans["P2"].members = {"B"};
    Add("p1a", "P1", "A");
    // p1b stands ahead of p2a in the order of arrival, so the pool has to look past a job that
    // cannot start to find one that can.
    Add("p1b", "P1", "A");
    Add("p2a", "P2", "B");
    EXPECT_EQ(Next(), "p1a>A");
    EXPECT_EQ(Next(), "p2a>B") << "P1's second job waits for A; P2's job goes past it";
    EXPECT_EQ(Next(), "");
}

TEST_F(PoolTest, AMemberSharedByTwoPortsTakesOneDeliveryAtATime) {
    plans["P1"].members = {"A"};
    plans["P2"].members = {"a"};  // the same printer, whatever the letter case
    Add("j1", "P1", "A");
    Add("j2", "P2", "a");
    EXPECT_EQ(Next(), "j1>A");
    EXPECT_EQ(Next(), "");
    End("j1>A", Outcome::kTaken);
    // The delivery carries the name as the plan of P2 spells it, although the pool counts both
    // spellings as one printer.
    EXPECT_EQ(Next(), "j2>a");
}

TEST_F(PoolTest, AFailedMemberIsPassedOverUntilItsPauseThatDoubles) {
    plans["P"].members = {"A", "B"};
    Add("j1", "P", "A");
    EXPECT_EQ(Next(), "j1>A");
    std::vector<JobRecord> changed = End("j1>A", Outcome::kFailed, "no answer");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].state, JobState::kQueued);
    EXPECT_EQ(changed[0].rounds, 0u) << "B is still up: no round is over";
    EXPECT_EQ(changed[0].tried, std::vector<std::string>{"A failed: no answer"});
    EXPECT_EQ(Member("A").state, MemberState::kDown);
    EXPECT_EQ(Member("A").error, "no answer");
    // j1 stays at B to the end of the test, which leaves A as the one member the later jobs can go
    // to and so brings its pauses into view.
    EXPECT_EQ(Next(), "j1>B") << "the job goes on to the next member at once";
    Add("j2", "P", "A");
    EXPECT_EQ(Next(), "") << "A is down and B busy: no time-out is spent on A";
    EXPECT_EQ(wait, 100u);
    now += 100;
    EXPECT_EQ(Next(), "j2>A") << "after its pause the next job due tries A again";
    End("j2>A", Outcome::kFailed, "no answer");
    // A failed for the second time at 100 ms, so it is due at 300; at 299 one millisecond is left,
    // and at 300 the older j2 goes ahead of j3.
    now += 199;
    Add("j3", "P", "A");
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(wait, 1u) << "the second pause is twice the first";
    now += 1;
    EXPECT_EQ(Next(), "j2>A");
    changed = End("j2>A", Outcome::kTaken);
    EXPECT_EQ(changed[0].state, JobState::kDelivered);
    EXPECT_EQ(changed[0].attempts, 2u);
    EXPECT_EQ(changed[0].tried, (std::vector<std::string>{"A failed: no answer", "A delivered"}));
    EXPECT_EQ(Member("A").state, MemberState::kIdle);
    EXPECT_EQ(Member("A").jobs, 1u);
    EXPECT_EQ(Member("A").bytes, 10u);
    EXPECT_EQ(Next(), "j3>A") << "A works again: no pause";
}

TEST_F(PoolTest, WithEveryMemberDownJobsWaitTheirRoundsInOrderAndFailAtTheLimit) {
    plans["P"].members = {"A"};
    Add("a", "P", "A");
    Add("b", "P", "A");
    EXPECT_EQ(Next(), "a>A");
    std::vector<JobRecord> changed = End("a>A", Outcome::kFailed, "refused");
    // A is the port's one member, so its failure leaves nobody to try. That ends the round for b
    // as well, though b was not sent anywhere; its record is among the changed ones this first
    // time so that it shows the reason.
    ASSERT_EQ(changed.size(), 2u) << "the round is over for every waiting job of the port";
    EXPECT_EQ(changed[0].file, "a");
    EXPECT_EQ(changed[0].rounds, 1u);
    EXPECT_EQ(changed[0].error, "A: refused");
    EXPECT_EQ(changed[1].file, "b");
    EXPECT_EQ(changed[1].rounds, 1u);
    EXPECT_EQ(changed[1].error, "A: refused") << "a job that waited says why, once";
    EXPECT_EQ(changed[1].attempts, 0u) << "it spent no time-out on a member known to be down";
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(wait, 100u);
    now += 100;
    EXPECT_EQ(Next(), "a>A") << "the older job first";
    changed = End("a>A", Outcome::kFailed, "no answer");
    ASSERT_EQ(changed.size(), 1u) << "a later round of a waiting job is not written: an outage costs one write a retry";
    EXPECT_EQ(changed[0].file, "a");
    JobRecord b;
    ASSERT_TRUE(pool.Record("b", &b));
    EXPECT_EQ(b.rounds, 2u) << "counted in memory";
    EXPECT_EQ(b.error, "A: no answer");
    // The rounds end at 0, 100 and 300 ms, since the second failure in a row doubled the pause. b
    // reaches the limit of three together with a, without one attempt of its own.
    now += 200;
    EXPECT_EQ(Next(), "a>A");
    changed = End("a>A", Outcome::kFailed, "refused");
    ASSERT_EQ(changed.size(), 2u) << "both failed: both records change";
    EXPECT_EQ(changed[0].state, JobState::kFailed) << "the third failed round reaches the limit";
    EXPECT_EQ(changed[1].file, "b");
    EXPECT_EQ(changed[1].state, JobState::kFailed);
    EXPECT_EQ(changed[1].rounds, 3u);
    EXPECT_EQ(pool.Size(), 0u);
}

// Thousands of jobs for a dead printer: each failed retry writes the one record it tried, not
// every waiting one (which the thread answering the monitor once waited behind).
TEST_F(PoolTest, EachRetryOfADeadPrinterWritesOneRecord) {
    // Well above the ten rounds below; with the fixture's limit of three the jobs would fail in
    // the third round and the loop would run dry.
    retry.limit = 1000;
    pool.SetRetry(retry);
    plans["P"].members = {"Dead"};
    for (int i = 0; i < 5000; ++i) Add("j" + std::to_string(10000 + i), "P", "Dead");
    size_t written = 0;
    for (int round = 0; round < 10; ++round) {
        std::string next = Next();
        ASSERT_EQ(next, "j10000>Dead") << round;
        written += End(next, Outcome::kFailed, "no answer").size();
        // As long as maxPause, so the printer is due again whatever its pause has grown to.
        now += 1000;
    }
    EXPECT_EQ(written, 5000u + 9u) << "the first round: every job says why it waits; then one a retry";
}

TEST_F(PoolTest, APortWithoutDestinationsWaitsItsPauseAndGoesOnceItHasOne) {
    Add("j", "P", "");
    // A job whose port has no members still comes out of Next, with an empty member name, so that
    // the caller can end it with a reason. That costs the job a round but no attempt.
    EXPECT_EQ(Next(), "j>");
    std::vector<JobRecord> changed = End("j>", Outcome::kFailed, "the port P has no destinations");
    EXPECT_EQ(changed[0].rounds, 1u);
    EXPECT_EQ(changed[0].attempts, 0u);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(wait, 100u);
    plans["P"].members = {"A"};
    EXPECT_EQ(Next(), "j>A") << "configured meanwhile: no need to sit out the pause";
}

TEST_F(PoolTest, APortsJobsStartInTheOrderTheyCame) {
    plans["P"].members = {"A"};
    plans["P"].policy = Policy::kFailover;
    Add("j1", "P", "A");
    Add("j2", "P", "A");
    EXPECT_EQ(Next(), "j1>A");
    End("j1>A", Outcome::kStopped);
    // kStopped puts no pause on A either: the time has not moved, and yet A gets the job again
    // ahead of j2.
    EXPECT_EQ(Next(), "j1>A") << "a stopped delivery leaves the job first in line";
    std::vector<JobRecord> changed = End("j1>A", Outcome::kStopped);
    EXPECT_EQ(changed[0].state, JobState::kQueued);
    EXPECT_EQ(changed[0].attempts, 0u) << "an attempt that runhaven's end cut short is not counted";
}

TEST_F(PoolTest, FailoverKeepsToTheFirstHealthyMember) {
    plans["P"].members = {"A", "B"};
    plans["P"].policy = Policy::kFailover;
    Add("j1", "P", "B");  // the round-robin turn does not matter
    Add("j2", "P", "B");
    EXPECT_EQ(Next(), "j1>A");
    EXPECT_EQ(Next(), "") << "A is busy, not down: the job waits for it";
    End("j1>A", Outcome::kFailed, "refused");
    EXPECT_EQ(Next(), "j1>B") << "A is down: the next one";
    EXPECT_EQ(Next(), "");
    End("j1>B", Outcome::kTaken);
    now += 100;
    // Both members are free at this point, so the order in the plan decides, not the turn at B
    // that the job came with.
    EXPECT_EQ(Next(), "j2>A") << "back to the first once it may be tried";
    End("j2>A", Outcome::kTaken);
    ASSERT_TRUE(pool.SetPaused("A", true, 3000));
    Add("j3", "P", "A");
    EXPECT_EQ(Next(), "j3>B") << "A paused: the next one";
}

TEST_F(PoolTest, CopiesGoToEveryMemberAndAFailedOneRetriesOnItsOwn) {
    plans["P"].members = {"Printer", "Archive"};
    plans["P"].policy = Policy::kCopies;
    Add("j", "P", "Printer");
    EXPECT_EQ(Next(), "j>Printer");
    EXPECT_EQ(Next(), "j>Archive");
    std::vector<JobRecord> changed = End("j>Printer", Outcome::kTaken);
    EXPECT_EQ(changed[0].state, JobState::kPrinting) << "the archive copy is still being sent";
    End("j>Archive", Outcome::kFailed, "disk full");
    // Printer is idle, but its copy is already in the record, and Archive is sitting out its
    // pause, so there is nothing to start.
    EXPECT_EQ(Next(), "");
    now += 100;
    EXPECT_EQ(Next(), "j>Archive") << "only the member that failed gets the job again";
    changed = End("j>Archive", Outcome::kTaken);
    EXPECT_EQ(changed[0].state, JobState::kDelivered);
    EXPECT_EQ(changed[0].copies, (std::vector<std::string>{"Printer", "Archive"}));
    EXPECT_EQ(Member("Printer").jobs, 1u);
    EXPECT_EQ(Member("Archive").jobs, 1u);
}

TEST_F(PoolTest, APausedMemberFinishesItsJobAndTakesNoNewOneUntilResumed) {
    plans["P"].members = {"A", "B"};
    Add("j1", "P", "A");
    EXPECT_EQ(Next(), "j1>A");
    ASSERT_TRUE(pool.SetPaused("A", true, 3000));
    EXPECT_FALSE(pool.SetPaused("nobody", true, 3000));
    // Paused is a flag beside the state, not a state of its own: A is printing and paused at the
    // same time, and the pause takes effect for the next job.
    EXPECT_EQ(Member("A").state, MemberState::kPrinting);
    End("j1>A", Outcome::kTaken);
    EXPECT_TRUE(Member("A").paused);
    Add("j2", "P", "A");
    Add("j3", "P", "B");
    EXPECT_EQ(Next(), "j2>B");
    EXPECT_EQ(Next(), "");
    pool.SetPaused("A", false, 4000);
    EXPECT_EQ(Next(), "j3>A");
}

TEST_F(PoolTest, ABusyMemberIsNotCountedAsAFailure) {
    plans["P"].members = {"A"};
    Add("j", "P", "A");
    EXPECT_EQ(Next(), "j>A");
    std::vector<JobRecord> changed = End("j>A", Outcome::kBusy, "printing another job");
    // With a count of rounds that stays at 0, the retry limit has no hold on a job whose printer
    // is busy; busyLimit ends it instead, as a later test shows.
    EXPECT_EQ(changed[0].rounds, 0u);
    EXPECT_EQ(changed[0].tried, std::vector<std::string>{"A busy: printing another job"});
    now += 100;
    EXPECT_EQ(Next(), "j>A");
}

TEST_F(PoolTest, CancelAndRetry) {
    plans["P"].members = {"A"};
    Add("j1", "P", "A");
    Add("j2", "P", "A");
    EXPECT_EQ(Next(), "j1>A");
    JobRecord r;
    // A waiting job is cancelled at once and its final record comes back here. One that is being
    // sent stays until Finish reports how its delivery ended, so the caller has to stop the sender
    // and wait for that outcome.
    EXPECT_EQ(pool.Cancel("j2", &r), Pool::CancelResult::kCancelled);
    EXPECT_EQ(r.state, JobState::kCancelled);
    EXPECT_EQ(pool.Cancel("j1", &r), Pool::CancelResult::kStopping) << "being sent: its delivery is to stop";
    EXPECT_EQ(pool.Cancel("nothing", &r), Pool::CancelResult::kNotQueued);
    std::vector<JobRecord> changed = End("j1>A", Outcome::kCancelled, "job 5 cancelled at ipp://printer/ipp");
    EXPECT_EQ(changed[0].state, JobState::kCancelled) << "a cancelled job is not tried again";
    EXPECT_EQ(changed[0].tried, std::vector<std::string>{"A cancelled (job 5 cancelled at ipp://printer/ipp)"})
        << "what became of it at the printer";
    EXPECT_EQ(Member("A").state, MemberState::kIdle) << "a stopped delivery says nothing against its member";
    EXPECT_EQ(pool.Size(), 0u);

    Add("j3", "P", "A");
    EXPECT_EQ(Next(), "j3>A");
    End("j3>A", Outcome::kFailed, "refused");
    EXPECT_EQ(Next(), "");
    JobRecord retried;
    // Time has not moved since the failure, so the 100 ms pause of A would still hold; Retry lifts
    // it along with the job's rounds and error.
    EXPECT_TRUE(pool.Retry("j3", now, Plans(), &retried));
    EXPECT_EQ(retried.file, "j3");
    EXPECT_EQ(retried.error, "") << "the old error does not stay with the job retried";
    EXPECT_EQ(retried.rounds, 0u);
    EXPECT_EQ(retried.tried, std::vector<std::string>{"A failed: refused"}) << "what it went through stays";
    EXPECT_EQ(Next(), "j3>A") << "retry tries the down member at once";
    EXPECT_FALSE(pool.Retry("gone", now, Plans(), &retried));
}

TEST_F(PoolTest, AStreamThatWentOutWholeIsRecordedAsDeliveredBeforeTheClose) {
    plans["P"].members = {"A"};
    plans["C"].members = {"A", "B"};
    plans["C"].policy = Policy::kCopies;
    Add("j", "P", "A");
    Add("c", "C", "A");
    EXPECT_EQ(Next(), "j>A");
    // Called between the end of the stream and the end of the delivery. The record it returns is
    // the one to save, so it already says delivered while member still names the printer; Finish
    // empties member later.
    JobRecord saved = pool.StreamEnded("j", "A");
    EXPECT_EQ(saved.state, JobState::kDelivered) << "what a restart finds: not to be sent again";
    EXPECT_EQ(saved.deliveredTo, "A");
    EXPECT_EQ(saved.member, "A") << "A still has it until the close: counted to A at a restart";
    EXPECT_EQ(ShownState(saved), JobState::kPrinting) << "shown as A's own state shows it";
    EXPECT_TRUE(pool.StreamEnded("j", "B").file.empty()) << "no delivery of j to B";
    std::vector<JobRecord> changed = End("j>A", Outcome::kTaken, "the close was not seen");
    EXPECT_EQ(changed[0].state, JobState::kDelivered);
    EXPECT_TRUE(changed[0].member.empty());
    // A reason given along with kTaken is kept as the error of a delivered job, so a filled error
    // does not by itself mean failure.
    EXPECT_EQ(changed[0].error, "the close was not seen");

    EXPECT_EQ(Next(), "c>A");
    EXPECT_EQ(Next(), "c>B");
    saved = pool.StreamEnded("c", "B");
    EXPECT_EQ(saved.state, JobState::kPrinting) << "a copy is not the whole job";
    EXPECT_EQ(saved.copies, std::vector<std::string>{"B"});
    // StreamEnded has already put B among the copies, so Finish must find it there and not add it
    // again. The list keeps the order in which the copies went out: B, then A.
    End("c>B", Outcome::kTaken);
    changed = End("c>A", Outcome::kTaken);
    EXPECT_EQ(changed[0].state, JobState::kDelivered);
    EXPECT_EQ(changed[0].copies, (std::vector<std::string>{"B", "A"})) << "each member once";
}

TEST_F(PoolTest, RestoredStateKeepsPausesAndCounts) {
    MemberSTATUS saved;
    saved.name = "A";
    saved.paused = true;
    saved.jobs = 7;
    saved.bytes = 700;
    pool.Restore({saved});
    plans["P"].members = {"A"};
    Add("j", "P", "A");
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Member("A").jobs, 7u);

    // The rates measured before a restart choose as they did.
    MemberSTATUS slow, fast;
    slow.name = "Slow";
    slow.rate = 1000;
    fast.name = "Fast";
    fast.rate = 100000;
    std::vector<MemberSTATUS> back = ParsePoolState(FormatPoolState({slow, fast}));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].rate, 100000u);
    pool = Pool(retry);
    pool.Restore(back);
    plans["Q"].members = {"Slow", "Fast"};
    Add("k", "Q", "Slow", 10000);
    // 10000 bytes take 10 s at 1000 bytes per second and 0.1 s at 100000, so Fast gets the job
    // although its turn is Slow.
    EXPECT_EQ(Next(), "k>Fast");
    EXPECT_EQ(Member("Fast").rate, 100000u);
}

// With a slow and a fast printer the job goes to the one expected to finish it first, also
// when that one is busy and the slow one idle: the slow one gets only what it finishes sooner.
TEST_F(PoolTest, AJobGoesToTheMemberExpectedToFinishItFirst) {
    plans["P"].members = {"Slow", "Fast", "New"};
    // SetPaused refuses a name the pool has not met, hence Know first. New is held back because an
    // unmeasured printer would be tried ahead of the measured ones and upset the sums below.
    pool.Know("New");
    ASSERT_TRUE(pool.SetPaused("New", true, 0));
    // One delivery each measures them: Slow 100 bytes/ms, Fast 1000; a small job measures nothing.
    Add("m1", "P", "Slow", 100000);
    Add("m2", "P", "Fast", 100000);
    Add("m3", "P", "Slow", 1000);
    EXPECT_EQ(Next(), "m1>Slow");
    EXPECT_EQ(Next(), "m2>Fast");
    now += 100;
    End("m2>Fast", Outcome::kTaken);
    EXPECT_EQ(Next(), "m3>Fast");
    now += 900;
    End("m1>Slow", Outcome::kTaken);
    now += 1000;  // a small job's time is mostly its connection's
    End("m3>Fast", Outcome::kTaken);
    // m2 took 100 ms for its 100000 bytes. Had m3 counted as well, its 1000 bytes in 1900 ms would
    // have pulled the rate down toward 526.
    EXPECT_EQ(Member("Fast").rate, 1000000u) << "bytes per second";
    EXPECT_EQ(Member("Slow").rate, 100000u);

    Add("j1", "P", "Slow", 100000);
    Add("j2", "P", "Slow", 100000);
    Add("j3", "P", "Slow", 20000);
    EXPECT_EQ(Next(), "j1>Fast") << "its turn is Slow, but Fast finishes it in a tenth of the time";
    now += 20;
    EXPECT_EQ(Next(), "") << "Fast, 80 ms from done, finishes j2 at 180 ms; Slow would need 1000";
    EXPECT_EQ(wait, INFINITE) << "the end of Fast's delivery wakes the dispatcher";
    now += 80;
    End("j1>Fast", Outcome::kTaken);
    EXPECT_EQ(Next(), "j2>Fast");
    // Slow is idle and would need 200 ms for the 20000 bytes of j3; Fast is through with both jobs
    // in 120.
    EXPECT_EQ(Next(), "") << "j3 (20 ms at Fast, after 100 ms left) waits for Fast too";
    now += 50;
    Add("big", "Q", "Slow", 10000000);
    plans["Q"].members = {"Slow", "Fast"};
    EXPECT_EQ(Next(), "") << "a big job of another port waits for Fast too: 10 s there, 100 s at Slow";
    now += 50;
    End("j2>Fast", Outcome::kTaken);
    EXPECT_EQ(Next(), "j3>Fast");

    // A member never measured is tried: it may be the fastest.
    ASSERT_TRUE(pool.SetPaused("New", false, 0));
    Add("j4", "P", "Slow", 100000);
    // big is still waiting ahead of j4, but the plan of Q has no New in it, so j4 goes past.
    EXPECT_EQ(Next(), "j4>New");
}

// A job a printer took under its own id (IPP) is that printer's until it answers for it: a
// second printer would print it again.
TEST_F(PoolTest, AJobAPrinterHoldsGoesOnlyToThatPrinterOrWaitsForIt) {
    plans["P"].members = {"IPP-A", "IPP-B"};
    // As a restart finds them: job 10 queued with its turn at A, job 11 printing at A as its
    // job 42, its turn at B.
    Add("j10", "P", "IPP-A");
    Add("j11", "P", "IPP-B");
    // The name differs in letter case from the plan's and still ties the job to IPP-A, where the
    // older j10 has its turn.
    pool.SetRemote("j11", "ipp-a", 42, "processing");
    EXPECT_EQ(Next(), "j11>IPP-A") << "A is printing job 11: the wait for it goes on first";
    EXPECT_EQ(started["j11>IPP-A"].record.remotes.size(), 1u) << "the delivery is told which job to wait for";
    EXPECT_EQ(Next(), "j10>IPP-B");
    End("j11>IPP-A", Outcome::kStopped);
    End("j10>IPP-B", Outcome::kStopped);

    // Each row brings A into a state where it cannot take job 11, on a pool made just before. The
    // expected wait is INFINITE where only an event can free A, and 100 where its pause runs out
    // by itself.
    struct Case {
        const char* what;
        std::function<void()> make;  // how A stands
        DWORD wait;                  // for A
    } cases[] = {
        {"A busy with another job", [this] { Add("j9", "P", "IPP-A"); ASSERT_EQ(Next(), "j9>IPP-A"); }, INFINITE},
        {"A paused", [this] { pool.Know("IPP-A"); pool.SetPaused("IPP-A", true, 0); }, INFINITE},
        {"A down", [this] { Add("j9", "P", "IPP-A"); ASSERT_EQ(Next(), "j9>IPP-A"); End("j9>IPP-A", Outcome::kFailed, "refused"); }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool = Pool(retry);
        started.clear();
        c.make();
        Add("j11", "P", "IPP-B");
        pool.SetRemote("j11", "IPP-A", 42, "processing");
        Add("j12", "P", "IPP-A");
        std::string next = Next();
        // In the third row j9 came back to the queue when A failed and is older than j12, so it is
        // j9 that takes B.
        EXPECT_TRUE(next == "j12>IPP-B" || next == "j9>IPP-B") << next << ": later jobs go on to B";
        EXPECT_EQ(Next(), "") << "job 11 waits for A";
        EXPECT_EQ(wait, c.wait);
    }
    // The printer answered for it (aborted, cancelled, no longer known): the job is free again.
    pool = Pool(retry);
    Add("j11", "P", "IPP-B");
    pool.SetRemote("j11", "IPP-A", 42, "processing");
    // An id of 0 takes the tie away; the record returned has a file name because the job is still
    // in the pool.
    EXPECT_FALSE(pool.SetRemote("j11", "IPP-A", 0, "").file.empty());
    EXPECT_EQ(Next(), "j11>IPP-B") << "no printer holds it: its turn again";
}

TEST_F(PoolTest, EachPrintersJobIdIsMergedIntoTheLiveRecord) {
    plans["P"].members = {"IPP-A", "IPP-B"};
    plans["P"].policy = Policy::kCopies;
    Add("j", "P", "IPP-A");
    EXPECT_EQ(Next(), "j>IPP-A");
    EXPECT_EQ(Next(), "j>IPP-B");
    EXPECT_EQ(pool.SetRemote("j", "IPP-A", 7, "pending").remotes.size(), 1u);
    std::vector<JobRecord> changed = End("j>IPP-A", Outcome::kTaken);
    EXPECT_EQ(changed[0].copies, std::vector<std::string>{"IPP-A"});
    // What B's sender saves once its printer took the job keeps A's copy and A's id.
    JobRecord saved = pool.SetRemote("j", "IPP-B", 9, "pending");
    // The delivery to B was handed out before A had an id or a copy, so saving the record it was
    // given would wipe out both; SetRemote works on the pool's own record instead.
    EXPECT_EQ(saved.copies, std::vector<std::string>{"IPP-A"});
    ASSERT_NE(RemoteAt(saved, "IPP-A"), nullptr);
    EXPECT_EQ(RemoteAt(saved, "IPP-A")->id, 7u);
    ASSERT_NE(RemoteAt(saved, "IPP-B"), nullptr);
    EXPECT_EQ(RemoteAt(saved, "IPP-B")->id, 9u);
    changed = End("j>IPP-B", Outcome::kTakenUnconfirmed, "still processing");
    EXPECT_EQ(changed[0].state, JobState::kUnconfirmed) << "one copy not confirmed: the job says so";
    EXPECT_EQ(changed[0].remotes.size(), 2u);
    EXPECT_TRUE(pool.SetRemote("gone", "IPP-A", 1, "").file.empty());

    // After a restart each copy goes on at its own printer.
    pool = Pool(retry);
    started.clear();
    Add("k", "P", "IPP-A");
    pool.SetRemote("k", "IPP-A", 7, "processing");
    pool.SetRemote("k", "IPP-B", 9, "processing");
    // Under copies a job can be tied to several printers at once, and each delivery goes back to
    // the printer that has its id, without waiting for the other.
    EXPECT_EQ(Next(), "k>IPP-A");
    EXPECT_EQ(Next(), "k>IPP-B");
}

TEST_F(PoolTest, AJobLeftUnconfirmedLeavesTheQueueAndIsNotSentAgain) {
    plans["P"].members = {"IPP-A", "IPP-B"};
    Add("j", "P", "IPP-A");
    EXPECT_EQ(Next(), "j>IPP-A");
    pool.SetRemote("j", "IPP-A", 5, "processing");
    std::vector<JobRecord> changed = End("j>IPP-A", Outcome::kTakenUnconfirmed, "not confirmed");
    EXPECT_EQ(changed[0].state, JobState::kUnconfirmed);
    EXPECT_EQ(changed[0].deliveredTo, "IPP-A");
    EXPECT_EQ(pool.Size(), 0u);
    // IPP-B is idle and still gets nothing: IPP-A took the job, so sending it elsewhere could
    // print it twice.
    EXPECT_EQ(Next(), "");
}

// Times do not wrap: GetTickCount's wrap after 49.7 days made a member that failed once and
// then had nothing to do for 25 to 50 days look down for weeks more.
TEST_F(PoolTest, AMemberThatFailedLongAgoIsTriedAtOnce) {
    plans["P"].members = {"A", "B"};
    // 25 days are 2160000000 ms, just over 2^31, and 50 days are 4320000000, just over 2^32: the
    // points where a 32-bit difference turns negative or starts again from 0. The cast comes first
    // so that the product is worked out in 64 bits; as an int it would overflow.
    for (Ticks idle : {Ticks(25) * 86400000, Ticks(30) * 86400000, Ticks(50) * 86400000, Ticks(400) * 86400000}) {
        SCOPED_TRACE(idle);
        pool = Pool(retry);
        started.clear();
        Add("j1", "P", "A");
        EXPECT_EQ(Next(), "j1>A");
        End("j1>A", Outcome::kFailed, "no answer");
        // B takes the job, so nothing asks A again and its failure is left standing for the whole
        // idle time.
        EXPECT_EQ(Next(), "j1>B");
        End("j1>B", Outcome::kTaken);
        now += idle;
        Add("j2", "P", "A");
        EXPECT_EQ(Next(), "j2>A");
        End("j2>A", Outcome::kTaken);
    }
}

TEST(TickClockTest, ReadingsGrowAcrossTheWrap) {
    // The clock remembers its last reading and counts a wrap when the next one is lower, so each
    // line builds on those before it: 0x10 after 0xFFFFFFFF gives 2^32 + 0x10, and 0x0F after 0x10
    // adds another 2^32.
    TickClock clock;
    EXPECT_EQ(clock.Extend(0xFFFFFFF0u), 0xFFFFFFF0ull);
    EXPECT_EQ(clock.Extend(0xFFFFFFFFu), 0xFFFFFFFFull);
    EXPECT_EQ(clock.Extend(0x10u), 0x100000010ull);
    EXPECT_EQ(clock.Extend(0x10u), 0x100000010ull) << "the same reading twice is no wrap";
    EXPECT_EQ(clock.Extend(0x0Fu), 0x20000000Full) << "a reading lower than the last: one more wrap";
}

// A record does not grow with the attempts: a member answering busy for days once grew one
// past what runhaven reads back, and its job vanished.
TEST_F(PoolTest, ABusyMemberFailsTheJobAtTheBusyLimitAndTheRecordKeepsItsLastAttempts) {
    retry.busyLimit = 3600000;
    pool.SetRetry(retry);
    plans["P"].members = {"A"};
    Add("j", "P", "A");
    std::vector<JobRecord> changed;
    // The busy answers come at 0, 100000 and so on up to 3500000 ms, all short of the 3600000
    // allowed; the 37th, after the loop, comes at exactly 3600000 and fails the job.
    for (int i = 0; i < 36; ++i) {
        ASSERT_EQ(Next(), "j>A") << i;
        changed = End("j>A", Outcome::kBusy, "printing another job");
        ASSERT_EQ(changed[0].state, JobState::kQueued) << i;
        now += 100000;
    }
    EXPECT_EQ(changed[0].rounds, 0u);
    EXPECT_EQ(changed[0].attempts, 36u) << "every attempt counted";
    EXPECT_EQ(changed[0].tried.size(), kTriedKept) << "the last ones kept";
    ASSERT_EQ(Next(), "j>A");
    changed = End("j>A", Outcome::kBusy, "printing another job");
    EXPECT_EQ(changed[0].state, JobState::kFailed) << "busy an hour in a row";
    EXPECT_EQ(changed[0].error, "A: busy with other jobs for more than 60 minutes (BusyLimit): printing another job");
    EXPECT_EQ(pool.Size(), 0u);

    // Any other answer in between starts the count again.
    Add("k", "P", "A");
    now += 100;
    ASSERT_EQ(Next(), "k>A");
    End("k>A", Outcome::kBusy, "x");
    now += 3000000;
    ASSERT_EQ(Next(), "k>A");
    End("k>A", Outcome::kFailed, "refused");
    now += 3000000;
    ASSERT_EQ(Next(), "k>A");
    // The failure in between cleared the start of the busy time. From here to the last answer is
    // 3000000 ms, under the limit, though 9000000 have gone by since the first one.
    End("k>A", Outcome::kBusy, "x");
    now += 3000000;
    ASSERT_EQ(Next(), "k>A");
    EXPECT_EQ(End("k>A", Outcome::kBusy, "x")[0].state, JobState::kQueued);
}

TEST_F(PoolTest, UnderCopiesAMemberThatKeepsFailingFailsTheJobAtTheLimit) {
    plans["P"].members = {"Printer", "Archive"};
    plans["P"].policy = Policy::kCopies;
    Add("j", "P", "Printer");
    EXPECT_EQ(Next(), "j>Printer");
    EXPECT_EQ(Next(), "j>Archive");
    End("j>Printer", Outcome::kTaken);
    std::vector<JobRecord> changed;
    // The first Archive delivery is already under way, so just the second and third have to be
    // fetched; 1000 ms is past the pauses of 100 and 200.
    for (unsigned i = 1; i <= retry.limit; ++i) {
        if (i > 1) {
            now += 1000;
            ASSERT_EQ(Next(), "j>Archive") << i;
        }
        changed = End("j>Archive", Outcome::kFailed, "disk full");
    }
    EXPECT_EQ(changed[0].state, JobState::kFailed);
    // Rounds count here although Printer is up, because under copies no other member can take over
    // what Archive owes.
    EXPECT_EQ(changed[0].rounds, retry.limit);
    EXPECT_EQ(changed[0].copies, std::vector<std::string>{"Printer"}) << "the copy that was taken stays recorded";
    EXPECT_EQ(pool.Size(), 0u);
}

TEST(PoolTexts, PolicyAndStateTextsReadBack) {
    Policy p;
    for (Policy each : {Policy::kRoundRobin, Policy::kFailover, Policy::kCopies}) {
        ASSERT_TRUE(ParsePolicy(PolicyText(each), &p));
        EXPECT_EQ(p, each);
    }
    // Capitals are accepted for a policy, but the space between the words is needed. A job state
    // is stricter: below, Delivered with a capital is turned down.
    EXPECT_TRUE(ParsePolicy("Round Robin", &p));
    EXPECT_FALSE(ParsePolicy("roundrobin", &p));
    JobState s;
    for (JobState each : {JobState::kQueued, JobState::kPrinting, JobState::kDelivered, JobState::kFailed,
                          JobState::kCancelled}) {
        ASSERT_TRUE(ParseJobState(JobStateText(each), &s));
        EXPECT_EQ(s, each);
    }
    EXPECT_FALSE(ParseJobState("Delivered", &s));
}

TEST(PoolTexts, ARecordKeepsEveryAttemptAndAnUnknownStateReadsAsQueued) {
    JobRecord r;
    r.file = "job-100000.prn";
    r.state = JobState::kPrinting;
    r.member = "B";
    // The second text holds a line break, which would split the entry in a format of one line per
    // value, so it has to be written in some other form and turned back when read.
    r.tried = {"A failed: cannot connect to 127.0.0.1 port 9; refused", "B busy: x\ny"};
    r.copies = {"A"};
    JobRecord back;
    ASSERT_TRUE(ParseJobRecord(FormatJobRecord(r), &back));
    EXPECT_EQ(back.state, JobState::kPrinting);
    EXPECT_EQ(back.member, "B");
    EXPECT_EQ(back.tried, r.tried);
    EXPECT_EQ(back.copies, r.copies);
    std::string grown = "file=job-1.prn\r\n";
    for (int i = 0; i < 20000; ++i) grown += "tried=A busy: " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(ParseJobRecord(grown, &back));
    ASSERT_EQ(back.tried.size(), kTriedKept) << "a record an earlier version grew keeps its last attempts";
    EXPECT_EQ(back.tried.back(), "A busy: 19999");
    // A state text that is not known does not spoil the record: it still parses, and the job
    // counts as waiting.
    ASSERT_TRUE(ParseJobRecord("file=job-1.prn\r\nstate=held\r\n", &back));
    EXPECT_EQ(back.state, JobState::kQueued);
    EXPECT_EQ(FormatAttemptLine("job-1.prn", 2, "A", "refused"), "job-1.prn attempt 2 on A failed: refused\r\n");
}

TEST(PoolTexts, TheStateFileReadsBack) {
    MemberSTATUS a, b;
    a.name = "Front\nDesk";
    a.state = MemberState::kDown;
    a.since = 1798200000ull;
    a.error = "no answer from 127.0.0.1 port 9100 within 10000 ms";
    b.name = "Back";
    b.state = MemberState::kPrinting;
    b.paused = true;
    b.job = "job-00012.prn";
    b.jobs = 12;
    // 21474836480 bytes; its low 32 bits are all zero, so it would come back as 0 if writing or
    // reading kept only those.
    b.bytes = 5ull << 32;
    std::vector<MemberSTATUS> back = ParsePoolState(FormatPoolState({a, b}));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, a.name);
    EXPECT_EQ(back[0].state, MemberState::kDown);
    EXPECT_EQ(back[0].since, a.since);
    EXPECT_EQ(back[0].error, a.error);
    EXPECT_FALSE(back[0].paused);
    EXPECT_EQ(back[1].state, MemberState::kPrinting);
    EXPECT_TRUE(back[1].paused);
    EXPECT_EQ(back[1].job, b.job);
    EXPECT_EQ(back[1].bytes, b.bytes);
    EXPECT_TRUE(ParsePoolState("").empty());
    EXPECT_TRUE(ParsePoolState("state=down\r\n").empty()) << "a block without a name";
}

TEST(ControlCommands, OnlyWellFormedCommandsAreTaken) {
    // size is given only where a NUL byte is part of the text, since strlen would stop at it. One
    // NUL at the end of stop is accepted, one inside the word is not. In the rows refused, verb,
    // name and number are not looked at.
    struct Case {
        const char* text;
        size_t size;  // 0: strlen
        bool taken;
        ControlVerb verb;
        const char* name;
        unsigned long number;
    } cases[] = {
        {"pause Front Desk", 0, true, ControlVerb::kPause, "Front Desk", 0},
        {"resume A", 0, true, ControlVerb::kResume, "A", 0},
        {"retry 100000", 0, true, ControlVerb::kRetry, "", 100000},
        {"cancel 12", 0, true, ControlVerb::kCancel, "", 12},
        {"stop", 0, true, ControlVerb::kStop, "", 0},
        {"stop\0", 5, true, ControlVerb::kStop, "", 0},
        {"stop now", 0, false, ControlVerb::kStop, "", 0},
        {"pause", 0, false, ControlVerb::kStop, "", 0},
        {"pause  A", 0, false, ControlVerb::kStop, "", 0},
        {"pause A\n", 0, false, ControlVerb::kStop, "", 0},
        {"retry 0", 0, false, ControlVerb::kStop, "", 0},
        {"retry 12a", 0, false, ControlVerb::kStop, "", 0},
        {"retry 1234567890", 0, false, ControlVerb::kStop, "", 0},
        {"cancel -1", 0, false, ControlVerb::kStop, "", 0},
        {"delete 1", 0, false, ControlVerb::kStop, "", 0},
        {"st\0p", 4, false, ControlVerb::kStop, "", 0},
        {"", 0, false, ControlVerb::kStop, "", 0},
    };
    for (const Case& c : cases) {
        ControlCOMMAND command;
        size_t size = c.size ? c.size : strlen(c.text);
        // 1234567890 would fit an unsigned long and is refused all the same, so the limit on a job
        // number lies below that of the type.
        EXPECT_EQ(ParseControlCommand(c.text, (unsigned long)size, &command), c.taken) << c.text;
        if (!c.taken) continue;
        EXPECT_EQ(command.verb, c.verb) << c.text;
        EXPECT_EQ(command.name, c.name) << c.text;
        EXPECT_EQ(command.number, c.number) << c.text;
    }
    // The text keeps the shape of a good pause command, its first six letters being replaced by as
    // many, so its length, one over the limit, is the one thing to refuse it for.
    std::string longest(MANAGER_CONTROL_MAX + 1, 'a');
    longest.replace(0, 6, "pause ");
    ControlCOMMAND command;
    EXPECT_FALSE(ParseControlCommand(longest.data(), (unsigned long)longest.size(), &command));
    EXPECT_FALSE(ParseControlCommand(NULL, 4, &command));
}

}  // namespace
