// One connection of the job manager's pipe (core/job_pipe.h), read message by message and fed
// to the job manager core exactly as the window channel feeds it: a channel opened, the job
// begun, its header and data as packets, EndJob or AbortJob, the channel closed. So the spool
// folder, the records and the delivery see a pipe job as any other. The session also checks
// what only the pipe carries: the order of the messages, their sizes, and the job's byte count
// and digest at its end.
#pragma once

#include "core/job_pipe.h"
#include "jobmanager/core/job_manager.h"
#include "jobmanager/core/pipe_state.h"
#include "jobmanager/core/sha256.h"

#include <functional>
#include <string>
#include <vector>

namespace jobmanager {

// May a control command come over this connection (the client is an administrator)?
enum class ControlRight { kRefused, kAllowed };

// Reads the pool's state for a query of a client that last took `instance`/`since`: fills the
// members, the instance and the sequence of `*state`, and the records changed since, or every
// record with `state->whole` set. false when it cannot be read, `*why` saying why.
using StateReader = std::function<bool(DWORD instance, unsigned long long since, PoolSTATE* state, std::string* why)>;

class PipeSession {
public:
    explicit PipeSession(JobManager& manager, ControlRight control = ControlRight::kAllowed);
    // A job that did not reach its end is dropped at the job manager.
    ~PipeSession();
    PipeSession(const PipeSession&) = delete;
    PipeSession& operator=(const PipeSession&) = delete;

    // Takes one whole message. true when `*answer` must go back to the client; `Done()` tells
    // whether the connection ends after it. Not thread-safe, as the job manager is not. A
    // state query is answered by the messages of TakeReplies instead (Take returns false); it
    // does not touch the job manager, so it needs not wait for the job manager's lock.
    bool Take(const BYTE* message, DWORD size, PipeANSWER* answer);
    // The messages answering a state query, in order; empty for every other message.
    std::vector<std::string> TakeReplies() { return std::move(replies_); }
    // Where state queries are answered from; without one they are refused.
    void SetStateReader(StateReader reader) { stateReader_ = std::move(reader); }
    // A message longer than PIPE_MESSAGE_MAX came (its bytes are not read): the job fails.
    void TakeOversized(PipeANSWER* answer);
    // The connection ended: an unfinished job is dropped.
    void Lost();
    bool Done() const { return state_ == State::kDone; }
    // Nothing taken yet: a state query now touches no job of the job manager.
    bool Idle() const { return state_ == State::kIdle; }
    // Whether the connection may steer the job manager, where that is decided only once a
    // control command came (asking who the client is costs every job otherwise).
    void SetControlRight(ControlRight control) { control_ = control; }

private:
    enum class State { kIdle, kStreaming, kDone };
    bool Begin(const BYTE* message, DWORD size, PipeANSWER* answer);
    bool Data(const BYTE* message, DWORD size, PipeANSWER* answer);
    bool End(const BYTE* message, DWORD size, PipeANSWER* answer);
    bool Control(const BYTE* message, DWORD size, PipeANSWER* answer);
    bool Query(const BYTE* message, DWORD size, PipeANSWER* answer);
    // Fails the connection with `code` and `reason`, dropping its job.
    bool Fail(PipeANSWER* answer, DWORD code, const char* reason);
    void DropJob();

    JobManager& manager_;
    ControlRight control_;
    State state_ = State::kIdle;
    BYTE channel_ = 0;
    bool channelOpen_ = false;
    unsigned long long size_ = 0;
    bool ownDigest_ = true;  // no digest from the job manager's events: computed here
    Sha256 digest_;
    StateReader stateReader_;
    std::vector<std::string> replies_;
};

// Fills an answer: `code` and a reason cut to fit.
void SetPipeAnswer(PipeANSWER* answer, DWORD code, const char* reason);

}  // namespace jobmanager
