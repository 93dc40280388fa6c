// runhaven's window fed by the job manager's service over its pipe, for the window and the
// notification icon in a user's session on the NT family: a thread of its own asks for the
// pool's state every half second (only the changes since it last asked) and posts them to
// the window; steering goes as control commands, which the service takes from administrators
// only. When the service stops the window is told, and the thread keeps asking until it is
// back; it never starts a job manager itself.
#pragma once

#include "jobmanager/window/queue_feed.h"

#include <windows.h>

namespace runhaven {

class PipeFeed : public QueueFeed {
public:
    // `pause`: ms between two queries.
    explicit PipeFeed(DWORD pause = 500);
    ~PipeFeed() override;
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;

    // Starts the thread; false when it cannot start.
    bool Start();

    void Watch(HWND window, UINT message) override;
    FeedCHANGES TakeChanges() override;
    std::vector<jobmanager::MemberSTATUS> Members() override;
    DWORD Pause(const std::string& destination, bool paused) override;
    DWORD Retry(unsigned number) override;
    DWORD Cancel(unsigned number) override;
    bool ReadsFolder() const override { return false; }
    bool Reached() const override;

private:
    static DWORD WINAPI PollThread(void* self);
    void Poll();
    void Notify();  // under lock_
    DWORD Control(const std::string& command);

    DWORD pause_;
    HANDLE thread_ = NULL;
    HANDLE wake_ = NULL;  // set: ask now (after a command), or stop
    volatile LONG stop_ = 0;
    mutable CRITICAL_SECTION lock_;  // all below
    HWND window_ = NULL;
    UINT message_ = 0;
    bool notified_ = false;
    bool reached_ = false;
    DWORD instance_ = 0;
    unsigned long long sequence_ = 0;
    FeedCHANGES pending_;
    std::vector<jobmanager::MemberSTATUS> members_;
};

}  // namespace runhaven
