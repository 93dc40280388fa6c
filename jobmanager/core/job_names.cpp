#include "jobmanager/core/job_names.h"

#include <stdio.h>
#include <string.h>

namespace jobmanager {

std::string JobName(unsigned number) {
    char name[24];
    snprintf(name, sizeof name, "job-%05u", number);
    return name;
}

std::string JobDataName(unsigned number) { return JobName(number) + ".prn"; }

std::string JobRecordName(unsigned number) { return JobName(number) + ".txt"; }

unsigned JobNumberOf(const std::string& name, const char* extension) {
    size_t ext = strlen(extension);
    if (name.size() <= 4 + ext || name.compare(0, 4, "job-") != 0 || name.compare(name.size() - ext, ext, extension) != 0)
        return 0;
    std::string digits = name.substr(4, name.size() - 4 - ext);
    if (digits.size() < 5 || digits.size() > 10) return 0;
    unsigned long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (unsigned)(c - '0');
    }
    // One spelling per number: "job-000001" is not job 1's name.
    if (number == 0 || number > 0xFFFFFFFFull || JobName((unsigned)number) != name.substr(0, name.size() - ext)) return 0;
    return (unsigned)number;
}

bool RecordNamesOwnData(const JobRecord& record, unsigned number, std::string* why) {
    if (number != 0 && record.file == JobDataName(number)) return true;
    if (why)
        *why = JobRecordName(number) + " names the data file \"" + EscapeControls(record.file) + "\", not " +
               JobDataName(number) + ": the record is left alone";
    return false;
}

}  // namespace jobmanager
