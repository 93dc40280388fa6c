/*
 * Keeps the pool's member list as text: FormatPoolState writes it, ParsePoolState reads it back,
 * and CountUnfinishedDelivery credits a member with a job that was never counted. The writer and
 * the reader form a pair, so a key, a state word or an escaping rule changed in one must change in
 * the other. The functions share no state; each works on the list or record it is given.
 */
#include "jobmanager/core/pool_state.h"

#include "jobmanager/core/job_record.h"

#include <stdlib.h>

namespace jobmanager {

// ParsePoolState compares with these same words. The default takes kIdle and also a value outside
// the enum.
const char* MemberStateText(MemberState state) {
    switch (state) {
    case MemberState::kPrinting: return "printing";
    case MemberState::kDown: return "down";
    default: return "idle";
    }
}

bool CountUnfinishedDelivery(JobRecord* record, std::vector<MemberSTATUS>* members) {
    if (record->state != JobState::kDelivered || record->member.empty()) return false;
    MemberSTATUS* m = nullptr;
    // The scan doesn't stop at a match, so among members of the same name the last one gets the
    // job.
    for (MemberSTATUS& s : *members)
        if (s.name == record->member) m = &s;
    if (!m) {
        // The pointer is taken after push_back, which may move the whole vector. The new member
        // starts idle with zero counts.
        members->push_back(MemberSTATUS());
        m = &members->back();
        m->name = record->member;
    }
    ++m->jobs;
    m->bytes += record->size;
    // The empty member marks the job as counted: a second call with this record stops at the first
    // test, so nothing is added twice.
    record->member.clear();
    return true;
}

std::string FormatPoolState(const std::vector<MemberSTATUS>& members) {
    std::string out;
    for (const MemberSTATUS& m : members) {
        // A block already ends in a line break, so this one makes the empty line between two
        // blocks; none comes before the first.
        if (!out.empty()) out += "\r\n";
        out += "destination=" + EscapeText(m.name) + "\r\n";
        out += std::string("state=") + MemberStateText(m.state) + "\r\n";
        out += std::string("paused=") + (m.paused ? "1" : "0") + "\r\n";
        if (!m.job.empty()) out += "job=" + EscapeText(m.job) + "\r\n";
        out += "since=" + std::to_string(m.since) + "\r\n";
        out += "error=" + EscapeText(m.error) + "\r\n";
        // One part with a code is enough for the whole chain to be written, parts without a code
        // included, so the chain keeps its length and order. With no code at all, only the error
        // text is kept.
        bool coded = false;
        for (const FailureREASON& part : m.reason) coded = coded || !part.code.empty();
        if (coded)
            for (const FailureREASON& part : m.reason) out += "reason=" + FormatReason(part) + "\r\n";
        out += "jobs=" + std::to_string(m.jobs) + "\r\n";
        out += "bytes=" + std::to_string(m.bytes) + "\r\n";
        if (m.rate) out += "rate=" + std::to_string(m.rate) + "\r\n";
    }
    return out;
}

std::vector<MemberSTATUS> ParsePoolState(const std::string& text) {
    std::vector<MemberSTATUS> members;
    MemberSTATUS m;
    bool unknownReason = false;  // a part of a code this version does not know: the reason is left out
    // Ends the block being read. Calling it twice in a row is harmless, since the fresh member has
    // no name and is not added.
    auto close = [&members, &m, &unknownReason]() {
        // One unreadable part drops the whole chain rather than leaving a partial one; the error
        // text still stands.
        if (unknownReason) m.reason.clear();
        if (!m.name.empty()) members.push_back(m);
        m = MemberSTATUS();
        unknownReason = false;
    };
    size_t start = 0;
    // With "<=" a start equal to the size gives one last empty line; start then becomes size + 1
    // and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) {
            if (line.empty()) close();
            continue;
        }
        std::string key = line.substr(0, eq), value = UnescapeText(line.substr(eq + 1));
        // Done for each key, though only the numeric ones use it: text without leading digits
        // gives 0, and a number too large gives the largest value.
        unsigned long long number = strtoull(value.c_str(), NULL, 10);
        if (key == "destination") {
            // A new name also ends the block before it, so blocks run together without an empty
            // line still come apart.
            close();
            m.name = value;
        } else if (key == "state") {
            m.state = value == "printing" ? MemberState::kPrinting : value == "down" ? MemberState::kDown : MemberState::kIdle;
        } else if (key == "paused") m.paused = value == "1";
        else if (key == "job") m.job = value;
        else if (key == "since") m.since = number;
        else if (key == "error") m.error = value;
        else if (key == "reason") {
            FailureREASON part;  // split before its texts are unescaped
            if (ParseReason(line.substr(eq + 1), &part)) m.reason.push_back(part);
            else unknownReason = true;
        } else if (key == "jobs") m.jobs = number;
        else if (key == "bytes") m.bytes = number;
        else if (key == "rate") m.rate = number;
    }
    // Text that doesn't end in a line break leaves its last block open until here.
    close();
    return members;
}

}  // namespace jobmanager
