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
        EXPECT_EQ(JobColumnText(row, kJobSize, Clock), "12.0 KB");
        EXPECT_EQ(JobColumnText(row, kJobAttempts, Clock), "2");
        EXPECT_EQ(JobColumnText(row, kJobTime, Clock), "t77");
        EXPECT_EQ(JobColumnText(row, kJobError, Clock), "M1 refused");
    }
    JobROW unknownTime;
    unknownTime.number = 1;
    EXPECT_EQ(JobColumnText(unknownTime, kJobTime, Clock), "");
}

TEST(JobRowsTest, MemberColumns) {
    jobmanager::DestinationSTATE d;
    d.tried = true;
    jobmanager::MemberSTATUS& m = d.status;
    m.name = "Front desk";
    m.state = jobmanager::MemberState::kPrinting;
    m.job = "job-00042.prn";
    m.jobs = 3;
    m.bytes = 4096;
    m.error = "connect timed out";
    EXPECT_EQ(MemberColumnText(d, kMemberName, "RAW", "10.0.0.5:9100"), "Front desk");
    EXPECT_EQ(MemberColumnText(d, kMemberKind, "RAW", "10.0.0.5:9100"), "RAW");
    EXPECT_EQ(MemberColumnText(d, kMemberWhere, "RAW", "10.0.0.5:9100"), "10.0.0.5:9100");
    EXPECT_EQ(MemberColumnText(d, kMemberState, "", ""), "printing");
    EXPECT_EQ(MemberColumnText(d, kMemberJob, "", ""), "job-00042.prn");
    EXPECT_EQ(MemberColumnText(d, kMemberDelivered, "", ""), "3 / 4.00 KB");
    EXPECT_EQ(MemberColumnText(d, kMemberError, "", ""), "connect timed out");
    m.state = jobmanager::MemberState::kDown;
    m.paused = true;
    EXPECT_EQ(MemberColumnText(d, kMemberState, "", ""), "down, paused");
    EXPECT_EQ(MemberColumnText(d, kMemberJob, "", ""), "");  // only while printing

    // Listed by a port, never given a job: no state of the pool's, no counts.
    jobmanager::DestinationSTATE fresh;
    fresh.status.name = "Archive";
    EXPECT_EQ(MemberColumnText(fresh, kMemberState, "", ""), "not tried yet");
    EXPECT_EQ(MemberColumnText(fresh, kMemberDelivered, "", ""), "");
}

// A job whose bytes all went out is recorded delivered before the printer's close, and its
// member keeps it meanwhile: every view names it printing there, as the member's row does.
TEST(JobRowsTest, OneStatePerJob) {
    struct Case {
        JobState state;
        const char* member;
        const char* deliveredTo;
        JobState shown;
        const char* where;
    } cases[] = {
        {JobState::kQueued, "", "", JobState::kQueued, "TURN"},
        {JobState::kPrinting, "M2", "", JobState::kPrinting, "M2"},
        {JobState::kDelivered, "M3", "M3", JobState::kPrinting, "M3"},  // the close not seen yet
        {JobState::kDelivered, "", "M3", JobState::kDelivered, "M3"},
        {JobState::kUnconfirmed, "", "M4", JobState::kUnconfirmed, "M4"},
        {JobState::kFailed, "", "", JobState::kFailed, "TURN"},
        {JobState::kCancelled, "", "", JobState::kCancelled, "TURN"},
    };
    for (const Case& c : cases) {
        JobRecord r = Record(1, "d", c.state);
        r.destination = "TURN";
        r.member = c.member;
        r.deliveredTo = c.deliveredTo;
        SCOPED_TRACE(std::string(jobmanager::JobStateText(c.state)) + " member " + c.member);
        EXPECT_EQ(jobmanager::ShownState(r), c.shown);
        EXPECT_STREQ(jobmanager::JobStateWord(r), jobmanager::JobStateText(c.shown));
        EXPECT_EQ(jobmanager::JobWhere(r), c.where);
        JobROW row;
        row.number = 1;
        row.record = r;
        EXPECT_EQ(JobColumnText(row, kJobState, Clock), jobmanager::JobStateText(c.shown));
    }
}

// The caption's counts follow each change of a row, without a walk of the rows.
TEST(JobRowsTest, CountsFollowTheRows) {
    JobRows rows;
    auto counts = [&rows]() {
        return std::vector<unsigned>{rows.Count(JobState::kQueued), rows.Count(JobState::kPrinting),
                                     rows.Count(JobState::kDelivered), rows.Count(JobState::kFailed)};
    };
    rows.Put(Record(1, "a"), 1, 0);
    rows.Put(Record(2, "b"), 2, 0);
    rows.Put(Record(3, "c", JobState::kFailed), 3, 0);
    EXPECT_EQ(counts(), (std::vector<unsigned>{2, 0, 0, 1}));
    JobRecord sent = Record(1, "a", JobState::kDelivered);
    sent.member = "M1";  // all bytes out, the close not seen yet
    rows.Put(sent, 1, 0);
    rows.Put(Record(2, "b", JobState::kPrinting), 2, 0);
    EXPECT_EQ(counts(), (std::vector<unsigned>{0, 2, 0, 1}));
    sent.member.clear();
    rows.Put(sent, 1, 0);
    rows.Put(Record(3, "c", JobState::kQueued), 3, 0);
    EXPECT_EQ(counts(), (std::vector<unsigned>{1, 1, 1, 0}));
    EXPECT_EQ(rows.Trim(0, 0, 0), 1u);
    EXPECT_EQ(counts(), (std::vector<unsigned>{1, 1, 0, 0}));
}

// Rows only for what the spool folder keeps: the finished jobs its janitor removes go from the
// window too, the jobs still to be printed or seen to never do.
TEST(JobRowsTest, TrimKeepsWhatTheFolderKeeps) {
    const unsigned long long day = 86400, now = 100 * day;
    JobRows rows;
    rows.Put(Record(1, "old delivered", JobState::kDelivered), 1, now - 40 * day);
    rows.Put(Record(2, "old failed", JobState::kFailed), 2, now - 40 * day);
    rows.Put(Record(3, "cancelled", JobState::kCancelled), 3, now - day);
    rows.Put(Record(4, "delivered", JobState::kDelivered), 4, now - day);
    rows.Put(Record(5, "delivered", JobState::kDelivered), 5, now);
    rows.Put(Record(6, "queued"), 6, now - 90 * day);
    rows.Put(Record(7, "unconfirmed", JobState::kUnconfirmed), 7, now - 90 * day);
    EXPECT_EQ(rows.Trim(1000, 30, now), 1u) << "older than 30 days";
    EXPECT_EQ(Numbers(rows), (std::vector<unsigned>{7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(rows.Trim(2, 0, now), 1u) << "the newest two finished stay";
    EXPECT_EQ(Numbers(rows), (std::vector<unsigned>{7, 6, 5, 4, 2}));
    EXPECT_EQ(rows.Trim(0, 30, now), 2u);
    EXPECT_EQ(Numbers(rows), (std::vector<unsigned>{7, 6, 2}));
    EXPECT_EQ(rows.Count(JobState::kDelivered), 0u);
}

TEST(JobRowsTest, ARowKeepsNoListOfAttempts) {
    JobRows rows;
    JobRecord r = Record(1, "d", JobState::kFailed);
    r.attempts = 20000;
    r.tried.assign(20000, "M1 failed: connection refused");
    rows.Put(r, 1, 0);
    EXPECT_TRUE(rows.At(0)->record.tried.empty());
    EXPECT_EQ(JobColumnText(*rows.At(0), kJobAttempts, Clock), "20000");
}

TEST(JobRowsTest, SizesAsExplorerShowsThem) {
    struct Case {
        unsigned long long bytes;
        const char* english;
    } cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {2047, "1.99 KB"},  // cut, never more than it is
        {10 * 1024, "10.0 KB"},
        {12345, "12.0 KB"},
        {100 * 1024, "100 KB"},
        {1048575, "1023 KB"},
        {1048576, "1.00 MB"},
        {(8ull << 20) + (3ull << 19), "9.50 MB"},
        {5ull << 30, "5.00 GB"},
        {3ull << 40, "3.00 TB"},
        {5000ull << 40, "5000 TB"},  // the largest unit goes on counting
    };
    RowWORDS german = EnglishWords();
    german.sizeUnits = {"Bytes", "KB", "MB", "GB", "TB"};
    german.decimal = ',';
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes, EnglishWords()), c.english) << c.bytes;
    EXPECT_EQ(SizeText(1536, german), "1,50 KB");
    EXPECT_EQ(SizeText(7, german), "7 Bytes");
}

TEST(JobRowsTest, WordsOfTheWindowsLanguage) {
    RowWORDS words;
    words.jobStates = {"wartend", "im Druck", "geliefert", "", "", ""};
    words.memberStates = {"bereit", "druckt", "gest\xF6rt", "noch nicht versucht"};
    words.paused = ", angehalten";
    words.kinds = {"Druckeranschluss", "Netzwerkdrucker (RAW)"};
    words = CompleteWords(words);
    JobROW row;
    row.number = 1;
    row.record = Record(1, "d", JobState::kPrinting);
    EXPECT_EQ(JobColumnText(row, kJobState, Clock, words), "im Druck");
    row.record.state = JobState::kFailed;
    EXPECT_EQ(JobColumnText(row, kJobState, Clock, words), "failed") << "a word the module lacks: the English one";
    jobmanager::DestinationSTATE d;
    d.status.paused = true;
    EXPECT_EQ(MemberColumnText(d, kMemberState, "", "", words), "noch nicht versucht, angehalten");
    EXPECT_EQ(KindText(jobmanager::DestinationKind::kRaw, words), "Netzwerkdrucker (RAW)");
    EXPECT_EQ(KindText(jobmanager::DestinationKind::kIpp, words), "IPP printer");
    EXPECT_EQ(KindText(jobmanager::DestinationKind::kIpp), "IPP printer");
    EXPECT_EQ(KindText(jobmanager::DestinationKind::kPrinterPort), "printer port");
}

}  // namespace
