// The text files of the spool folder: job records, and the logs that grow a line at a time.
// A record is replaced whole (written beside it, then moved over it), so a kill at any moment
// leaves either the old record or the new one, never half of one.
#pragma once

#include "jobmanager/core/job_names.h"
#include "jobmanager/core/job_record.h"

#include <functional>
#include <string>
#include <vector>

namespace runhaven {

// Writes `text` to `path`, replacing it or appending to it. false when not all was written.
bool WriteTextFile(const std::string& path, const std::string& text, bool append);
// Replaces `path` whole: written beside it ("<path>.new") and flushed to the disk, then moved
// over it.
bool ReplaceTextFile(const std::string& path, const std::string& text);
bool ReadTextFile(const std::string& path, std::string* text);
// What a replacement that a kill cut short left in `folder`, put right; for runhaven alone, at
// its start, before it reads the records (a reader that did it would move a record runhaven is
// replacing). A "job-NNNNN.txt.new" becomes the record when the record is gone and the job's
// data file is there (Windows 9x replaces in two steps); any other is removed. Returns how many
// were taken back.
unsigned TakeBackHalfReplaced(const std::string& folder);
// Writes the record of job `record.file` ("job-NNNNN.prn" gives "job-NNNNN.txt") in `folder`;
// false, writing nothing, when `record.file` is not the name of a job's data file.
bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record);
// The loaders below only read. Each reads only the records of job numbers, and takes a record
// only when it names its own job's data file (job-NNNNN.txt saying file=job-NNNNN.prn): one
// that names anything else (a path outside the folder, another job's file) is no job's, is
// left as it is, and said in `refused` when given, one line each.
//
// The records of `folder` that still have their data file (queued, failed, or kept after
// delivery), in the order of their job numbers. Only the data files are listed and only their
// records read, so a folder with many records of delivered jobs starts as fast as an empty one.
std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder,
                                                      std::vector<std::string>* refused = nullptr);
// Every record of `folder`, whether its job's data is there or not, in the order of the job
// numbers: what a listing of the jobs shows.
std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* refused = nullptr);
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
// Seconds since 1970 (UTC) of a file time.
unsigned long long UnixTime(const FILETIME& time);
// The record of job `number`; false when it has none that reads.
bool LoadJobRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record);
// NNNNN of "job-NNNNN.prn" as a number; 0 for any other name.
unsigned JobNumber(const std::string& dataFile);
using jobmanager::JobName;

// The number the next job takes, kept in "next-job.txt" so that numbers only grow, even when
// the records of the newest jobs were removed. Without that file (a folder of an older
// runhaven), one more than the highest number in the folder.
unsigned LoadNextJobNumber(const std::string& folder);
bool StoreNextJobNumber(const std::string& folder, unsigned next);

// Removes the records (and kept data files) of finished jobs beyond the newest `keepRecords`
// or older than `keepDays` days; queued and failed jobs, and records that are no job's, are
// never touched. Returns how many.
unsigned RemoveOldRecords(const std::string& folder, unsigned keepRecords, unsigned keepDays, volatile LONG* stop);

}  // namespace runhaven
