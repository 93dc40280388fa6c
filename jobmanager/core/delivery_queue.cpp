/*
 * Hands out waiting jobs one at a time and puts failed ones back with a growing pause. Take marks
 * the first due entry and copies its record out; the caller runs the round and reports to Finish,
 * which finds the entry by its file. The mark keeps an entry from being taken twice until Finish
 * clears it or erases the entry.
 */
#include "jobmanager/core/delivery_queue.h"

namespace jobmanager {

DWORD PauseAfterRounds(const RetrySETTINGS& retry, unsigned rounds) {
    unsigned long long pause = retry.firstPause;
    // With a first pause of 10000 and a ceiling of 600000, round 3 gives 40000, and round 7
    // reaches 640000 and is cut to 600000. The 64-bit type keeps the last doubling from
    // overflowing.
    for (unsigned i = 1; i < rounds && pause < retry.maxPause; ++i) pause *= 2;
    return pause < retry.maxPause ? (DWORD)pause : retry.maxPause;
}

void DeliveryQueue::Add(const JobRecord& record, DWORD now) {
    for (Entry& e : jobs_)
        if (e.record.file == record.file) {
            // `taken` stays as it is, so a job being tried is not handed out again.
            e.record = record;
            e.due = now;
            return;
        }
    Entry e;
    e.record = record;
    e.due = now;
    jobs_.push_back(e);
}

bool DeliveryQueue::Take(DWORD now, JobRecord* record, DWORD* wait) {
    *wait = INFINITE;
    for (Entry& e : jobs_) {
        if (e.taken) continue;
        DWORD left = e.due - now;  // modulo 2^32: a due time in the past is "negative"
        // A job due 100 ms ago gives 0xFFFFFF9C, in the upper half, and counts as due. This holds
        // for distances below 2^31 ms, about 24 days.
        if (left == 0 || left >= 0x80000000UL) {
            e.taken = true;
            *record = e.record;
            return true;
        }
        if (left < *wait) *wait = left;
    }
    return false;
}

void DeliveryQueue::Finish(JobRecord* record, bool delivered, DWORD now) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->record.file != record->file) continue;
        if (delivered) {
            record->state = "delivered";
        } else {
            ++record->rounds;
            record->state = record->rounds >= retry_.limit ? "failed" : "queued";
        }
        if (record->state != "queued") {
            jobs_.erase(it);
            return;
        }
        it->record = *record;
        it->due = now + PauseAfterRounds(retry_, record->rounds);
        it->taken = false;
        return;
    }
}

}  // namespace jobmanager
