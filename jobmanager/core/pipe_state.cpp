/*
 * Carries a snapshot of members and job records between job manager and client as little-endian
 * binary messages. The sending side formats the items as text, shortens those too long for one
 * message and starts a new message when the current one is full; the assembler checks the framing,
 * parses the texts back and gathers them until a message comes without the "more" flag. The log
 * numbers record changes, so that a client can name the last number it saw and get what came
 * later. A false from the log means the client needs the full set of records.
 */
#include "jobmanager/core/pipe_state.h"

#include <string.h>

#include <map>

namespace jobmanager {

namespace {

DWORD ReadWord(const BYTE* p) {
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

void PutWord(std::string* out, DWORD word) {
    for (int i = 0; i < 4; ++i) out->push_back((char)((word >> (8 * i)) & 0xFF));
}

// Overwrites four bytes already in the string; `at` + 3 must lie inside it.
void SetWord(std::string* out, size_t at, DWORD word) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = (char)((word >> (8 * i)) & 0xFF);
}

// A text cut to at most `most` bytes at the end of a line, so that the fields kept read whole.
std::string CutText(const std::string& text, size_t most) {
    if (text.size() <= most) return text;
    // Searching from `most` - 1 keeps the newline itself within the limit: "a=1\nb=22\n" cut to 6
    // bytes gives "a=1\n". Without a newline in reach nothing is kept.
    size_t end = text.rfind('\n', most ? most - 1 : 0);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string MemberText(const MemberSTATUS& member, size_t most) {
    std::string text = FormatPoolState({member});
    if (text.size() <= most) return text;
    MemberSTATUS shorter = member;
    // The error text goes first, so that the other fields are cut only if the member is still too
    // long.
    shorter.error.clear();
    return CutText(FormatPoolState({shorter}), most);
}

std::string RecordText(const JobRecord& record, size_t most) {
    JobRecord shown = record;
    shown.tried.clear();  // no list shows them, and they are the bulk of a record
    std::string text = FormatJobRecord(shown);
    if (text.size() <= most) return text;
    shown.error.clear();
    return CutText(FormatJobRecord(shown), most);
}

}  // namespace

// Six words: kind, version, instance, a zero, then `since` low word first. ParseStateQuery reads
// the same offsets, so the two must change together.
std::string StateQueryMessage(DWORD instance, unsigned long long since) {
    std::string m;
    PutWord(&m, PIPE_STATE_QUERY);
    PutWord(&m, JOB_PIPE_VERSION);
    PutWord(&m, instance);
    PutWord(&m, 0);
    PutWord(&m, (DWORD)since);
    PutWord(&m, (DWORD)(since >> 32));
    return m;
}

bool ParseStateQuery(const BYTE* message, DWORD size, DWORD* instance, unsigned long long* since) {
    // The exact size is checked before the words are read, and the outputs stay untouched when the
    // query is refused.
    if (!message || size != sizeof(PipeStateQUERY) || ReadWord(message) != PIPE_STATE_QUERY ||
        ReadWord(message + 4) != JOB_PIPE_VERSION || ReadWord(message + 12) != 0)
        return false;
    *instance = ReadWord(message + 8);
    *since = ((unsigned long long)ReadWord(message + 20) << 32) | ReadWord(message + 16);
    return true;
}

std::vector<std::string> StateMessages(const PoolSTATE& state, size_t most) {
    // Raised before the subtraction below, which is unsigned and would wrap for a tiny limit.
    if (most < 1024) most = 1024;
    // The longest text that fits beside one header and one item head, so a text cut to it fits
    // into a newly opened message.
    const size_t roomForText = most - sizeof(PipeStateHEADER) - sizeof(PipeStateITEM);
    std::vector<std::string> messages;
    std::string current;
    DWORD items = 0;
    auto open = [&] {
        current.clear();
        items = 0;
        PutWord(&current, PIPE_STATE);
        PutWord(&current, state.whole ? PIPE_STATE_WHOLE : 0);
        PutWord(&current, state.instance);
        PutWord(&current, 0);  // the items, once counted
        PutWord(&current, (DWORD)state.sequence);
        PutWord(&current, (DWORD)(state.sequence >> 32));
    };
    auto close = [&](bool more) {
        // The item count and the "more" flag are known only now, so they are written over the
        // header words at offsets 12 and 4.
        SetWord(&current, 12, items);
        if (more) SetWord(&current, 4, (state.whole ? PIPE_STATE_WHOLE : 0) | PIPE_STATE_MORE);
        messages.push_back(current);
    };
    auto add = [&](DWORD type, const std::string& text, unsigned long long changed) {
        // Closes the message before the item that would overflow it; items are not split across
        // messages.
        if (current.size() + sizeof(PipeStateITEM) + text.size() > most) {
            close(true);
            open();
        }
        PutWord(&current, type);
        PutWord(&current, (DWORD)text.size());
        PutWord(&current, (DWORD)changed);
        PutWord(&current, (DWORD)(changed >> 32));
        current += text;
        ++items;
    };
    open();
    for (const MemberSTATUS& m : state.members) add(PIPE_ITEM_MEMBER, MemberText(m, roomForText), 0);
    for (const StateRECORD& r : state.records) add(PIPE_ITEM_RECORD, RecordText(r.record, roomForText), r.changed);
    // Runs even when nothing was added: a pool without changes still gives one message with 0
    // items, which the client needs to finish.
    close(false);
    return messages;
}

bool StateAssembler::Take(const BYTE* message, DWORD size, std::string* error) {
    if (complete_) {
        *error = "the job manager sent more than its answer";
        return false;
    }
    if (!message || size < 4) {
        *error = "the job manager's answer was too short";
        return false;
    }
    // A refusal comes as a plain answer in place of a state; its reason becomes the error text.
    if (ReadWord(message) == PIPE_ANSWER && size == sizeof(PipeANSWER)) {
        PipeANSWER answer;
        memcpy(&answer, message, sizeof answer);
        // Ends the text even if the sender filled the whole field.
        answer.reason[sizeof answer.reason - 1] = 0;
        *error = answer.reason[0] ? answer.reason : "the job manager refused the query (code " + std::to_string(answer.code) + ")";
        return false;
    }
    if (ReadWord(message) != PIPE_STATE || size < sizeof(PipeStateHEADER) || size > PIPE_STATE_MAX) {
        *error = "the job manager's answer is no state of the pool";
        return false;
    }
    DWORD flags = ReadWord(message + 4), instance = ReadWord(message + 8), items = ReadWord(message + 12);
    unsigned long long sequence = ((unsigned long long)ReadWord(message + 20) << 32) | ReadWord(message + 16);
    bool whole = (flags & PIPE_STATE_WHOLE) != 0;
    // Later messages must repeat the first one's instance, sequence and whole flag, so that parts
    // of two different snapshots are not mixed. Instance 0 is refused; StateLog does not use it.
    if ((flags & ~(PIPE_STATE_MORE | PIPE_STATE_WHOLE)) || instance == 0 ||
        (started_ && (instance != state.instance || sequence != state.sequence || whole != state.whole))) {
        *error = "the job manager's answer does not hold together";
        return false;
    }
    if (!started_) {
        state = PoolSTATE();
        state.instance = instance;
        state.sequence = sequence;
        state.whole = whole;
        started_ = true;
    }
    size_t at = sizeof(PipeStateHEADER);
    for (DWORD i = 0; i < items; ++i) {
        // `at` stays at or below `size`, as the header's size and each length are checked before
        // it moves on, so this subtraction cannot wrap.
        if (size - at < sizeof(PipeStateITEM)) {
            *error = "the job manager's answer ends inside an item";
            return false;
        }
        DWORD type = ReadWord(message + at), length = ReadWord(message + at + 4);
        unsigned long long changed = ((unsigned long long)ReadWord(message + at + 12) << 32) | ReadWord(message + at + 8);
        at += sizeof(PipeStateITEM);
        // Compared with the bytes left, because `at` + `length` could wrap where size_t has 32
        // bits.
        if (length > size - at) {
            *error = "the job manager's answer ends inside an item";
            return false;
        }
        std::string text((const char*)message + at, length);
        at += length;
        if (type == PIPE_ITEM_MEMBER) {
            std::vector<MemberSTATUS> members = ParsePoolState(text);
            if (members.size() != 1) {
                *error = "the job manager's answer holds an unreadable destination";
                return false;
            }
            state.members.push_back(members[0]);
        } else if (type == PIPE_ITEM_RECORD) {
            StateRECORD r;
            r.changed = changed;
            if (!ParseJobRecord(text, &r.record)) {
                *error = "the job manager's answer holds an unreadable job record";
                return false;
            }
            state.records.push_back(r);
        } else {
            *error = "the job manager's answer holds an item of an unknown kind";
            return false;
        }
    }
    // The item count and the message size must agree exactly.
    if (at != size) {
        *error = "the job manager's answer has bytes after its items";
        return false;
    }
    complete_ = (flags & PIPE_STATE_MORE) == 0;
    return true;
}

// Instance 0 becomes 1, since a client asks with 0 when it has nothing yet; a limit of 0 becomes
// 1.
StateLog::StateLog(DWORD instance, size_t most) : instance_(instance ? instance : 1), most_(most ? most : 1) {}

void StateLog::Put(const JobRecord& record, unsigned long long changed) {
    Entry e;
    // Numbers start at 1, so `since` 0 stands before the first change.
    e.sequence = ++sequence_;
    e.record.record = record;
    e.record.record.tried.clear();
    e.record.changed = changed;
    entries_.push_back(e);
    while (entries_.size() > most_) entries_.pop_front();
}

bool StateLog::Since(DWORD instance, unsigned long long since, PoolSTATE* state) const {
    state->instance = instance_;
    state->sequence = sequence_;
    state->records.clear();
    state->whole = false;
    // Instance and sequence are already set when this returns false, so the caller has the
    // position that a full set belongs to. For the check below, a log keeping 5 to 9 can serve
    // `since` 4 but not 3, as change 4 is gone.
    if (instance != instance_ || since > sequence_) return false;
    // Every change after `since` must still be in the log: the oldest it keeps is since + 1 or
    // older (or there were none).
    if (since < sequence_ && (entries_.empty() || entries_.front().sequence > since + 1)) return false;
    std::map<std::string, size_t> newest;  // by data file: the index of its last change
    // Points into `entries_`, which does not change during this const call.
    std::vector<const Entry*> after;
    for (const Entry& e : entries_)
        if (e.sequence > since) after.push_back(&e);
    // Later indexes overwrite earlier ones: changes to files A, B, A leave A at 2 and B at 1, so
    // the loop below gives B, then the newer A.
    for (size_t i = 0; i < after.size(); ++i) newest[after[i]->record.record.file] = i;
    for (size_t i = 0; i < after.size(); ++i)
        if (newest[after[i]->record.record.file] == i) state->records.push_back(after[i]->record);
    return true;
}

}  // namespace jobmanager
