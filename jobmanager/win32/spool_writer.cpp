#include "jobmanager/win32/spool_writer.h"

#include "jobmanager/core/job_record.h"
#include "jobmanager/win32/spool_files.h"

#include <stdio.h>

namespace runhaven {

SpoolWriter::SpoolWriter(const Settings& settings, DeliveryWorker* worker)
    : settings_(settings), picker_(settings.monitorRoot), worker_(worker) {}

SpoolWriter::~SpoolWriter() {
    for (auto& job : open_) {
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
    manager.events.faulted = [this](const jobmanager::FaultEvent& event) { Faulted(event); };
}

bool SpoolWriter::Started(BYTE channel) {
    Dropped(channel);  // a channel carries one job at a time
    for (; next_ < 100000; ++next_) {
        char name[16];
        snprintf(name, sizeof name, "job-%05u", next_);
        if (GetFileAttributesA(PathOf(std::string(name) + ".txt").c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        HANDLE file = CreateFileA(PathOf(std::string(name) + ".prn").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return false;  // the folder cannot take the job: refuse its header
        }
        OpenJob& job = open_[channel];
        job.file = file;
        job.name = name;
        ++next_;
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
    CloseHandle(job.file);

    jobmanager::JobRecord record;
    record.file = job.name + ".prn";
    record.names = names;
    record.size = size;
    record.destination = picker_.Next(names.port);
    record.sha256 = job.digest.HexDigest();
    if (settings_.faults.Any()) record.fault = job.fault.empty() ? "none" : job.fault;
    bool saved = SaveJobRecord(settings_.spoolFolder, record);
    WriteText("jobs.log", jobmanager::FormatLogLine(record), true);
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

void SpoolWriter::Faulted(const jobmanager::FaultEvent& event) {
    auto it = open_.find(event.channel);
    std::string file;
    if (it != open_.end()) {
        it->second.fault = jobmanager::FaultName(event.fault);
        file = it->second.name + ".prn";
    }
    // Written before the fault takes effect, so that the line is there whatever follows.
    WriteText("faults.log", jobmanager::FormatFaultLine(event, file), true);
}

bool SpoolWriter::WriteText(const std::string& file, const std::string& text, bool append) {
    HANDLE h = CreateFileA(PathOf(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL,
                           append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (append) SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    CloseHandle(h);
    return ok != FALSE;
}

}  // namespace runhaven
