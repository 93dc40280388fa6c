// The saves of the deliveries: every record written comes from the pool's live record (the
// one owner of a job's state), the job's own at once under the lock, those of other jobs that
// changed with it just after; the pool's state file; and the notices to a window watching.
#include "jobmanager/win32/delivery_worker.h"

#include "jobmanager/win32/spool_files.h"

namespace runhaven {

using jobmanager::JobRecord;
using jobmanager::JobState;
using jobmanager::Outcome;

void DeliveryWorker::EndDelivery(const jobmanager::ASSIGNMENT& a, Outcome outcome, const std::string& reason,
                                 const jobmanager::FailureREASON* cause) {
    std::vector<JobRecord> changed = pool_.Finish(a, outcome, reason, Now(), WallClock(), Plans(), cause);
    if (changed.empty()) return;
    if (!a.member.empty() && (outcome == Outcome::kFailed || outcome == Outcome::kBusy || outcome == Outcome::kRefused))
        Log(jobmanager::FormatAttemptLine(a.record.file, changed[0].attempts, a.member,
                                          (outcome == Outcome::kBusy      ? "busy: "
                                           : outcome == Outcome::kRefused ? "the job refused: "
                                                                          : "") +
                                              reason));
    // The record first: once it says delivered, the data may go. The other jobs that failed
    // with this one are written after the lock is left.
    Settled(changed[0], SaveRecord(changed[0]));
    laterSaves_.insert(laterSaves_.end(), changed.begin() + 1, changed.end());
    SaveState();
}

void DeliveryWorker::Settled(const JobRecord& r, bool saved) {
    switch (r.state) {
    case JobState::kDelivered:
        if (!settings_.keepDelivered && saved) DeleteFileA(PathOf(r.file).c_str());
        Log(jobmanager::FormatDeliveryLine(r));
        if (++sinceCleanup_ >= 50) {
            sinceCleanup_ = 0;
            SetEvent(janitorWake_);
        }
        break;
    case JobState::kCancelled:
        if (saved) DeleteFileA(PathOf(r.file).c_str());
        Log(jobmanager::FormatDeliveryLine(r));
        break;
    case JobState::kFailed:
    case JobState::kUnconfirmed:
        Log(jobmanager::FormatDeliveryLine(r));
        break;
    default:
        break;
    }
}

bool DeliveryWorker::SaveLater(size_t most) {
    for (size_t done = 0;; ++done) {
        if (done >= most) {
            EnterCriticalSection(&lock_);
            bool more = !laterSaves_.empty();
            LeaveCriticalSection(&lock_);
            return more;
        }
        EnterCriticalSection(&saveLock_);
        EnterCriticalSection(&lock_);
        bool any = !laterSaves_.empty();
        JobRecord r;
        if (any) {
            r = laterSaves_.front();
            laterSaves_.erase(laterSaves_.begin());
        }
        LeaveCriticalSection(&lock_);
        if (any) {
            bool saved = SaveJobRecord(settings_.spoolFolder, r);
            EnterCriticalSection(&lock_);
            Changed(r);
            Notify();
            LeaveCriticalSection(&lock_);
            Settled(r, saved);  // a job that failed with another: its line in delivery.log
        }
        LeaveCriticalSection(&saveLock_);
        if (!any) return false;
    }
}

bool DeliveryWorker::UnqueuedRecord(unsigned number, JobRecord* record) {
    std::string file = JobName(number) + ".prn";
    for (auto it = laterSaves_.begin(); it != laterSaves_.end(); ++it)
        if (it->file == file) {
            *record = *it;  // newer than the one on disk
            return true;
        }
    return LoadJobRecord(settings_.spoolFolder, number, record);
}

void DeliveryWorker::SaveState() {
    // Written only when its text changed: a job that fails before reaching a member (its port
    // has no destinations) or a dispatch that starts nothing leaves the members as they were.
    std::string state = jobmanager::FormatPoolState(pool_.Members());
    if (state != savedState_ && ReplaceTextFile(PathOf(jobmanager::kPoolStateFile), state)) savedState_ = state;
    Notify();
}

bool DeliveryWorker::SaveRecord(const JobRecord& record) {
    // A copy still waiting to be written is older than this one.
    for (auto it = laterSaves_.begin(); it != laterSaves_.end();)
        it = it->file == record.file ? laterSaves_.erase(it) : it + 1;
    bool saved = SaveJobRecord(settings_.spoolFolder, record);
    Changed(record);
    Notify();
    return saved;
}

void DeliveryWorker::Changed(const jobmanager::JobRecord& record) {
    if (watcher_) changes_.push_back(record);
    if (recordSaved_) recordSaved_(record);
}

void DeliveryWorker::OnRecordSaved(std::function<void(const jobmanager::JobRecord&)> saved) {
    EnterCriticalSection(&lock_);
    recordSaved_ = std::move(saved);
    LeaveCriticalSection(&lock_);
}

void DeliveryWorker::Notify() {
    if (watcher_ && !notified_) notified_ = PostMessageA(watcher_, watchMessage_, 0, 0) != FALSE;
}

void DeliveryWorker::Watch(HWND window, UINT message) {
    EnterCriticalSection(&lock_);
    watcher_ = window;
    watchMessage_ = message;
    notified_ = false;
    changes_.clear();
    LeaveCriticalSection(&lock_);
}

std::vector<JobRecord> DeliveryWorker::TakeChanges() {
    EnterCriticalSection(&lock_);
    std::vector<JobRecord> taken;
    taken.swap(changes_);
    notified_ = false;
    LeaveCriticalSection(&lock_);
    return taken;
}

std::vector<jobmanager::MemberSTATUS> DeliveryWorker::Members() {
    EnterCriticalSection(&lock_);
    std::vector<jobmanager::MemberSTATUS> members = pool_.Members();
    LeaveCriticalSection(&lock_);
    return members;
}

}  // namespace runhaven
