#include "jobmanager/win32/delivery_worker.h"

#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/destinations.h"
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"
#include "jobmanager/win32/spool_files.h"

namespace runhaven {

DeliveryWorker::DeliveryWorker(const Settings& settings) : settings_(settings), queue_(settings.retry) {
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventA(NULL, FALSE, FALSE, NULL);
}

DeliveryWorker::~DeliveryWorker() {
    Stop();
    if (wake_) CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

bool DeliveryWorker::Start() {
    DWORD now = GetTickCount();
    for (const jobmanager::JobRecord& record : LoadJobRecords(settings_.spoolFolder))
        if (record.state == "queued") queue_.Add(record, now);
    thread_ = CreateThread(NULL, 0, Thread, this, 0, NULL);
    return thread_ != NULL;
}

void DeliveryWorker::Stop() {
    if (!thread_) return;
    InterlockedExchange(&stop_, 1);
    SetEvent(wake_);
    NetStream::AbortActive();  // a server that keeps the delivery waiting does not hold us up
    // A connect or a read gives up within its time-out; a stuck device write is not waited for.
    WaitForSingleObject(thread_, settings_.connectTimeout + 5000);
    CloseHandle(thread_);
    thread_ = NULL;
}

void DeliveryWorker::Add(const jobmanager::JobRecord& record, bool saved) {
    if (!saved) Log(record.file + " RECORD NOT WRITTEN (spool folder full?): delivered only while runhaven.exe runs\r\n");
    EnterCriticalSection(&lock_);
    queue_.Add(record, GetTickCount());
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
}

DWORD WINAPI DeliveryWorker::Thread(void* self) {
    static_cast<DeliveryWorker*>(self)->Run();
    return 0;
}

void DeliveryWorker::Log(const std::string& line) { WriteTextFile(PathOf("delivery.log"), line, true); }

bool DeliveryWorker::Round(jobmanager::JobRecord* record, std::string* note, bool* unconfirmed) {
    std::vector<std::string> list = jobmanager::ReadDestinationList(settings_.monitorRoot, record->names.port);
    if (list.empty()) {
        record->error = "the port " + record->names.port + " has no destinations";
        return false;
    }
    DeliveryJOB job;
    job.dataPath = PathOf(record->file);
    job.number = JobNumber(record->file);
    DeliveryOPTIONS options;
    options.connectTimeout = settings_.connectTimeout;
    options.ioTimeout = settings_.ioTimeout;
    options.monitorRoot = settings_.monitorRoot;
    options.cancel = &stop_;
    options.confirmTimeout = settings_.confirmTimeout;
    // A job an IPP printer took before runhaven ended: the wait for it goes on there.
    RemoteJOB remote;
    remote.destination = record->ippJobAt;
    remote.id = record->ippJob;
    options.remote = &remote;
    options.remoteChanged = [this, record, &remote]() {
        record->ippJobAt = remote.destination;
        record->ippJob = remote.id;
        record->ippState = remote.state;
        SaveJobRecord(settings_.spoolFolder, *record);
    };
    const std::string first = record->ippJob ? record->ippJobAt : record->destination;
    std::string failures;  // of this round: a job delivered by a later member says why
    for (const std::string& name : jobmanager::DeliveryOrder(list, first)) {
        if (stop_) return false;
        job.record = *record;
        std::string error;
        if (!(remote.id && remote.destination == name)) ++record->attempts;
        bool taken = Deliver(jobmanager::ResolveDestination(name), job, options, &error, note);
        record->ippState = remote.state;
        if (taken) {
            record->deliveredTo = name;
            record->error.clear();
            *unconfirmed = remote.id != 0 && !remote.confirmed;
            if (!failures.empty()) *note = "after " + failures + (note->empty() ? "" : "; " + *note);
            return true;
        }
        record->error = name + ": " + error;
        failures += (failures.empty() ? "" : "; ") + record->error;
    }
    return false;
}

void DeliveryWorker::Run() {
    while (!stop_) {
        jobmanager::JobRecord record;
        DWORD wait = INFINITE;
        EnterCriticalSection(&lock_);
        bool taken = queue_.Take(GetTickCount(), &record, &wait);
        LeaveCriticalSection(&lock_);
        if (!taken) {
            WaitForSingleObject(wake_, wait);
            continue;
        }
        std::string note;
        bool unconfirmed = false;
        bool delivered = Round(&record, &note, &unconfirmed);
        if (stop_ && !delivered) break;  // ended mid-round: the job stays as its record says
        EnterCriticalSection(&lock_);
        queue_.Finish(&record, delivered, GetTickCount());
        LeaveCriticalSection(&lock_);
        if (record.state == "delivered" && !note.empty()) record.error = note;
        // A printer that kept the job past the wait for it: not sent again, its data kept.
        if (record.state == "delivered" && unconfirmed) record.state = "unconfirmed";
        // The record first: once it says delivered, the data may go.
        bool saved = SaveJobRecord(settings_.spoolFolder, record);
        if (record.state == "delivered") {
            if (!settings_.keepDelivered && saved) DeleteFileA(PathOf(record.file).c_str());
            Log(jobmanager::FormatDeliveryLine(record));
        } else if (record.state == "failed" || record.state == "unconfirmed") {
            Log(jobmanager::FormatDeliveryLine(record));
        }
    }
}

}  // namespace runhaven
