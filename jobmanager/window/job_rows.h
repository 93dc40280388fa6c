// The rows runhaven's window shows: one per job record, newest job first, and one per member
// of the pool, with the text of each column. Plain data, without windows, so that the list
// views ask for a row's text only when they draw it (virtual mode) and 10,000 rows cost no
// more than the rows on the screen.
#pragma once

#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool_state.h"

#include <string>
#include <vector>

namespace runhaven {

enum JobColumn { kJobNumber, kJobDocument, kJobPort, kJobState, kJobDestination, kJobSize, kJobAttempts, kJobTime,
                 kJobError, kJobColumns };
enum MemberColumn { kMemberName, kMemberKind, kMemberWhere, kMemberState, kMemberJob, kMemberDelivered,
                    kMemberError, kMemberColumns };

struct JobROW {
    jobmanager::JobRecord record;
    unsigned number = 0;
    unsigned long long changed = 0;  // seconds since 1970 (UTC) of the record's last change
};

class JobRows {
public:
    // Takes the record of job `number`: a job already shown is replaced in its row, a new one
    // gets a row in the order of the job numbers. Number 0 (a file without one) is ignored.
    // Returns true when a row was added.
    bool Put(const jobmanager::JobRecord& record, unsigned number, unsigned long long changed);
    size_t Size() const { return rows_.size(); }
    // Row 0 is the newest job. Null past the end.
    const JobROW* At(size_t row) const { return row < rows_.size() ? &rows_[row] : nullptr; }
    // The row of job `number`, or -1.
    long Find(unsigned number) const;

private:
    std::vector<JobROW> rows_;  // by job number, highest first
};

// The text of a column; `localTime` turns seconds since 1970 into the text of a local time.
std::string JobColumnText(const JobROW& row, JobColumn column, std::string (*localTime)(unsigned long long));
// `kind` and `where` as the destination's entry says them ("RAW", "10.0.0.5:9100").
std::string MemberColumnText(const jobmanager::MemberSTATUS& member, MemberColumn column, const std::string& kind,
                             const std::string& where);

}  // namespace runhaven
