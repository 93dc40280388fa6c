#include "jobmanager/win32/spool_writer.h"

#include "jobmanager/core/job_record.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/spool_files.h"

#include <stdio.h>

namespace runhaven {

SpoolWriter::SpoolWriter(const Settings& settings, DeliveryWorker* worker)
    : settings_(settings), picker_(settings.monitorRoot), worker_(worker) {
    next_ = LoadNextJobNumber(settings.spoolFolder);
    // The setting can only raise the number: with 1000 set, a stored 5 becomes 1000 and a stored
    // 1200 stays.
    if (next_ < settings.firstJobNumber) next_ = settings.firstJobNumber;
}

SpoolWriter::~SpoolWriter() {
    for (auto& job : open_) {
        // The file was opened without sharing, so it must be closed before it can be deleted.
        CloseHandle(job.second.file);
        DeleteFileA(PathOf(job.second.name + ".prn").c_str());
    }
}

void SpoolWriter::Attach(jobmanager::JobManager& manager) {
    manager_ = &manager;
    manager.events.started = [this](BYTE ch, const jobmanager::HeaderNames&) { return Started(ch); };
    manager.events.data = [this](BYTE ch, const BYTE* data, DWORD size) { return Data(ch, data, size); };
    manager.events.ended = [this](BYTE ch, const jobmanager::HeaderNames& names, unsigned long long size) {
        Ended(ch, names, size);
    };
    manager.events.dropped = [this](BYTE ch) { Dropped(ch); };
    // The digest it keeps for the record also checks a pipe job's end.
    manager.events.digest = [this](BYTE ch, uint8_t digest[32]) {
        auto it = open_.find(ch);
        if (it == open_.end()) return false;
        jobmanager::Sha256 copy = it->second.digest;
        copy.Finish(digest);
        return true;
    };
}

bool SpoolWriter::Started(BYTE channel) {
    Dropped(channel);  // a channel carries one job at a time
    // Numbers only grow: the next one is stored before it is used, so a number is never
    // handed out twice, even after a kill or once old records were removed.
    for (int tries = 0; tries < 1000 && next_ < 0xFFFFFFF0u; ++tries) {
        unsigned number = next_++;
        if (!StoreNextJobNumber(settings_.spoolFolder, next_)) return false;  // the folder cannot take the job
        std::string name = JobName(number);
        // A record can outlive its data file. Taking its number again would overwrite that record
        // when the new job ends.
        if (GetFileAttributesA(PathOf(name + ".txt").c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // CREATE_NEW tests for the file and creates it in one step, so data left under this number
        // is not overwritten; the next number is tried instead.
        HANDLE file = CreateFileA(PathOf(name + ".prn").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return false;  // the folder cannot take the job: refuse its header
        }
        OpenJob& job = open_[channel];
        job.file = file;
        job.name = name;
        return true;
    }
    return false;
}

bool SpoolWriter::Data(BYTE channel, const BYTE* data, DWORD size) {
    auto it = open_.find(channel);
    if (it == open_.end()) return false;
    DWORD done = 0;
    while (done < size) {
        DWORD n = 0;
        // A write may take just part of the data, hence the loop. After a failure the entry stays
        // in `open_` until Dropped or the destructor clears it.
        if (!WriteFile(it->second.file, data + done, size - done, &n, NULL) || n == 0) return false;
        done += n;
    }
    it->second.digest.Update(data, size);
    return true;
}

void SpoolWriter::Ended(BYTE channel, const jobmanager::HeaderNames& names, unsigned long long size) {
    auto it = open_.find(channel);
    if (it == open_.end()) return;
    OpenJob job = std::move(it->second);
    open_.erase(it);
    // The data on the disk before the record that says the job is whole: after a power loss a
    // record never stands beside data that was only in the cache.
    if (!FlushFileBuffers(job.file))
        ManagerLog(job.name + ".prn could not be flushed (error " + std::to_string(GetLastError()) + ")");
    CloseHandle(job.file);

    jobmanager::JobRecord record;
    record.file = job.name + ".prn";
    record.names = names;
    record.size = size;
    record.destination = picker_.Next(names.port);
    record.sha256 = job.digest.HexDigest();
    if (settings_.faults.Any()) record.fault = job.fault.empty() ? "none" : job.fault;
    bool saved = SaveJobRecord(settings_.spoolFolder, record);
    AppendLogLine(PathOf("jobs.log"), jobmanager::FormatLogLine(record));
    if (worker_) worker_->Add(record, saved);
    ++written_;
    if (manager_ && manager_->Window()) {
        char title[64];
        snprintf(title, sizeof title, "Velmora Runhaven - %u job%s", written_, written_ == 1 ? "" : "s");
        SetWindowTextA(manager_->Window(), title);
    }
}

void SpoolWriter::Dropped(BYTE channel) {
    auto it = open_.find(channel);
    if (it == open_.end()) return;
    CloseHandle(it->second.file);
    DeleteFileA(PathOf(it->second.name + ".prn").c_str());
    open_.erase(it);
}

std::string SpoolWriter::NoteFault(BYTE channel, const std::string& fault) {
    auto it = open_.find(channel);
    if (it == open_.end()) return "";
    it->second.fault = fault;
    return it->second.name + ".prn";
}

}  // namespace runhaven
