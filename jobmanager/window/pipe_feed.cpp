#include "jobmanager/window/pipe_feed.h"

#include "core/manager_control.h"
#include "jobmanager/win32/pipe_client.h"

namespace runhaven {

PipeFeed::PipeFeed(DWORD pause) : pause_(pause) {
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventA(NULL, FALSE, FALSE, NULL);
}

PipeFeed::~PipeFeed() {
    InterlockedExchange(&stop_, 1);
    if (wake_) SetEvent(wake_);
    if (thread_) {
        // A query under way ends within its own bound.
        WaitForSingleObject(thread_, 30000);
        CloseHandle(thread_);
    }
    if (wake_) CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

bool PipeFeed::Start() {
    if (!wake_) return false;
    DWORD id;
    thread_ = CreateThread(NULL, 0, PollThread, this, 0, &id);
    return thread_ != NULL;
}

DWORD WINAPI PipeFeed::PollThread(void* self) {
    ((PipeFeed*)self)->Poll();
    return 0;
}

void PipeFeed::Poll() {
    while (!stop_) {
        EnterCriticalSection(&lock_);
        DWORD instance = instance_;
        unsigned long long since = sequence_;
        LeaveCriticalSection(&lock_);
        jobmanager::PoolSTATE state;
        std::string why;
        bool answered = PipeQueryState(instance, since, &state, &why, nullptr, 5000);
        EnterCriticalSection(&lock_);
        if (answered) {
            if (state.whole) pending_ = FeedCHANGES();
            pending_.whole = pending_.whole || state.whole;
            for (jobmanager::StateRECORD& r : state.records) pending_.records.push_back(std::move(r));
            bool changed = !reached_ || !state.records.empty() || state.whole;
            // The members come whole with every answer: a change among them is a change too.
            if (state.members.size() != members_.size() ||
                jobmanager::FormatPoolState(state.members) != jobmanager::FormatPoolState(members_))
                changed = true;
            members_.swap(state.members);
            instance_ = state.instance;
            sequence_ = state.sequence;
            reached_ = true;
            if (changed) Notify();
        } else if (reached_) {
            // The service went (or is no longer answering): the window says so. A service
            // started again is another instance, whose first answer is whole.
            reached_ = false;
            Notify();
        }
        LeaveCriticalSection(&lock_);
        WaitForSingleObject(wake_, pause_);
    }
}

void PipeFeed::Notify() {
    if (window_ && !notified_) notified_ = PostMessageA(window_, message_, 0, 0) != FALSE;
}

void PipeFeed::Watch(HWND window, UINT message) {
    EnterCriticalSection(&lock_);
    window_ = window;
    message_ = message;
    notified_ = false;
    // What the window missed comes whole with the next answer.
    instance_ = 0;
    sequence_ = 0;
    pending_ = FeedCHANGES();
    LeaveCriticalSection(&lock_);
    if (window) SetEvent(wake_);
}

FeedCHANGES PipeFeed::TakeChanges() {
    EnterCriticalSection(&lock_);
    FeedCHANGES taken;
    std::swap(taken, pending_);
    notified_ = false;
    LeaveCriticalSection(&lock_);
    return taken;
}

std::vector<jobmanager::MemberSTATUS> PipeFeed::Members() {
    EnterCriticalSection(&lock_);
    std::vector<jobmanager::MemberSTATUS> members = members_;
    LeaveCriticalSection(&lock_);
    return members;
}

bool PipeFeed::Reached() const {
    EnterCriticalSection(&lock_);
    bool reached = reached_;
    LeaveCriticalSection(&lock_);
    return reached;
}

DWORD PipeFeed::Control(const std::string& command) {
    DWORD answer = 0;
    std::string reason;
    bool reachable = false;
    if (!PipeControl(command, &answer, &reason, &reachable)) return kFeedUnreachable;
    SetEvent(wake_);  // what the command changed comes at once
    return (answer & 0xFFFFFF00UL) == CONTROL_ANSWER(0) ? (answer & 0xFF) : CONTROL_BAD_COMMAND;
}

DWORD PipeFeed::Pause(const std::string& destination, bool paused) {
    return Control((paused ? "pause " : "resume ") + destination);
}
DWORD PipeFeed::Retry(unsigned number) { return Control("retry " + std::to_string(number)); }
DWORD PipeFeed::Cancel(unsigned number) { return Control("cancel " + std::to_string(number)); }

}  // namespace runhaven
