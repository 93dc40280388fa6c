// The delivery thread of runhaven.exe. The window thread commits each job (data file and
// record) and hands it over; this thread sends the jobs on, one at a time, so that the window
// keeps answering the monitor at once while deliveries run. Each job tries its port's
// destinations in turn from its own one; when all fail it waits and tries again, with pauses
// that grow up to a ceiling, until the round limit marks it failed. Every change of a job is
// written to its record before anything else happens to it, so jobs that were still queued
// when runhaven ended (or was killed) are picked up again at the next start.
#pragma once

#include "jobmanager/core/delivery_queue.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/win32/settings.h"

#include <windows.h>

namespace runhaven {

class DeliveryWorker {
public:
    explicit DeliveryWorker(const Settings& settings);
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Queues the jobs whose records say they are still queued and starts the thread.
    bool Start();
    // Asks the thread to end (a delivery under way stops at its next piece and stays queued)
    // and waits for it.
    void Stop();
    // A job committed by the window thread. `saved` says whether its record could be written;
    // a job without a record is still delivered while runhaven runs, and named in the log.
    void Add(const jobmanager::JobRecord& record, bool saved);

private:
    static DWORD WINAPI Thread(void* self);
    void Run();
    // One round over the job's destinations; true when one took it (`unconfirmed` when an IPP
    // printer took it and did not report it completed within ConfirmTimeout).
    bool Round(jobmanager::JobRecord* record, std::string* note, bool* unconfirmed);
    void Log(const std::string& line);
    std::string PathOf(const std::string& file) const { return settings_.spoolFolder + "\\" + file; }

    Settings settings_;
    jobmanager::DeliveryQueue queue_;
    CRITICAL_SECTION lock_;
    HANDLE wake_ = NULL;
    HANDLE thread_ = NULL;
    volatile LONG stop_ = 0;
};

}  // namespace runhaven
