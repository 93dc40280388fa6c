/*
 * Talks to the job manager's named pipe as a client, one short-lived connection per call. Both
 * public functions open a connection, write one request message and read the answer: a state query
 * gathers messages until its assembler has the whole state, a control command expects a single
 * fixed-size reply. Open must succeed before Write or Read. Connecting, writing and reading all
 * draw on the same time limit, counted from the connection's construction, so a slow connect
 * leaves less time for the answer.
 */
#include "jobmanager/win32/pipe_client.h"

#include "core/job_pipe.h"
#include "jobmanager/win32/service_calls.h"

#include <string.h>

#include <vector>

namespace runhaven {

namespace {

// One connection to the pipe, its waits bounded by one deadline.
class PipeCONNECTION {
public:
    explicit PipeCONNECTION(DWORD limit) : start_(GetTickCount()), limit_(limit) {}
    ~PipeCONNECTION() {
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
        if (event_) CloseHandle(event_);
    }

    bool Open(std::string* reason, bool* reachable) {
        const ServiceCALLS* calls = ServiceCalls();
        if (!calls) {
            *reason = "the job manager's pipe needs the NT family";
            return false;
        }
        event_ = CreateEventA(NULL, TRUE, FALSE, NULL);
        while (event_) {
            // Only a busy pipe is tried again. WaitNamedPipe reserves no instance, so another
            // client may take the free one first and the open has to be repeated.
            pipe_ = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
            if (pipe_ != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY || Left() == 0) break;
            calls->WaitNamedPipeA(JOB_PIPE_NAME, Left() < 200 ? Left() : 200);
        }
        if (pipe_ == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            // Busy and access denied both prove that a pipe of this name exists, so the job
            // manager counts as reachable though this call fails.
            if (reachable) *reachable = error == ERROR_PIPE_BUSY || error == ERROR_ACCESS_DENIED;
            *reason = error == ERROR_ACCESS_DENIED ? "the job manager's pipe refused this user"
                    : error == ERROR_PIPE_BUSY     ? "the job manager's pipe stayed busy"
                                                   : "the job manager's service is not running";
            return false;
        }
        if (reachable) *reachable = true;
        // A client's handle starts in byte mode; in message mode one read ends at a message's
        // boundary, and a message larger than the buffer fails with ERROR_MORE_DATA.
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (!calls->SetNamedPipeHandleState(pipe_, &mode, NULL, NULL)) {
            *reason = "the job manager's pipe cannot be read message by message";
            return false;
        }
        return true;
    }

    bool Write(const std::string& message) {
        DWORD done = 0;
        return Finish(WriteFile(pipe_, message.data(), (DWORD)message.size(), NULL, Overlapped()) != FALSE, &done) &&
               done == message.size();
    }

    // One whole message, at most `buffer`'s size.
    bool Read(std::vector<BYTE>* buffer, DWORD* size) {
        return Finish(ReadFile(pipe_, buffer->data(), (DWORD)buffer->size(), NULL, Overlapped()) != FALSE, size);
    }

private:
    DWORD Left() const {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 512 ms spent, leaving 9488 of 10000.
        DWORD spent = GetTickCount() - start_;
        return spent >= limit_ ? 0 : limit_ - spent;
    }
    // The one OVERLAPPED and event are reused, so an operation must have gone through Finish
    // before the next begins.
    OVERLAPPED* Overlapped() {
        memset(&overlapped_, 0, sizeof overlapped_);
        ServiceCalls()->ResetEvent(event_);
        overlapped_.hEvent = event_;
        return &overlapped_;
    }
    // Waits for the operation begun, no longer than the deadline; a late one is cancelled.
    bool Finish(bool now, DWORD* transferred) {
        const ServiceCALLS* calls = ServiceCalls();
        if (!now && GetLastError() != ERROR_IO_PENDING) return false;
        if (!now && WaitForSingleObject(event_, Left()) != WAIT_OBJECT_0) {
            calls->CancelIo(pipe_);
            // Waits for the cancelled operation to end, since the system may use overlapped_ and
            // the caller's buffer until then. The error is set afterwards because this call can
            // change it.
            calls->GetOverlappedResult(pipe_, &overlapped_, transferred, TRUE);
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        return calls->GetOverlappedResult(pipe_, &overlapped_, transferred, FALSE) != FALSE;
    }

    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = NULL;
    OVERLAPPED overlapped_;
    DWORD start_, limit_;
};

}  // namespace

bool PipeQueryState(DWORD instance, unsigned long long since, jobmanager::PoolSTATE* state, std::string* reason,
                    bool* reachable, DWORD limit) {
    PipeCONNECTION connection(limit);
    if (!connection.Open(reason, reachable)) return false;
    if (!connection.Write(jobmanager::StateQueryMessage(instance, since))) {
        *reason = "the job manager did not take the query";
        return false;
    }
    // The state is assembled apart and copied out only when complete, so a failure leaves the
    // caller's *state untouched.
    jobmanager::StateAssembler assembler;
    std::vector<BYTE> buffer(PIPE_STATE_MAX);
    while (!assembler.Complete()) {
        DWORD size = 0;
        if (!connection.Read(&buffer, &size)) {
            *reason = GetLastError() == ERROR_MORE_DATA ? "the job manager's answer has a message too long"
                                                        : "the job manager's answer did not come whole";
            return false;
        }
        if (!assembler.Take(buffer.data(), size, reason)) return false;
    }
    *state = assembler.state;
    return true;
}

bool PipeControl(const std::string& command, DWORD* answer, std::string* reason, bool* reachable, DWORD limit) {
    *answer = 0;
    PipeCONNECTION connection(limit);
    if (!connection.Open(reason, reachable)) return false;
    // The prefix is zero-filled and its first bytes take the message kind; the command text
    // follows it.
    std::string message(PIPE_DATA_PREFIX, '\0');
    DWORD kind = PIPE_CONTROL;
    memcpy(&message[0], &kind, sizeof kind);
    message += command;
    std::vector<BYTE> buffer(sizeof(PipeANSWER));
    DWORD size = 0;
    PipeANSWER reply;
    // The reply is copied and its kind tested only once its size is known to match.
    if (!connection.Write(message) || !connection.Read(&buffer, &size) || size != sizeof reply ||
        (memcpy(&reply, buffer.data(), sizeof reply), reply.kind != PIPE_ANSWER)) {
        *reason = "the job manager did not answer";
        return false;
    }
    // Ends the text within its array, whatever bytes arrived, before it is read as a string.
    reply.reason[sizeof reply.reason - 1] = 0;
    *answer = reply.code;
    *reason = reply.reason;
    return true;
}

}  // namespace runhaven
