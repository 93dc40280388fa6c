// Writes every job the job manager receives, whole, to the spool folder: "job-NNNNN.prn" (more
// digits past 99999) with
// the data, "job-NNNNN.txt" with its record (names, size, destination, digest, delivery
// state), and one line per job in "jobs.log"; then hands the job to the delivery thread. A job that is aborted or never ended leaves no file behind: only the
// record marks a job complete, and it is written on EndJob, after all the data. In the fault
// build each record names its job's fault.
#pragma once

#include "jobmanager/core/destinations.h"
#include "jobmanager/core/job_manager.h"
#include "jobmanager/core/sha256.h"
#include "jobmanager/win32/delivery_worker.h"
#include "jobmanager/win32/settings.h"

#include <windows.h>

#include <map>
#include <string>

namespace runhaven {

class SpoolWriter {
public:
    // Each committed job is handed to `worker` (none: the jobs are only spooled).
    SpoolWriter(const Settings& settings, DeliveryWorker* worker);
    ~SpoolWriter();
    void Attach(jobmanager::JobManager& manager);
    unsigned JobsWritten() const { return written_; }
    // Marks the job open on `channel` with a fault injected into it (the fault build); its
    // data file's name, "" before the job's header.
    std::string NoteFault(BYTE channel, const std::string& fault);

private:
    struct OpenJob {
        HANDLE file = INVALID_HANDLE_VALUE;
        std::string name;  // "job-NNNNN", without extension
        jobmanager::Sha256 digest;
        std::string fault;  // the fault injected into the job, if any
    };

    bool Started(BYTE channel);
    bool Data(BYTE channel, const BYTE* data, DWORD size);
    void Ended(BYTE channel, const jobmanager::HeaderNames& names, unsigned long long size);
    void Dropped(BYTE channel);
    std::string PathOf(const std::string& file) const { return settings_.spoolFolder + "\\" + file; }

    Settings settings_;
    jobmanager::DestinationPicker picker_;
    std::map<BYTE, OpenJob> open_;
    unsigned next_ = 1;
    unsigned written_ = 0;
    jobmanager::JobManager* manager_ = nullptr;
    DeliveryWorker* worker_ = nullptr;
};

}  // namespace runhaven
