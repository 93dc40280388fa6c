// The jobs waiting for delivery, in the order they were committed, each with the time of its
// next try; and the pauses between rounds. A round tries the port's destinations in turn until
// one takes the job; a round in which all fail puts the job back with a pause that doubles
// from round to round up to a ceiling, and a job whose rounds reach the limit fails. Times are
// GetTickCount milliseconds and survive its wrap-around. Not locked: its owner locks.
#pragma once

#include "jobmanager/core/job_record.h"

#include <list>
#include <string>

namespace jobmanager {

struct RetrySETTINGS {
    DWORD firstPause = 10000;  // after the first failed round
    DWORD maxPause = 600000;   // the longest pause
    unsigned limit = 20;       // failed rounds after which a job fails
};

// The pause after `rounds` failed rounds (1 for the first): firstPause doubled rounds - 1
// times, at most maxPause.
DWORD PauseAfterRounds(const RetrySETTINGS& retry, unsigned rounds);

class DeliveryQueue {
public:
    explicit DeliveryQueue(const RetrySETTINGS& retry = RetrySETTINGS()) : retry_(retry) {}

    // Queues a job, due at once. A job of the same file already queued is replaced.
    void Add(const JobRecord& record, DWORD now);
    // The first job (in queue order) that is due and not being tried, marked as being tried;
    // false when none is, with `*wait` the milliseconds until the next one is due (INFINITE
    // when nothing waits).
    bool Take(DWORD now, JobRecord* record, DWORD* wait);
    // A round of the job taken ended. Delivered and failed jobs leave the queue; a job whose
    // round failed below the limit waits for its pause. `record` is updated (state, rounds).
    void Finish(JobRecord* record, bool delivered, DWORD now);
    size_t Size() const { return jobs_.size(); }

private:
    struct Entry {
        JobRecord record;
        DWORD due = 0;
        bool taken = false;
    };
    RetrySETTINGS retry_;
    std::list<Entry> jobs_;
};

}  // namespace jobmanager
