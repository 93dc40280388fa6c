// The names of a job's files in the spool folder, all made from its number: the data file
// "job-NNNNN.prn" and the record "job-NNNNN.txt" (five digits at least, more past 99999). A
// record's own "file=" line is never used as a path: the files of a job are the ones its number
// names, and a record whose line names anything else is not the record of that job.
#pragma once

#include "jobmanager/core/job_record.h"

#include <string>

namespace jobmanager {

// "job-NNNNN" for a number.
std::string JobName(unsigned number);
std::string JobDataName(unsigned number);    // "job-NNNNN.prn"
std::string JobRecordName(unsigned number);  // "job-NNNNN.txt"
// The number of a name that is exactly JobName(number) + `extension`; 0 for any other name (a
// path, a name with fewer digits or a sign, a different extension, number 0).
unsigned JobNumberOf(const std::string& name, const char* extension);
// Whether the record read from job `number`'s record file names that job's own data file. When
// not, `why` says what it names instead, for the administrator.
bool RecordNamesOwnData(const JobRecord& record, unsigned number, std::string* why);

}  // namespace jobmanager
