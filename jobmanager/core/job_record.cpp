#include "jobmanager/core/job_record.h"

#include "jobmanager/core/names.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

namespace jobmanager {

const char* JobStateText(JobState state) {
    switch (state) {
    case JobState::kPrinting: return "printing";
    case JobState::kDelivered: return "delivered";
    case JobState::kFailed: return "failed";
    case JobState::kCancelled: return "cancelled";
    case JobState::kUnconfirmed: return "unconfirmed";
    default: return "queued";
    }
}

bool ParseJobState(const std::string& text, JobState* state) {
    const JobState all[] = {JobState::kQueued, JobState::kPrinting, JobState::kDelivered, JobState::kFailed,
                            JobState::kCancelled, JobState::kUnconfirmed};
    for (JobState s : all)
        if (text == JobStateText(s)) {
            *state = s;
            return true;
        }
    return false;
}

JobState ShownState(const JobRecord& record) {
    if (record.state == JobState::kDelivered && !record.member.empty()) return JobState::kPrinting;
    return record.state;
}

std::string JobErrorText(const JobRecord& record, const std::vector<std::string>& formats) {
    if (!record.reason.empty() && FailureText(record.reason) == record.error) return FailureText(record.reason, formats);
    return record.error;
}

void SetJobError(JobRecord* record, const FailureCHAIN& chain) {
    record->reason = chain;
    record->error = FailureText(chain);
}

void ClearJobError(JobRecord* record) {
    record->error.clear();
    record->reason.clear();
}

const char* JobStateWord(const JobRecord& record) { return JobStateText(ShownState(record)); }

std::string JobWhere(const JobRecord& record) {
    switch (ShownState(record)) {
    case JobState::kPrinting:
        if (!record.member.empty()) return record.member;
        break;
    case JobState::kDelivered:
    case JobState::kUnconfirmed:
        if (!record.deliveredTo.empty()) return record.deliveredTo;
        break;
    default: break;
    }
    return record.destination;
}

static std::string Escaped(const std::string& text, bool backslashes) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || (backslashes && c == '\\')) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string EscapeText(const std::string& text) { return Escaped(text, true); }
std::string EscapeControls(const std::string& text) { return Escaped(text, false); }

std::string FormatJobRecord(const JobRecord& record) {
    std::string out;
    out += "file=" + EscapeText(record.file) + "\r\n";
    out += "port=" + EscapeText(record.names.port) + "\r\n";
    out += "printer=" + EscapeText(record.names.printer) + "\r\n";
    out += "document=" + EscapeText(record.names.document) + "\r\n";
    out += "size=" + std::to_string(record.size) + "\r\n";
    out += "destination=" + EscapeText(record.destination) + "\r\n";
    out += "sha256=" + record.sha256 + "\r\n";
    if (!record.fault.empty()) out += "fault=" + EscapeText(record.fault) + "\r\n";
    out += std::string("state=") + JobStateText(record.state) + "\r\n";
    if (!record.member.empty()) out += "member=" + EscapeText(record.member) + "\r\n";
    out += "delivered_to=" + EscapeText(record.deliveredTo) + "\r\n";
    out += "attempts=" + std::to_string(record.attempts) + "\r\n";
    out += "rounds=" + std::to_string(record.rounds) + "\r\n";
    out += "error=" + EscapeText(record.error) + "\r\n";
    // Only a reason with a code says more than `error`.
    bool coded = false;
    for (const FailureREASON& part : record.reason) coded = coded || !part.code.empty();
    if (coded)
        for (const FailureREASON& part : record.reason) out += "reason=" + FormatReason(part) + "\r\n";
    for (const std::string& t : record.tried) out += "tried=" + EscapeText(t) + "\r\n";
    for (const std::string& c : record.copies) out += "copy=" + EscapeText(c) + "\r\n";
    for (const RemoteID& remote : record.remotes)
        out += "remote=" + EscapeText(remote.member) + "\t" + std::to_string(remote.id) + "\t" + EscapeText(remote.state) +
               "\r\n";
    return out;
}

std::string UnescapeText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && isxdigit((unsigned char)text[i + 2]) &&
            isxdigit((unsigned char)text[i + 3])) {
            out += (char)strtoul(text.substr(i + 2, 2).c_str(), NULL, 16);
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

static unsigned long long Number(const std::string& text) { return strtoull(text.c_str(), NULL, 10); }

const RemoteID* RemoteAt(const JobRecord& record, const std::string& member) {
    for (const RemoteID& remote : record.remotes)
        if (SameName(remote.member, member)) return &remote;
    return nullptr;
}

void SetRemoteAt(JobRecord* record, const std::string& member, unsigned id, const std::string& state) {
    std::vector<RemoteID>& all = record->remotes;
    for (size_t i = 0; i < all.size(); ++i)
        if (SameName(all[i].member, member)) {
            if (id == 0) all.erase(all.begin() + i);
            else all[i].id = id, all[i].state = state;
            return;
        }
    if (id == 0) return;
    RemoteID remote;
    remote.member = member;
    remote.id = id;
    remote.state = state;
    all.push_back(remote);
}

void AddTried(JobRecord* record, const std::string& line) {
    record->tried.push_back(line);
    if (record->tried.size() > kTriedKept) record->tried.erase(record->tried.begin(), record->tried.end() - kTriedKept);
}

bool ParseJobRecord(const std::string& text, JobRecord* record) {
    JobRecord r;
    bool hasFile = false;
    RemoteID old;  // the one remote job of an earlier version's record
    bool unknownReason = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = UnescapeText(line.substr(eq + 1));
        if (key == "reason") {
            // Split before the texts are unescaped, as remote lines; a part of a code this
            // version does not know (a newer one's) leaves the whole reason out.
            FailureREASON part;
            if (ParseReason(line.substr(eq + 1), &part)) r.reason.push_back(part);
            else unknownReason = true;
        } else if (key == "remote") {
            // Split before the texts are unescaped: a tab in a name is written escaped.
            std::string raw = line.substr(eq + 1);
            size_t t1 = raw.find('\t'), t2 = t1 == std::string::npos ? t1 : raw.find('\t', t1 + 1);
            if (t2 == std::string::npos) continue;
            unsigned id = (unsigned)Number(raw.substr(t1 + 1, t2 - t1 - 1));
            std::string member = UnescapeText(raw.substr(0, t1));
            if (id != 0 && !member.empty()) SetRemoteAt(&r, member, id, UnescapeText(raw.substr(t2 + 1)));
        } else if (key == "file") r.file = value, hasFile = !value.empty();
        else if (key == "port") r.names.port = value;
        else if (key == "printer") r.names.printer = value;
        else if (key == "document") r.names.document = value;
        else if (key == "size") r.size = Number(value);
        else if (key == "destination") r.destination = value;
        else if (key == "sha256") r.sha256 = value;
        else if (key == "fault") r.fault = value;
        else if (key == "state") {
            // A state this program does not know (a newer one's) is left queued: delivered
            // at least once rather than lost.
            if (!ParseJobState(value, &r.state)) r.state = JobState::kQueued;
        } else if (key == "member") r.member = value;
        else if (key == "delivered_to") r.deliveredTo = value;
        else if (key == "attempts") r.attempts = (unsigned)Number(value);
        else if (key == "rounds") r.rounds = (unsigned)Number(value);
        else if (key == "error") r.error = value;
        else if (key == "tried") AddTried(&r, value);
        else if (key == "copy") r.copies.push_back(value);
        else if (key == "ipp_job_at") old.member = value;
        else if (key == "ipp_job") old.id = (unsigned)Number(value);
        else if (key == "ipp_state") old.state = value;
    }
    if (!hasFile) return false;
    if (unknownReason) r.reason.clear();
    if (old.id != 0 && !old.member.empty() && !RemoteAt(r, old.member)) SetRemoteAt(&r, old.member, old.id, old.state);
    *record = r;
    return true;
}

std::string FormatDeliveryLine(const JobRecord& record) {
    std::string attempts = std::to_string(record.attempts) + (record.attempts == 1 ? " attempt" : " attempts");
    if (record.state == JobState::kCancelled) return EscapeText(record.file) + " cancelled after " + attempts + "\r\n";
    if (record.state == JobState::kDelivered)
        return EscapeText(record.file) + " delivered to " + EscapeText(record.deliveredTo) + " after " + attempts + "\r\n";
    if (record.state == JobState::kUnconfirmed)
        return EscapeText(record.file) + " NOT CONFIRMED by " + EscapeText(record.deliveredTo) + " after " + attempts +
               ": " + EscapeText(record.error) + "\r\n";
    return EscapeText(record.file) + " FAILED after " + attempts + ": " + EscapeText(record.error) + "\r\n";
}

std::string FormatAttemptLine(const std::string& file, unsigned attempt, const std::string& member,
                              const std::string& reason) {
    return EscapeText(file) + " attempt " + std::to_string(attempt) + " on " + EscapeText(member) +
           " failed: " + EscapeText(reason) + "\r\n";
}

std::string FormatLogLine(const JobRecord& record) {
    return EscapeText(record.file) + " " + EscapeText(record.names.port) + " -> " +
           (record.destination.empty() ? std::string("(no destination)") : EscapeText(record.destination)) + " " +
           std::to_string(record.size) + " bytes \"" + EscapeText(record.names.document) + "\"\r\n";
}

}  // namespace jobmanager
