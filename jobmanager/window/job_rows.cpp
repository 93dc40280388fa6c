/*
 * Keeps the job rows in one vector sorted by job number, highest first, and makes the text of a
 * cell when asked. Put and Find use the same binary search, so both depend on that order. The
 * column functions keep no state and answer an unknown column with empty text.
 */
#include "jobmanager/window/job_rows.h"

#include <algorithm>

namespace runhaven {

using jobmanager::JobState;

bool JobRows::Put(const jobmanager::JobRecord& record, unsigned number, unsigned long long changed) {
    if (number == 0) return false;
    // The comparison is turned round for the falling order. With rows 9, 7, 4, number 8 stops at 7
    // and is inserted before it.
    auto at = std::lower_bound(rows_.begin(), rows_.end(), number,
                               [](const JobROW& row, unsigned n) { return row.number > n; });
    if (at != rows_.end() && at->number == number) {
        at->record = record;
        at->changed = changed;
        return false;
    }
    JobROW row;
    row.record = record;
    row.number = number;
    row.changed = changed;
    // Moves the rows below down by one, so row indexes and At pointers taken earlier no longer
    // hold.
    rows_.insert(at, row);
    return true;
}

long JobRows::Find(unsigned number) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), number,
                               [](const JobROW& row, unsigned n) { return row.number > n; });
    // The search stops at the place where the number would be: 5 among 9, 7, 4 stops at 4, which
    // differs, so the result is -1.
    return at != rows_.end() && at->number == number ? (long)(at - rows_.begin()) : -1;
}

std::string JobColumnText(const JobROW& row, JobColumn column, std::string (*localTime)(unsigned long long)) {
    const jobmanager::JobRecord& r = row.record;
    switch (column) {
    case kJobNumber: return std::to_string(row.number);
    case kJobDocument: return r.names.document;
    case kJobPort: return r.names.port;
    case kJobState: return jobmanager::JobStateText(r.state);
    case kJobDestination:
        // Where the job is: the member printing it, the one that took it, else its turn.
        if (r.state == JobState::kPrinting && !r.member.empty()) return r.member;
        if (r.state == JobState::kDelivered && !r.deliveredTo.empty()) return r.deliveredTo;
        return r.destination;
    case kJobSize: return std::to_string(r.size);
    case kJobAttempts: return std::to_string(r.attempts);
    // A time of 0 means unknown and shows as an empty cell, not as 1970.
    case kJobTime: return row.changed && localTime ? localTime(row.changed) : std::string();
    case kJobError: return r.error;
    default: return std::string();
    }
}

std::string MemberColumnText(const jobmanager::MemberSTATUS& m, MemberColumn column, const std::string& kind,
                             const std::string& where) {
    switch (column) {
    case kMemberName: return m.name;
    case kMemberKind: return kind;
    case kMemberWhere: return where;
    case kMemberState:
        return std::string(jobmanager::MemberStateText(m.state)) + (m.paused ? ", paused" : "");
    case kMemberJob: return m.state == jobmanager::MemberState::kPrinting ? m.job : std::string();
    case kMemberDelivered: return std::to_string(m.jobs) + " / " + std::to_string(m.bytes);
    case kMemberError: return m.error;
    default: return std::string();
    }
}

}  // namespace runhaven
