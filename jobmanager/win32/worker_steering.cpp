// Steering, from the window thread (a control message) or a window of runhaven's own: pause
// and resume a member, retry and cancel a job.
#include "jobmanager/win32/delivery_worker.h"

#include "core/manager_control.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/spool_files.h"

namespace runhaven {

using jobmanager::JobRecord;
using jobmanager::JobState;

DWORD DeliveryWorker::Pause(const std::string& destination, bool paused) {
    EnterCriticalSection(&lock_);
    jobmanager::DestinationDATA d = jobmanager::ResolveDestination(destination);
    bool known = pool_.SetPaused(destination, paused, WallClock());
    if (!known && d.kind != jobmanager::DestinationKind::kPrinterPort) {
        pool_.Know(d.name);
        known = pool_.SetPaused(d.name, paused, WallClock());
    }
    if (known) SaveState();
    LeaveCriticalSection(&lock_);
    Trace(std::string(paused ? "pause " : "resume ") + destination + (known ? "" : ": no such destination"));
    SetEvent(wake_);
    return known ? CONTROL_DONE : CONTROL_NO_DESTINATION;
}

DWORD DeliveryWorker::Retry(unsigned number) {
    std::string file = JobName(number) + ".prn";
    DWORD answer = CONTROL_DONE;
    EnterCriticalSection(&saveLock_);
    EnterCriticalSection(&lock_);
    JobRecord r;
    if (pool_.Retry(file, Now(), Plans(), &r)) {
        SaveRecord(r);  // without the error of the rounds it starts again
    } else {
        if (!UnqueuedRecord(number, &r)) {
            answer = CONTROL_NO_JOB;
        } else if (r.state != JobState::kFailed && r.state != JobState::kUnconfirmed) {
            answer = CONTROL_NOT_NOW;
        } else {
            r.state = JobState::kQueued;
            r.rounds = 0;
            jobmanager::ClearJobError(&r);  // the failure it was retried for is over
            r.remotes.clear();  // sent again, as a new job
            if (SaveRecord(r)) pool_.Add(r, Now());
            else answer = CONTROL_NOT_NOW;
        }
    }
    LeaveCriticalSection(&lock_);
    LeaveCriticalSection(&saveLock_);
    Trace("retry " + file + ": " + std::to_string(answer));
    SetEvent(wake_);
    return answer;
}

DWORD DeliveryWorker::Cancel(unsigned number) {
    std::string file = JobName(number) + ".prn";
    DWORD answer = CONTROL_DONE;
    EnterCriticalSection(&saveLock_);
    EnterCriticalSection(&lock_);
    JobRecord r;
    switch (pool_.Cancel(file, &r)) {
    case jobmanager::Pool::CancelResult::kCancelled:
        if (SaveRecord(r)) DeleteFileA(PathOf(file).c_str());
        Log(jobmanager::FormatDeliveryLine(r));
        break;
    case jobmanager::Pool::CancelResult::kStopping:
        // Its deliveries stop at their next piece; the job ends cancelled when they have.
        for (Delivery& d : deliveries_)
            if (d.assignment.record.file == file) {
                InterlockedCompareExchange(&d.cancel, kCancelledByUser, 0);
                NetStream::Abort(&d.socket);
            }
        break;
    default:
        if (!UnqueuedRecord(number, &r)) {
            answer = CONTROL_NO_JOB;
        } else if (r.state != JobState::kFailed && r.state != JobState::kQueued && r.state != JobState::kUnconfirmed) {
            answer = CONTROL_NOT_NOW;
        } else {
            r.state = JobState::kCancelled;
            r.member.clear();
            if (SaveRecord(r)) DeleteFileA(PathOf(file).c_str());
            Log(jobmanager::FormatDeliveryLine(r));
        }
        break;
    }
    LeaveCriticalSection(&lock_);
    LeaveCriticalSection(&saveLock_);
    Trace("cancel " + file + ": " + std::to_string(answer));
    SetEvent(wake_);
    return answer;
}

}  // namespace runhaven
