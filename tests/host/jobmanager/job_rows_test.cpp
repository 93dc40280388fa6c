// The rows of runhaven's window: one per job, newest first, a record that comes again replaces
// its row, and the texts of the columns for each state of a job and a member.
#include <gtest/gtest.h>

#include "jobmanager/window/job_rows.h"

namespace {

using namespace runhaven;
using jobmanager::JobRecord;
using jobmanager::JobState;

// The number goes only into the file name; the tests hand the same number to Put as an argument of
// its own, so the caller must keep the two equal.
JobRecord Record(unsigned number, const std::string& document, JobState state = JobState::kQueued) {
    JobRecord r;
    r.file = "job-" + std::to_string(number) + ".prn";
    r.names.document = document;
    r.names.port = "VOLAX1";
    r.state = state;
    return r;
}

// Walks At(0) to At(Size() - 1), so the result is the order of the rows as shown. At gives null
// past the end, so the loop must stay below Size() before it dereferences.
std::vector<unsigned> Numbers(const JobRows& rows) {
    std::vector<unsigned> numbers;
    for (size_t i = 0; i < rows.Size(); ++i) numbers.push_back(rows.At(i)->number);
    return numbers;
}

TEST(JobRowsTest, NewestFirstWhateverTheOrderTheyCome) {
    JobRows rows;
    // The mix of five and six digits matters: compared as text, "99999" would come before "100000"
    // in a newest-first list, so only a comparison by value gives the expected order. Put returns
    // true for each number that had no row yet.
    for (unsigned n : {3u, 100000u, 1u, 7u, 99999u}) EXPECT_TRUE(rows.Put(Record(n, "d"), n, 0));
    EXPECT_EQ(Numbers(rows), (std::vector<unsigned>{100000, 99999, 7, 3, 1}));
    EXPECT_EQ(rows.Find(7), 2);
    EXPECT_EQ(rows.Find(4), -1);
    EXPECT_EQ(rows.At(5), nullptr);
}

TEST(JobRowsTest, AChangedRecordReplacesItsRow) {
    JobRows rows;
    rows.Put(Record(1, "first"), 1, 10);
    rows.Put(Record(2, "second"), 2, 10);
    // False here means that no row was added. Job 1 stays at index 1, below job 2, although its
    // change is the later one: rows are ordered by number, not by time.
    EXPECT_FALSE(rows.Put(Record(1, "first", JobState::kDelivered), 1, 20));
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.At(1)->record.state, JobState::kDelivered);
    EXPECT_EQ(rows.At(1)->changed, 20u);
    EXPECT_EQ(rows.At(0)->record.names.document, "second");
}

TEST(JobRowsTest, ARecordWithoutNumberHasNoRow) {
    JobRows rows;
    // Put returns false for a refused record just as for a replaced one, so only Size() shows that
    // nothing was stored.
    EXPECT_FALSE(rows.Put(Record(0, "odd"), 0, 0));
    EXPECT_EQ(rows.Size(), 0u);
}

// Puts the bare number behind a "t", so the expected text does not depend on the time zone or
// locale of the machine.
std::string Clock(unsigned long long seconds) { return "t" + std::to_string(seconds); }

TEST(JobRowsTest, JobColumnsSayWhereTheJobIs) {
    struct Case {
        JobState state;
        const char* member;
        const char* deliveredTo;
        const char* shown;  // the destination column
    } cases[] = {
        {JobState::kQueued, "", "", "TURN"},         // waiting: its turn
        {JobState::kPrinting, "M2", "", "M2"},       // the member sending it
        {JobState::kDelivered, "", "M3", "M3"},      // the member that took it
        {JobState::kFailed, "", "", "TURN"},
    };
    // The turn stays "TURN" in each case, so a column that showed it for a printing or delivered
    // job would be noticed. Error and attempts are expected in every state listed, not just after
    // a failure.
    for (const Case& c : cases) {
        JobROW row;
        row.number = 42;
        row.record = Record(42, "Report", c.state);
        row.record.destination = "TURN";
        row.record.member = c.member;
        row.record.deliveredTo = c.deliveredTo;
        row.record.size = 12345;
        row.record.attempts = 2;
        row.record.error = "M1 refused";
        row.changed = 77;
        EXPECT_EQ(JobColumnText(row, kJobDestination, Clock), c.shown) << c.shown;
        EXPECT_EQ(JobColumnText(row, kJobState, Clock), jobmanager::JobStateText(c.state));
        EXPECT_EQ(JobColumnText(row, kJobNumber, Clock), "42");
        EXPECT_EQ(JobColumnText(row, kJobDocument, Clock), "Report");
        EXPECT_EQ(JobColumnText(row, kJobPort, Clock), "VOLAX1");
        EXPECT_EQ(JobColumnText(row, kJobSize, Clock), "12345");
        EXPECT_EQ(JobColumnText(row, kJobAttempts, Clock), "2");
        EXPECT_EQ(JobColumnText(row, kJobTime, Clock), "t77");
        EXPECT_EQ(JobColumnText(row, kJobError, Clock), "M1 refused");
    }
    // No change time is set, and the column must then be empty rather than whatever Clock makes of
    // the default value.
    JobROW unknownTime;
    unknownTime.number = 1;
    EXPECT_EQ(JobColumnText(unknownTime, kJobTime, Clock), "");
}

TEST(JobRowsTest, MemberColumns) {
    jobmanager::MemberSTATUS m;
    m.name = "Front desk";
    m.state = jobmanager::MemberState::kPrinting;
    m.job = "job-00042.prn";
    m.jobs = 3;
    m.bytes = 4096;
    m.error = "connect timed out";
    // The kind and the place are not fields of the status; the caller passes them in and the
    // column gives them back. The state, job, delivered and error columns must do without them,
    // hence the empty arguments below.
    EXPECT_EQ(MemberColumnText(m, kMemberName, "RAW", "10.0.0.5:9100"), "Front desk");
    EXPECT_EQ(MemberColumnText(m, kMemberKind, "RAW", "10.0.0.5:9100"), "RAW");
    EXPECT_EQ(MemberColumnText(m, kMemberWhere, "RAW", "10.0.0.5:9100"), "10.0.0.5:9100");
    EXPECT_EQ(MemberColumnText(m, kMemberState, "", ""), "printing");
    EXPECT_EQ(MemberColumnText(m, kMemberJob, "", ""), "job-00042.prn");
    EXPECT_EQ(MemberColumnText(m, kMemberDelivered, "", ""), "3 / 4096");
    EXPECT_EQ(MemberColumnText(m, kMemberError, "", ""), "connect timed out");
    // The job name is still set from above, so the empty job column below comes from the state
    // alone. Paused is a flag beside the state, and its text is appended to that of the state.
    m.state = jobmanager::MemberState::kDown;
    m.paused = true;
    EXPECT_EQ(MemberColumnText(m, kMemberState, "", ""), "down, paused");
    EXPECT_EQ(MemberColumnText(m, kMemberJob, "", ""), "");  // only while printing
}

}  // namespace
