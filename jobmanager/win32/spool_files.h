// The text files of the spool folder: job records, and the logs that grow a line at a time.
// A record is replaced whole (written beside it, then moved over it), so a kill at any moment
// leaves either the old record or the new one, never half of one.
#pragma once

#include "jobmanager/core/job_record.h"

#include <string>
#include <vector>

namespace runhaven {

// Writes `text` to `path`, replacing it or appending to it. false when not all was written.
bool WriteTextFile(const std::string& path, const std::string& text, bool append);
bool ReadTextFile(const std::string& path, std::string* text);
// Writes the record of `record.file` ("job-NNNNN.prn" gives "job-NNNNN.txt") in `folder`.
bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record);
// The records of `folder`, in the order of their job numbers.
std::vector<jobmanager::JobRecord> LoadJobRecords(const std::string& folder);
// "job-NNNNN.txt" for "job-NNNNN.prn"; NNNNN as a number (0 when the name has none).
std::string RecordName(const std::string& dataFile);
unsigned JobNumber(const std::string& dataFile);

}  // namespace runhaven
