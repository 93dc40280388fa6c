// What runhaven's window shows and steers, from wherever the job manager runs: in this process
// (WorkerFeed, the delivery worker itself) or as the service of the NT family, reached over its
// pipe from the user's session (PipeFeed, pipe_feed.h). The window calls these on its own
// thread only.
#pragma once

#include "jobmanager/core/pipe_state.h"
#include "jobmanager/core/pool_state.h"

#include <windows.h>

#include <string>
#include <vector>

namespace runhaven {

class DeliveryWorker;

// Steering that did not reach the job manager at all (its service is not running); the other
// answers are the CONTROL_* codes of core/manager_control.h.
const DWORD kFeedUnreachable = 0x100;

struct FeedCHANGES {
    bool whole = false;  // `records` are every job there is: they replace every row
    std::vector<jobmanager::StateRECORD> records;  // oldest change first
};

class QueueFeed {
public:
    virtual ~QueueFeed() = default;
    // From now on `message` is posted to `window` once whenever there are changes to take
    // (records, members, or whether the job manager is reached); NULL stops it.
    virtual void Watch(HWND window, UINT message) = 0;
    // The changes since the last call.
    virtual FeedCHANGES TakeChanges() = 0;
    // The members' state as last known.
    virtual std::vector<jobmanager::MemberSTATUS> Members() = 0;
    // Each a CONTROL_* code, or kFeedUnreachable.
    virtual DWORD Pause(const std::string& destination, bool paused) = 0;
    virtual DWORD Retry(unsigned number) = 0;
    virtual DWORD Cancel(unsigned number) = 0;
    // Whether the window reads the records of the spool folder itself at its start (in the job
    // manager's own process); otherwise the first changes are whole.
    virtual bool ReadsFolder() const = 0;
    // Whether the job manager is reached now.
    virtual bool Reached() const = 0;
};

// The delivery worker of this process.
class WorkerFeed : public QueueFeed {
public:
    explicit WorkerFeed(DeliveryWorker& worker) : worker_(worker) {}
    void Watch(HWND window, UINT message) override;
    FeedCHANGES TakeChanges() override;
    std::vector<jobmanager::MemberSTATUS> Members() override;
    DWORD Pause(const std::string& destination, bool paused) override;
    DWORD Retry(unsigned number) override;
    DWORD Cancel(unsigned number) override;
    bool ReadsFolder() const override { return true; }
    bool Reached() const override { return true; }

private:
    DeliveryWorker& worker_;
};

}  // namespace runhaven
