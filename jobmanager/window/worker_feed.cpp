/*
 * Puts a delivery worker behind the window's feed: calls pass straight through, except that
 * changed job records are stamped with the time they were taken.
 */
#include "jobmanager/window/queue_feed.h"

#include "jobmanager/win32/delivery_worker.h"

#include <time.h>

namespace runhaven {

void WorkerFeed::Watch(HWND window, UINT message) { worker_.Watch(window, message); }

FeedCHANGES WorkerFeed::TakeChanges() {
    FeedCHANGES changes;
    // Read once before the loop, so records taken together carry the same time, in whole seconds.
    unsigned long long now = (unsigned long long)time(NULL);
    for (jobmanager::JobRecord& r : worker_.TakeChanges()) {
        jobmanager::StateRECORD s;
        // `r` is not used after the move.
        s.record = std::move(r);
        s.changed = now;
        changes.records.push_back(std::move(s));
    }
    return changes;
}

std::vector<jobmanager::MemberSTATUS> WorkerFeed::Members() { return worker_.Members(); }
DWORD WorkerFeed::Pause(const std::string& destination, bool paused) { return worker_.Pause(destination, paused); }
DWORD WorkerFeed::Retry(unsigned number) { return worker_.Retry(number); }
DWORD WorkerFeed::Cancel(unsigned number) { return worker_.Cancel(number); }

}  // namespace runhaven
