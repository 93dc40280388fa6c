// The rows runhaven's window shows: one per job record the spool folder keeps, newest job
// first, and one per destination of the ports' lists, with the text of each column. Plain data,
// without windows, so that the list views ask for a row's text only when they draw it (virtual
// mode) and 10,000 rows cost no more than the rows on the screen. The counts of the jobs in each
// state are kept as rows change, so the caption never walks the rows.
#pragma once

#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/destination_states.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool_state.h"
#include "jobmanager/core/shown_words.h"

#include <string>
#include <vector>

namespace runhaven {

enum JobColumn { kJobNumber, kJobDocument, kJobPort, kJobState, kJobDestination, kJobSize, kJobAttempts, kJobTime,
                 kJobError, kJobColumns };
enum MemberColumn { kMemberName, kMemberKind, kMemberWhere, kMemberState, kMemberJob, kMemberDelivered,
                    kMemberError, kMemberColumns };

// The words the rows are shown in, from the window's language module (shown_words.h, which
// volaxctl shares); EnglishWords() are the built-in ones, which stand in for any the module lacks.
using jobmanager::CompleteWords;
using jobmanager::EnglishWords;
using jobmanager::RowWORDS;

// A size as Explorer shows one: "532 bytes", "1.50 KB", "12.3 MB", "123 GB" (three digits,
// cut, not rounded, so a size never reads bigger than it is).
std::string SizeText(unsigned long long bytes, const RowWORDS& words);

struct JobROW {
    jobmanager::JobRecord record;  // without its list of attempts, which no column shows
    unsigned number = 0;
    unsigned long long changed = 0;  // seconds since 1970 (UTC) of the record's last change
};

class JobRows {
public:
    // Takes the record of job `number`: a job already shown is replaced in its row, a new one
    // gets a row in the order of the job numbers. Number 0 (a file without one) is ignored.
    // Returns true when a row was added.
    bool Put(const jobmanager::JobRecord& record, unsigned number, unsigned long long changed);
    // Drops the rows of finished jobs that the spool folder's janitor removes: beyond the newest
    // `keepRecords` finished ones, or older than `keepDays` days (0: no age limit) at `now`
    // (seconds since 1970). Returns how many rows went.
    size_t Trim(unsigned keepRecords, unsigned keepDays, unsigned long long now);
    size_t Size() const { return rows_.size(); }
    // Row 0 is the newest job. Null past the end.
    const JobROW* At(size_t row) const { return row < rows_.size() ? &rows_[row] : nullptr; }
    // The row of job `number`, or -1.
    long Find(unsigned number) const;
    // The jobs shown in `state` (jobmanager::ShownState).
    unsigned Count(jobmanager::JobState state) const;

private:
    void Counted(const jobmanager::JobRecord& record, int change);
    std::vector<JobROW> rows_;  // by job number, highest first
    unsigned counts_[8] = {};   // by shown state
};

// The text of a column; `localTime` turns seconds since 1970 into the text of a local time.
std::string JobColumnText(const JobROW& row, JobColumn column, std::string (*localTime)(unsigned long long),
                          const RowWORDS& words = EnglishWords());
// The kind of a destination in words ("network printer (RAW)").
std::string KindText(jobmanager::DestinationKind kind, const RowWORDS& words = EnglishWords());
// `kind` and `where` as the destination's entry says them ("network printer (RAW)", "10.0.0.5:9100").
std::string MemberColumnText(const jobmanager::DestinationSTATE& destination, MemberColumn column,
                             const std::string& kind, const std::string& where, const RowWORDS& words = EnglishWords());

}  // namespace runhaven
