// The pool's state as the job manager's pipe carries it (PIPE_STATE_QUERY and PIPE_STATE of
// core/job_pipe.h): the members and the job records changed since a client last asked, cut into
// messages of at most PIPE_STATE_MAX bytes and put together again at the client; and the
// bounded log of changes the job manager answers from.
#pragma once

#include "core/job_pipe.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool_state.h"

#include <deque>
#include <string>
#include <vector>

namespace jobmanager {

struct StateRECORD {
    JobRecord record;                // without its list of attempts
    unsigned long long changed = 0;  // seconds since 1970 (UTC)
};

struct PoolSTATE {
    DWORD instance = 0;
    unsigned long long sequence = 0;
    bool whole = false;  // `records` are every record there is
    std::vector<MemberSTATUS> members;
    std::vector<StateRECORD> records;
};

// The query for the changes since `instance`/`since` (0, 0: everything).
std::string StateQueryMessage(DWORD instance, unsigned long long since);
// Reads a query; false when it is not one of exactly that layout and version.
bool ParseStateQuery(const BYTE* message, DWORD size, DWORD* instance, unsigned long long* since);

// The messages of an answer, each at most `most` bytes (at least 1024), in order; the last
// without PIPE_STATE_MORE. Records go without their attempts; a text too long for one message
// is cut (a record's last error first), so that nothing else of the answer is lost.
std::vector<std::string> StateMessages(const PoolSTATE& state, size_t most = PIPE_STATE_MAX);

// Puts an answer together at the client, message by message.
class StateAssembler {
public:
    // Takes the next message. false, with `*error` saying why, for a message that is not the
    // next part of a state answer (a PIPE_ANSWER refusal gives its reason); the state so far is
    // then of no use.
    bool Take(const BYTE* message, DWORD size, std::string* error);
    // The last message came: `state` is whole.
    bool Complete() const { return complete_; }
    PoolSTATE state;

private:
    bool started_ = false;
    bool complete_ = false;
};

// The job manager's log of record changes, each with a sequence number, the oldest dropped
// beyond `most`. Not thread-safe.
class StateLog {
public:
    StateLog(DWORD instance, size_t most = 4096);
    DWORD Instance() const { return instance_; }
    unsigned long long Sequence() const { return sequence_; }
    void Put(const JobRecord& record, unsigned long long changed);
    // Sets `state`'s instance and sequence and, when the log reaches back to `since` of this
    // instance, the records changed after it (the newest copy of each, in the order of their
    // last change): true. false when the client needs every record (it saw none, another
    // instance, a sequence this log never gave, or one older than it keeps).
    bool Since(DWORD instance, unsigned long long since, PoolSTATE* state) const;

private:
    struct Entry {
        unsigned long long sequence;
        StateRECORD record;
    };
    DWORD instance_;
    size_t most_;
    unsigned long long sequence_ = 0;
    std::deque<Entry> entries_;
};

}  // namespace jobmanager
