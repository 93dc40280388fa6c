#include "jobmanager/window/job_rows.h"

#include <algorithm>

namespace runhaven {

using jobmanager::JobState;

std::string SizeText(unsigned long long bytes, const RowWORDS& words) {
    RowWORDS w = CompleteWords(words);
    if (bytes < 1024) return std::to_string(bytes) + " " + w.sizeUnits[0];
    size_t unit = 1;
    unsigned long long scale = 1024;  // bytes per unit
    while (unit + 1 < w.sizeUnits.size() && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    // In hundredths of the unit, cut; then three digits at most.
    unsigned long long whole = bytes / scale, hundredths = (bytes % scale) * 100 / scale;
    std::string text = std::to_string(whole);
    if (whole < 10) {
        text += w.decimal;
        text += (char)('0' + hundredths / 10);
        text += (char)('0' + hundredths % 10);
    } else if (whole < 100) {
        text += w.decimal;
        text += (char)('0' + hundredths / 10);
    }
    return text + " " + w.sizeUnits[unit];
}

void JobRows::Counted(const jobmanager::JobRecord& record, int change) {
    unsigned& count = counts_[(size_t)jobmanager::ShownState(record) % (sizeof counts_ / sizeof counts_[0])];
    count = (unsigned)((int)count + change);
}

bool JobRows::Put(const jobmanager::JobRecord& record, unsigned number, unsigned long long changed) {
    if (number == 0) return false;
    auto at = std::lower_bound(rows_.begin(), rows_.end(), number,
                               [](const JobROW& row, unsigned n) { return row.number > n; });
    JobROW row;
    row.record = record;
    row.record.tried.clear();  // only its count is shown, as attempts
    row.record.tried.shrink_to_fit();
    row.number = number;
    row.changed = changed;
    Counted(row.record, 1);
    if (at != rows_.end() && at->number == number) {
        Counted(at->record, -1);
        *at = std::move(row);
        return false;
    }
    rows_.insert(at, std::move(row));
    return true;
}

size_t JobRows::Trim(unsigned keepRecords, unsigned keepDays, unsigned long long now) {
    unsigned long long maxAge = (unsigned long long)keepDays * 86400ull;
    unsigned kept = 0;
    size_t before = rows_.size();
    auto out = rows_.begin();
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        bool gone = false;
        // A job its member still has is not finished, whatever its record says.
        if (jobmanager::JobFinal(jobmanager::ShownState(it->record))) {
            bool old = keepDays && now > it->changed && now - it->changed > maxAge;
            if (kept < keepRecords && !old) ++kept;
            else gone = true;
        }
        if (gone) {
            Counted(it->record, -1);
            continue;
        }
        if (out != it) *out = std::move(*it);
        ++out;
    }
    rows_.erase(out, rows_.end());
    return before - rows_.size();
}

long JobRows::Find(unsigned number) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), number,
                               [](const JobROW& row, unsigned n) { return row.number > n; });
    // The search stops at the place where the number would be: 5 among 9, 7, 4 stops at 4, which
    // differs, so the result is -1.
    return at != rows_.end() && at->number == number ? (long)(at - rows_.begin()) : -1;
}

unsigned JobRows::Count(JobState state) const {
    return counts_[(size_t)state % (sizeof counts_ / sizeof counts_[0])];
}

static std::string Word(const std::vector<std::string>& list, size_t index) {
    return index < list.size() ? list[index] : std::string();
}

std::string JobColumnText(const JobROW& row, JobColumn column, std::string (*localTime)(unsigned long long),
                          const RowWORDS& words) {
    const jobmanager::JobRecord& r = row.record;
    switch (column) {
    case kJobNumber: return std::to_string(row.number);
    case kJobDocument: return r.names.document;
    case kJobPort: return r.names.port;
    case kJobState: return jobmanager::JobStateName(r, words);
    case kJobDestination: return jobmanager::JobWhere(r);
    case kJobSize: return SizeText(r.size, words);
    case kJobAttempts: return std::to_string(r.attempts);
    case kJobTime: return row.changed && localTime ? localTime(row.changed) : std::string();
    case kJobError: return jobmanager::JobErrorName(r, words);
    default: return std::string();
    }
}

std::string KindText(jobmanager::DestinationKind kind, const RowWORDS& words) {
    std::string word = Word(words.kinds, (size_t)kind);
    return word.empty() ? Word(EnglishWords().kinds, (size_t)kind) : word;
}

std::string MemberColumnText(const jobmanager::DestinationSTATE& d, MemberColumn column, const std::string& kind,
                             const std::string& where, const RowWORDS& words) {
    const jobmanager::MemberSTATUS& m = d.status;
    switch (column) {
    case kMemberName: return m.name;
    case kMemberKind: return kind;
    case kMemberWhere: return where;
    case kMemberState: {
        std::string word = jobmanager::MemberStateName(d, words);
        return m.paused ? word + (words.paused.empty() ? EnglishWords().paused : words.paused) : word;
    }
    case kMemberJob: return d.tried && m.state == jobmanager::MemberState::kPrinting ? m.job : std::string();
    case kMemberDelivered: return d.tried ? std::to_string(m.jobs) + " / " + SizeText(m.bytes, words) : std::string();
    case kMemberError: return jobmanager::MemberErrorName(m, words);
    default: return std::string();
    }
}

}  // namespace runhaven
