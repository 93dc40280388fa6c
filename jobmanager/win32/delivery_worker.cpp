#include "jobmanager/win32/delivery_worker.h"

#include "core/manager_control.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/destinations.h"
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/spool_files.h"

#include <time.h>

#include <algorithm>

namespace runhaven {

using jobmanager::JobRecord;
using jobmanager::JobState;
using jobmanager::Outcome;

unsigned long long DeliveryWorker::WallClock() { return (unsigned long long)time(NULL); }

DeliveryWorker::DeliveryWorker(const Settings& settings)
    : settings_(settings), pool_(settings.retry), lastProblems_(settings.problems) {  // logged at the start
    InitializeCriticalSection(&lock_);
    InitializeCriticalSection(&saveLock_);
    wake_ = CreateEventA(NULL, FALSE, FALSE, NULL);
    janitorWake_ = CreateEventA(NULL, FALSE, FALSE, NULL);
}

DeliveryWorker::~DeliveryWorker() {
    // A worker whose thread did not end is not to be destroyed (Stop said so); should it be,
    // the lock and the events stay, so that the thread finds them until the process ends.
    if (!Stop()) return;
    if (wake_) CloseHandle(wake_);
    if (janitorWake_) CloseHandle(janitorWake_);
    DeleteCriticalSection(&saveLock_);
    DeleteCriticalSection(&lock_);
}

void DeliveryWorker::Log(const std::string& line) { AppendLogLine(PathOf("delivery.log"), line); }

bool DeliveryWorker::Start() {
    std::string saved;
    // A state whose replacement a crash cut short between its two steps (Windows 9x) is its
    // fresh copy.
    std::string state = PathOf(jobmanager::kPoolStateFile);
    std::vector<jobmanager::MemberSTATUS> members;
    if (ReadTextFile(state, &saved) || ReadTextFile(state + ".new", &saved)) members = jobmanager::ParsePoolState(saved);
    // Only runhaven, and only here, takes back or removes half-replaced records.
    TakeBackHalfReplaced(settings_.spoolFolder);
    std::vector<std::string> refused, unreadable;
    std::vector<JobRecord> pending = LoadPendingRecords(settings_.spoolFolder, &refused, &unreadable);
    for (const std::string& why : refused) ManagerLog("spool folder " + settings_.spoolFolder + ": " + why);
    // Deliveries whose printer's close runhaven did not live to see count to their members, as
    // the records say: the counts are written first, then the records that no longer ask for it.
    std::vector<const JobRecord*> counted;
    for (JobRecord& record : pending)
        if (jobmanager::CountUnfinishedDelivery(&record, &members)) counted.push_back(&record);
    pool_.Restore(members);
    if (!counted.empty()) SaveState();
    for (const JobRecord* record : counted) SaveJobRecord(settings_.spoolFolder, *record);
    jobmanager::Ticks now = Now();
    // In the order of their numbers: the jobs that waited go before any job that comes now.
    // A job an IPP printer took before runhaven ended goes only to that printer, which goes
    // on with the wait for the same job rather than printing it again.
    for (JobRecord record : pending) {
        if (record.state == JobState::kQueued || record.state == JobState::kPrinting) {
            pool_.Add(record, now);
        }
        // Delivered while the printer's close was awaited, and ended there: the data may go.
        else if (record.state == JobState::kDelivered && !settings_.keepDelivered) DeleteFileA(PathOf(record.file).c_str());
    }
    for (const std::string& name : unreadable) {
        std::string line = name + " cannot be read (damaged or too big): its job is not delivered; its data file is kept";
        ManagerLog(line);
        Log(line + "\r\n");
    }
    SaveState();
    thread_ = CreateThread(NULL, 0, DispatchThread, this, 0, NULL);
    if (!thread_) return false;
    janitor_ = CreateThread(NULL, 0, JanitorThread, this, 0, NULL);
    if (janitor_) SetThreadPriority(janitor_, THREAD_PRIORITY_LOWEST);
    return true;
}

bool DeliveryWorker::Stop() {
    if (stopped_) return !stuck_;
    stopped_ = true;
    if (!thread_) return true;
    InterlockedExchange(&stop_, 1);
    SetEvent(wake_);
    SetEvent(janitorWake_);
    EnterCriticalSection(&lock_);
    for (Delivery& d : deliveries_) {
        InterlockedCompareExchange(&d.cancel, kRunhavenEnding, 0);
        NetStream::Abort(&d.socket);  // a server that keeps the delivery waiting does not hold us up
    }
    LeaveCriticalSection(&lock_);
    // A connect or a read gives up within its time-out; a stuck device write is not waited for.
    DWORD started = GetTickCount(), limit = settings_.connectTimeout + 5000;
    auto waitFor = [started, limit](HANDLE thread) {
        DWORD spent = GetTickCount() - started;
        return WaitForSingleObject(thread, spent < limit ? limit - spent : 0) == WAIT_OBJECT_0;
    };
    bool ended = waitFor(thread_);
    // Not under the lock: a delivery takes it to record a stream it ended. The list itself
    // changes only on the dispatcher thread, which has ended (or the list is left alone).
    if (ended)
        for (Delivery& d : deliveries_)
            if (!waitFor(d.thread)) ended = false;
    if (ended) {
        EnterCriticalSection(&lock_);
        Reap(true);
        LeaveCriticalSection(&lock_);
        SaveLater();
    }
    if (janitor_ && !waitFor(janitor_)) ended = false;
    if (!ended) {
        stuck_ = true;
        ManagerLog("a delivery did not end in time; its job stays queued for the next start");
        return false;
    }
    CloseHandle(thread_);
    if (janitor_) CloseHandle(janitor_);
    thread_ = janitor_ = NULL;
    return true;
}

void DeliveryWorker::Add(const JobRecord& record, bool saved) {
    if (!saved) Log(record.file + " RECORD NOT WRITTEN (spool folder full?): delivered only while runhaven.exe runs\r\n");
    Trace("job " + record.file + " from port " + record.names.port + ", " + std::to_string(record.size) + " bytes");
    EnterCriticalSection(&lock_);
    pool_.Add(record, Now());
    Changed(record);
    Notify();
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
}

DWORD WINAPI DeliveryWorker::DispatchThread(void* self) {
    static_cast<DeliveryWorker*>(self)->Dispatch();
    return 0;
}

DWORD WINAPI DeliveryWorker::DeliveryThread(void* delivery) {
    Delivery* d = static_cast<Delivery*>(delivery);
    DeliveryWorker* owner = d->owner;
    owner->Send(*d);
    InterlockedExchange(&d->done, 1);
    SetEvent(owner->wake_);
    return 0;
}

DWORD WINAPI DeliveryWorker::JanitorThread(void* self) {
    DeliveryWorker* w = static_cast<DeliveryWorker*>(self);
    while (!w->stop_) {
        EnterCriticalSection(&w->lock_);
        std::string folder = w->settings_.spoolFolder;
        unsigned keepRecords = w->settings_.keepRecords, keepDays = w->settings_.keepDays;
        LeaveCriticalSection(&w->lock_);
        unsigned removed = RemoveOldRecords(folder, keepRecords, keepDays, &w->stop_);
        if (removed) Trace("removed the records of " + std::to_string(removed) + " finished jobs");
        WaitForSingleObject(w->janitorWake_, 3600000);
    }
    return 0;
}

void DeliveryWorker::Send(Delivery& d) {
    DeliveryJOB job;
    job.dataPath = PathOf(d.assignment.record.file);
    job.number = JobNumber(d.assignment.record.file);
    job.record = d.assignment.record;
    DeliveryOPTIONS options;
    options.connectTimeout = d.connectTimeout;
    options.ioTimeout = d.ioTimeout;
    options.monitorRoot = settings_.monitorRoot;
    options.cancel = &d.cancel;
    options.socketSlot = &d.socket;
    options.failure = &d.failure;
    options.confirmTimeout = d.confirmTimeout;
    options.remote = &d.remote;
    options.remoteChanged = [this, &d]() {
        // The record says which job the printer has before runhaven waits for it, merged into
        // the job's live record (another member may hold a copy under its own id).
        EnterCriticalSection(&lock_);
        JobRecord r = pool_.SetRemote(d.assignment.record.file, d.assignment.member, d.remote.id, d.remote.state);
        if (!r.file.empty()) SaveRecord(r);
        LeaveCriticalSection(&lock_);
    };
    options.streamEnded = [this, &d]() {
        // Recorded before the wait for the close: a kill from here on does not send it again.
        EnterCriticalSection(&lock_);
        JobRecord sent = pool_.StreamEnded(d.assignment.record.file, d.assignment.member);
        if (!sent.file.empty()) SaveRecord(sent);
        LeaveCriticalSection(&lock_);
    };
    d.result = (int)Deliver(jobmanager::ResolveDestination(d.assignment.member), job, options, &d.error, &d.note);
}

void DeliveryWorker::Dispatch() {
    while (!stop_) {
        // Settings changed while runhaven runs apply from this dispatch on; the folders and
        // the fault values stay as they were at the start.
        Settings fresh = LoadSettings();
        EnterCriticalSection(&lock_);
        // A problem is logged once, when it appears (those of the start were logged then).
        for (const std::string& p : fresh.problems)
            if (std::find(lastProblems_.begin(), lastProblems_.end(), p) == lastProblems_.end()) ManagerLog("settings: " + p);
        lastProblems_ = fresh.problems;
        TakeReloaded(&settings_, fresh);
        SetTrace(settings_.trace != 0);
        pool_.SetRetry(settings_.retry);
        Reap(false);
        // Lists and policies are read at each dispatch, so a pass runs at least every second
        // (and the clock is read far more often than every 49 days).
        DWORD wait = 1000;
        if (!stop_) Launch(&wait);
        LeaveCriticalSection(&lock_);
        // A few at a time, at most every 100 ms, so that the writes that an outage with
        // thousands of jobs waiting brings hold up neither other ports' jobs nor the disk.
        if (SaveLater(16) && wait > 100) wait = 100;
        WaitForSingleObject(wake_, wait);
    }
}

void DeliveryWorker::Launch(DWORD* wait) {
    jobmanager::Ticks now = Now();
    while (!stop_ && pool_.Active() < Limit()) {
        jobmanager::ASSIGNMENT a;
        DWORD until = INFINITE;
        if (!pool_.Next(now, WallClock(), Plans(), &a, &until)) {
            if (until < *wait) *wait = until;
            break;
        }
        if (a.member.empty()) {
            jobmanager::FailureREASON none;
            std::string text;
            jobmanager::SetFailure(&text, &none, "no-destinations", {a.record.names.port});
            EndDelivery(a, Outcome::kFailed, text, &none);
            continue;
        }
        // The record says where the job is going before a byte goes there.
        SaveRecord(a.record);
        Trace(a.record.file + " to " + a.member);
        deliveries_.emplace_back();
        Delivery& d = deliveries_.back();
        d.owner = this;
        d.assignment = a;
        d.connectTimeout = settings_.connectTimeout;
        d.ioTimeout = settings_.ioTimeout;
        d.confirmTimeout = settings_.confirmTimeout;
        // The job this member holds under its own id, if any: the delivery goes on waiting for it.
        if (const jobmanager::RemoteID* held = jobmanager::RemoteAt(a.record, a.member)) {
            d.remote.destination = jobmanager::ResolveDestination(a.member).name;
            d.remote.id = held->id;
            d.remote.state = held->state;
        }
        d.thread = CreateThread(NULL, 0, DeliveryThread, &d, 0, NULL);
        if (!d.thread) {
            deliveries_.pop_back();
            EndDelivery(a, Outcome::kStopped, "");
            ManagerLog("no thread for a delivery (error " + std::to_string(GetLastError()) + ")");
            break;
        }
        SaveState();
    }
}

void DeliveryWorker::Reap(bool all) {
    for (auto it = deliveries_.begin(); it != deliveries_.end();) {
        Delivery& d = *it;
        if (!d.done && !all) {
            ++it;
            continue;
        }
        WaitForSingleObject(d.thread, INFINITE);  // it has said it is done: only its end is left
        CloseHandle(d.thread);
        Outcome outcome;
        std::string reason = d.error;
        SendResult result = (SendResult)d.result;
        if (result == SendResult::kDelivered) {
            outcome = Outcome::kTaken;
            reason = d.note;
        } else if (d.cancel == kCancelledByUser) {
            outcome = Outcome::kCancelled;
            reason = d.note;  // what became of a job a printer held (IPP: Cancel-Job)
        } else if (d.cancel == kRunhavenEnding) {
            outcome = Outcome::kStopped;
        } else {
            outcome = result == SendResult::kBusy      ? Outcome::kBusy
                      : result == SendResult::kRefused ? Outcome::kRefused
                                                       : Outcome::kFailed;
        }
        // The printer took the job but did not say it printed: not sent again, and its data
        // stays for a retry by hand.
        if (outcome == Outcome::kTaken && d.remote.id != 0 && !d.remote.confirmed) outcome = Outcome::kTakenUnconfirmed;
        if (d.remote.id != 0)  // its last state, merged into the live record
            pool_.SetRemote(d.assignment.record.file, d.assignment.member, d.remote.id, d.remote.state);
        EndDelivery(d.assignment, outcome, reason, reason == d.error ? &d.failure : nullptr);
        it = deliveries_.erase(it);
    }
}

}  // namespace runhaven
