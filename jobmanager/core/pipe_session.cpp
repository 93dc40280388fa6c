/*
 * Runs one pipe connection as a small state machine. Idle accepts a job's beginning, a control
 * command or a state query; streaming accepts data and the end; done accepts nothing. A job holds
 * one job manager channel from its first message until its end or failure, and the failure paths
 * go through one function that aborts the job, closes the channel and fills the answer. Byte count
 * and digest grow with the data and are compared with the client's figures before the job is
 * ended.
 */
#include "jobmanager/core/pipe_session.h"

#include <stdio.h>
#include <string.h>

namespace jobmanager {

namespace {

// Puts the word together byte by byte, lowest first, so `p` needs no alignment: 01 02 00 00 reads
// as 513.
DWORD ReadWord(const BYTE* p) {
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

}  // namespace

void SetPipeAnswer(PipeANSWER* answer, DWORD code, const char* reason) {
    // Clearing the whole struct ends the reason with a zero after the copy below, and keeps
    // leftover memory out of what goes to the client.
    memset(answer, 0, sizeof *answer);
    answer->kind = PIPE_ANSWER;
    answer->code = code;
    if (reason) {
        size_t n = strlen(reason);
        if (n > sizeof answer->reason - 1) n = sizeof answer->reason - 1;
        memcpy(answer->reason, reason, n);
    }
}

PipeSession::PipeSession(JobManager& manager, ControlRight control) : manager_(manager), control_(control) {}

PipeSession::~PipeSession() { DropJob(); }

void PipeSession::Lost() {
    DropJob();
    state_ = State::kDone;
}

void PipeSession::DropJob() {
    // Makes a second call harmless: the destructor runs this again after Lost or Fail, and after
    // End, which clears the flag itself so that a finished job is not aborted.
    if (!channelOpen_) return;
    manager_.HandleCommand(PortCommandWord(CMD_ABORT_JOB, channel_));
    manager_.HandleCommand(PortCommandWord(CMD_CLOSE_CHANNEL, channel_));
    channelOpen_ = false;
}

// Returns true so that a handler can pass it straight on from Take: the answer goes out and Done()
// ends the connection.
bool PipeSession::Fail(PipeANSWER* answer, DWORD code, const char* reason) {
    DropJob();
    state_ = State::kDone;
    SetPipeAnswer(answer, code, reason);
    return true;
}

void PipeSession::TakeOversized(PipeANSWER* answer) {
    char reason[128];
    snprintf(reason, sizeof reason, "a message of the job was longer than %lu bytes", (unsigned long)PIPE_MESSAGE_MAX);
    Fail(answer, ERROR_INVALID_DATA, reason);
}

bool PipeSession::Take(const BYTE* message, DWORD size, PipeANSWER* answer) {
    if (state_ == State::kDone) return false;
    if (!message || size < 4) return Fail(answer, ERROR_INVALID_DATA, "a message of the job was too short");
    DWORD kind = ReadWord(message);
    if (state_ == State::kIdle && kind == PIPE_JOB_BEGIN) return Begin(message, size, answer);
    if (state_ == State::kIdle && kind == PIPE_CONTROL) return Control(message, size, answer);
    if (state_ == State::kIdle && kind == PIPE_STATE_QUERY) return Query(message, size, answer);
    if (state_ == State::kStreaming && kind == PIPE_JOB_DATA) return Data(message, size, answer);
    if (state_ == State::kStreaming && kind == PIPE_JOB_END) return End(message, size, answer);
    // Reached, for example, by data before a job has begun or by a second beginning while
    // streaming; the latter also drops the running job.
    return Fail(answer, ERROR_INVALID_DATA, "a message came out of order or of an unknown kind");
}

bool PipeSession::Begin(const BYTE* message, DWORD size, PipeANSWER* answer) {
    if (size != sizeof(PipeJobBEGIN)) return Fail(answer, ERROR_INVALID_DATA, "the job's first message has the wrong size");
    if (ReadWord(message + 4) != JOB_PIPE_VERSION)
        return Fail(answer, ERROR_INVALID_DATA, "the monitor speaks another version of the job pipe");
    DWORD opened = manager_.HandleCommand(PortCommandWord(CMD_OPEN_CHANNEL, 0));
    // The low byte of the reply is the channel number, and 0 there means none was opened.
    if ((opened & 0xFF) == 0) return Fail(answer, ERROR_BUSY, "the job manager has no channel free for the job");
    channel_ = (BYTE)(opened & 0xFF);
    // Set before the job is begun, so that a failure in the next two steps also gives the channel
    // back.
    channelOpen_ = true;
    if (manager_.HandleCommand(PortCommandWord(CMD_BEGIN_JOB, channel_)) == 0xFFFFFFFFUL)
        return Fail(answer, ERROR_BUSY, "the job manager refused the job");
    // The packet points into `message` without a copy, so the buffer must stay valid during
    // HandlePacket.
    COPYDATASTRUCT header = {PacketCheckWord(channel_, PACKET_HEADER), (DWORD)sizeof(JobHeaderDATA),
                             (PVOID)(message + offsetof(PipeJobBEGIN, header))};
    if (manager_.HandlePacket(&header) != PacketAcknowledgement(channel_))
        return Fail(answer, ERROR_CANNOT_MAKE, "the job manager cannot take the job: its spool folder takes no new job file");
    state_ = State::kStreaming;
    // Settled once before the first data, so that the session's own digest covers the job's bytes
    // from the start or is not used at all.
    ownDigest_ = !manager_.events.digest;
    SetPipeAnswer(answer, ERROR_SUCCESS, NULL);
    return true;
}

bool PipeSession::Data(const BYTE* message, DWORD size, PipeANSWER* answer) {
    DWORD count = size - PIPE_DATA_PREFIX;
    const BYTE* bytes = message + PIPE_DATA_PREFIX;
    // The window channel's counts are 32 bits; a pipe job may be larger, so the count it checks
    // wraps with it.
    DWORD received = manager_.HandleCommand(PortCommandWord(CMD_QUERY_RECEIVED, channel_));
    // After 4294967306 bytes `size_` is cut to 10, matching the wrapped count. The check comes
    // before the new packet, so it covers the packets taken so far.
    if (received != (DWORD)size_) return Fail(answer, ERROR_INVALID_DATA, "the job manager lost count of the job's bytes");
    COPYDATASTRUCT packet = {PacketCheckWord(channel_, PACKET_DATA), count, (PVOID)bytes};
    if (manager_.HandlePacket(&packet) != PacketAcknowledgement(channel_))
        return Fail(answer, ERROR_WRITE_FAULT, "the job manager could not write the job's data to its spool folder");
    if (ownDigest_) digest_.Update(bytes, count);
    // Counted after the acknowledgement, so `size_` holds the bytes the job manager accepted.
    size_ += count;
    return false;  // data goes unanswered
}

bool PipeSession::End(const BYTE* message, DWORD size, PipeANSWER* answer) {
    if (size != sizeof(PipeJobEND)) return Fail(answer, ERROR_INVALID_DATA, "the job's end message has the wrong size");
    PipeJobEND end;
    // Copied out because `message` is a plain byte pointer with no promised alignment.
    memcpy(&end, message, sizeof end);
    // High word 1 and low word 10 make 4294967306.
    unsigned long long told = ((unsigned long long)end.sizeHigh << 32) | end.sizeLow;
    if (told != size_) {
        char reason[160];
        snprintf(reason, sizeof reason, "the job manager received %llu bytes of the job, the monitor sent %llu", size_, told);
        return Fail(answer, ERROR_INVALID_DATA, reason);
    }
    uint8_t digest[32];
    if (ownDigest_) digest_.Finish(digest);
    else if (!manager_.events.digest(channel_, digest))
        return Fail(answer, ERROR_CRC, "the job manager has no digest of the job's data to check");
    // Size and digest are compared before CMD_END_JOB, while Fail can still abort the job.
    if (memcmp(digest, end.sha256, sizeof digest) != 0)
        return Fail(answer, ERROR_CRC, "the job's data arrived changed (their SHA-256 digest differs)");
    manager_.HandleCommand(PortCommandWord(CMD_END_JOB, channel_));
    manager_.HandleCommand(PortCommandWord(CMD_CLOSE_CHANNEL, channel_));
    channelOpen_ = false;
    state_ = State::kDone;
    SetPipeAnswer(answer, ERROR_SUCCESS, NULL);
    return true;
}

bool PipeSession::Control(const BYTE* message, DWORD size, PipeANSWER* answer) {
    // Set before the right is checked, so a connection carries one control command whether it is
    // refused or not. No channel is open here, as the session was idle.
    state_ = State::kDone;
    if (control_ != ControlRight::kAllowed) {
        SetPipeAnswer(answer, CONTROL_ANSWER(CONTROL_REFUSED), "administrators only");
        return true;
    }
    // The command follows the four-byte kind. Take has checked that `size` is at least 4, so the
    // subtraction cannot wrap.
    SetPipeAnswer(answer, manager_.HandleControl(message + 4, size - 4), NULL);
    return true;
}

bool PipeSession::Query(const BYTE* message, DWORD size, PipeANSWER* answer) {
    DWORD instance = 0;
    unsigned long long since = 0;
    if (!ParseStateQuery(message, size, &instance, &since))
        return Fail(answer, ERROR_INVALID_DATA, "the state query has the wrong size or version");
    if (!stateReader_) return Fail(answer, ERROR_NOT_SUPPORTED, "this job manager answers no state query");
    PoolSTATE state;
    std::string why;
    if (!stateReader_(instance, since, &state, &why))
        return Fail(answer, ERROR_READ_FAULT, why.empty() ? "the job manager cannot read its state" : why.c_str());
    // Success returns false because the answer waits in `replies_`; the caller must fetch it with
    // TakeReplies although Done() is already true.
    replies_ = StateMessages(state);
    state_ = State::kDone;
    return false;
}

}  // namespace jobmanager
