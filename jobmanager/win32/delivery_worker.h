// The deliveries of runhaven.exe (this file and worker_plans.cpp, worker_records.cpp,
// worker_steering.cpp). The window thread commits each job (data file and record)
// and hands it over; a dispatcher thread gives each job to a member of its port's pool as
// one comes free (jobmanager/core/pool.h) and starts one thread per delivery, so the window
// keeps answering the monitor at once and every printer of the pool prints at the same time.
// Every change of a job is written to its record before anything else happens to it, and the
// pool's state to the spool folder's "destinations.txt"; jobs that were still queued when
// runhaven ended (or was killed) go first at the next start, in their order. The settings and
// the ports' lists and policies are read again before each dispatch.
//
// Steering (Pause, Retry, Cancel) is one implementation, called from the window thread for a
// control message and callable in-process by a window of runhaven's own.
#pragma once

#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool.h"
#include "jobmanager/delivery/senders.h"
#include "jobmanager/win32/settings.h"

#include <windows.h>

#include <functional>
#include <list>
#include <set>
#include <vector>
#include <string>

namespace runhaven {

class DeliveryWorker {
public:
    explicit DeliveryWorker(const Settings& settings);
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Queues the jobs whose records say they are not finished and starts the threads.
    bool Start();
    // Asks the threads to end (a delivery under way stops at its next piece and stays
    // queued) and waits for them once, for a bounded time (ConnectTimeout + 5 s); a second
    // call returns at once. false when a thread did not end: it still uses this object,
    // which must then be left alone (not destroyed) until the process ends.
    bool Stop();
    // A job committed by the window thread. `saved` says whether its record could be written;
    // a job without a record is still delivered while runhaven runs, and named in the log.
    void Add(const jobmanager::JobRecord& record, bool saved);

    // Steering; each returns a CONTROL_* code of core/manager_control.h.
    DWORD Pause(const std::string& destination, bool paused);
    DWORD Retry(unsigned number);
    DWORD Cancel(unsigned number);

    // Change notifications for a window of runhaven's own: from now on every record the worker
    // saves (and every job added) is kept for TakeChanges, and `message` is posted to `window`
    // once until they are taken; a change of the pool's state posts it too. NULL stops them.
    void Watch(HWND window, UINT message);
    // The records changed since the last call, oldest change first.
    std::vector<jobmanager::JobRecord> TakeChanges();
    // The members' state as it stands now.
    std::vector<jobmanager::MemberSTATUS> Members();
    // Called with every record the worker saves (and every job added), after it is written,
    // under the worker's lock (so it must be quick and call nothing of the worker): the
    // service keeps its log of changes for the pipe's state queries with it. Empty: none.
    void OnRecordSaved(std::function<void(const jobmanager::JobRecord&)> saved);

private:
    struct Delivery {
        DeliveryWorker* owner = nullptr;
        jobmanager::ASSIGNMENT assignment;
        HANDLE thread = NULL;
        volatile LONG cancel = 0;  // kCancelledByUser, kRunhavenEnding (senders.h)
        volatile LONG socket = (LONG)~0u;
        volatile LONG done = 0;
        DWORD connectTimeout = 0, ioTimeout = 0, confirmTimeout = 0;
        RemoteJOB remote;          // IPP: the job at the printer, as the record keeps it
        int result = 0;            // a SendResult
        std::string error, note;
        jobmanager::FailureREASON failure;  // `error` as a code, when the sender gave one
    };

    static DWORD WINAPI DispatchThread(void* self);
    static DWORD WINAPI DeliveryThread(void* delivery);
    static DWORD WINAPI JanitorThread(void* self);
    void Dispatch();
    // The time now, across GetTickCount's wrap (under the lock).
    jobmanager::Ticks Now() { return clock_.Extend(GetTickCount()); }
    void Send(Delivery& delivery);
    // Under the lock: ends the deliveries that are done, starts new ones.
    void Reap(bool all);
    void Launch(DWORD* wait);
    // Ends a delivery in the pool and saves what changed (under the lock).
    void EndDelivery(const jobmanager::ASSIGNMENT& a, jobmanager::Outcome outcome, const std::string& reason,
                     const jobmanager::FailureREASON* cause = nullptr);
    void SaveState();
    // Writes up to `most` of laterSaves_ (not under lock_); true when some are left.
    bool SaveLater(size_t most = (size_t)-1);
    // The record of a job no longer queued: the one waiting in laterSaves_, or the one on
    // disk. Under saveLock_ and lock_.
    bool UnqueuedRecord(unsigned number, jobmanager::JobRecord* record);
    // What a record that changed state brings: the data file gone, a line in delivery.log.
    void Settled(const jobmanager::JobRecord& record, bool saved);
    // Saves the record and tells the window watching, if any (under the lock).
    bool SaveRecord(const jobmanager::JobRecord& record);
    void Notify();
    // A record changed (saved, or a job added): kept for the watcher and told the hook.
    void Changed(const jobmanager::JobRecord& record);
    jobmanager::PortPLAN Plan(const std::string& port) const;
    // The policy stored for the port in the job manager's own key; round robin when none is
    // (one that cannot be used is said once in the log).
    jobmanager::Policy PortPolicy(const std::string& port) const;
    static unsigned long long WallClock();
    jobmanager::Pool::Plans Plans() const;
    DWORD Limit() const;
    void Log(const std::string& line);
    std::string PathOf(const std::string& file) const { return settings_.spoolFolder + "\\" + file; }

    Settings settings_;
    jobmanager::Pool pool_;
    std::list<Delivery> deliveries_;
    // Guards the pool, the deliveries list, the settings and the watcher. Taken by the
    // dispatcher (one pass: reap, dispatch, each with the saves of the jobs it changes), by a
    // delivery thread for the save of its own job (the printer's job id, its stream ended),
    // and by the window thread that answers the monitor (Add) and the control messages. Held
    // only for work in memory and the file writes of the one job at hand (its record, and
    // the small destinations.txt): never for another job's file, a connection or a wait, so
    // that the window thread, which the monitor waits on for EndJob, waits at most for one
    // record to be written.
    CRITICAL_SECTION lock_;
    jobmanager::TickClock clock_;
    // The records of other jobs a delivery's end changed (they failed with it), written by
    // the dispatcher after it left lock_. saveLock_ is taken before lock_, for one record's
    // write at a time, by the dispatcher and by the control commands that read a record of a
    // job no longer queued, so that none of them reads or writes an older copy.
    std::vector<jobmanager::JobRecord> laterSaves_;
    CRITICAL_SECTION saveLock_;
    HANDLE wake_ = NULL;
    HANDLE janitorWake_ = NULL;
    HANDLE thread_ = NULL;
    HANDLE janitor_ = NULL;
    volatile LONG stop_ = 0;
    bool stopped_ = false;        // Stop ran: it runs once
    bool stuck_ = false;          // a thread did not end: the lock and the deliveries stay
    unsigned sinceCleanup_ = 0;   // deliveries since the janitor last ran
    std::vector<std::string> lastProblems_;  // the settings' problems as last logged
    mutable std::set<std::string> reportedPolicies_;  // the ports' policies that could not be used, as logged
    std::string savedState_;  // the pool's state as last written to the spool folder
    HWND watcher_ = NULL;
    UINT watchMessage_ = 0;
    bool notified_ = false;  // posted and not yet taken
    std::vector<jobmanager::JobRecord> changes_;
    std::function<void(const jobmanager::JobRecord&)> recordSaved_;
};

}  // namespace runhaven
