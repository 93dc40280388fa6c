// The text files of the spool folder: job records, and the logs that grow a line at a time.
// A record is replaced whole (written beside it, then moved over it), so a kill at any moment
// leaves either the old record or the new one, never half of one.
#pragma once

#include "jobmanager/core/job_record.h"

#include <functional>
#include <string>
#include <vector>

namespace runhaven {

// Writes `text` to `path`, replacing it or appending to it. false when not all was written.
bool WriteTextFile(const std::string& path, const std::string& text, bool append);
// Replaces `path` whole: written beside it, then moved over it.
bool ReplaceTextFile(const std::string& path, const std::string& text);
bool ReadTextFile(const std::string& path, std::string* text);
// Writes the record of `record.file` ("job-NNNNN.prn" gives "job-NNNNN.txt") in `folder`.
bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record);
// The records of `folder` that still have their data file (queued, failed, or kept after
// delivery), in the order of their job numbers. Only the data files are listed and only their
// records read, so a folder with many records of delivered jobs starts as fast as an empty one.
// With `unreadable`, the names of the records that are there but cannot be read (damaged, or
// too big); their data files are left as they are.
std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder,
                                                      std::vector<std::string>* unreadable = NULL);
// Every record of `folder`, whether its job's data is there or not, in the order of the job
// numbers: what a listing of the jobs shows. `unreadable` as above.
std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* unreadable = NULL);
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
// "job-NNNNN.txt" for "job-NNNNN.prn"; NNNNN as a number (0 when the name has none).
std::string RecordName(const std::string& dataFile);
unsigned JobNumber(const std::string& dataFile);
// "job-NNNNN" for a number: five digits at least, more past 99999.
std::string JobName(unsigned number);

// The number the next job takes, kept in "next-job.txt" so that numbers only grow, even when
// the records of the newest jobs were removed. Without that file (a folder of an older
// runhaven), one more than the highest number in the folder.
unsigned LoadNextJobNumber(const std::string& folder);
bool StoreNextJobNumber(const std::string& folder, unsigned next);

// Removes the records (and kept data files) of finished jobs beyond the newest `keepRecords`
// or older than `keepDays` days; queued and failed jobs are never touched. Returns how many.
unsigned RemoveOldRecords(const std::string& folder, unsigned keepRecords, unsigned keepDays, volatile LONG* stop);

}  // namespace runhaven
