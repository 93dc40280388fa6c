// The job records of the spool folder ("job-NNNNN.txt" beside the data "job-NNNNN.prn"):
// saved whole, and read back for a start, a listing or a window. The loaders only read. Each
// reads only the records of job numbers, and takes a record only when it names its own job's
// data file (job-NNNNN.txt saying file=job-NNNNN.prn): one that names anything else (a path
// outside the folder, another job's file) is no job's, is left as it is, and said in `refused`
// when given, one line each.
#pragma once

#include "jobmanager/core/job_names.h"
#include "jobmanager/core/job_record.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace runhaven {

// Writes the record of job `record.file` ("job-NNNNN.prn" gives "job-NNNNN.txt") in `folder`;
// false, writing nothing, when `record.file` is not the name of a job's data file.
bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record);
// The records of `folder` that still have their data file (queued, failed, or kept after
// delivery), in the order of their job numbers. Only the data files are listed and only their
// records read, so a folder with many records of delivered jobs starts as fast as an empty one.
// With `unreadable`, the names of the records that are there but cannot be read (damaged, or
// too big); their data files are left as they are.
std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder,
                                                      std::vector<std::string>* refused = nullptr,
                                                      std::vector<std::string>* unreadable = nullptr);
// Every record of `folder`, whether its job's data is there or not, in the order of the job
// numbers: what a listing of the jobs shows. `refused` and `unreadable` as above.
std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* refused = nullptr,
                                                  std::vector<std::string>* unreadable = nullptr);
// A record with its job number and the time it was last written (seconds since 1970, UTC).
struct RecordFILE {
    jobmanager::JobRecord record;
    unsigned number = 0;
    unsigned long long written = 0;
};
// Every record of `folder`, newest job first, handed to `take` `batch` records at a time (the
// last batch may be smaller); stops early when `take` returns false.
void LoadRecordsNewestFirst(const std::string& folder, size_t batch,
                            const std::function<bool(std::vector<RecordFILE>&)>& take);
// The record of job `number`; false when it has none that reads or it is no job's.
bool LoadJobRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record,
                   std::vector<std::string>* refused = nullptr);

// A file "job-<number><extension>" of the folder, and when it was last written.
struct JobFILE {
    unsigned number;
    FILETIME written;
};
// The files of the folder named exactly as runhaven names a job's ("job-NNNNN" and
// `extension`), in the order of their numbers.
std::vector<JobFILE> JobFiles(const std::string& folder, const char* extension);

// Seconds since 1970 (UTC) of a file time.
unsigned long long UnixTime(const FILETIME& time);
// NNNNN of "job-NNNNN.prn" as a number; 0 for any other name.
unsigned JobNumber(const std::string& dataFile);
using jobmanager::JobName;

}  // namespace runhaven
