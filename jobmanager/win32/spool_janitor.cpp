#include "jobmanager/win32/spool_janitor.h"

#include "jobmanager/win32/spool_records.h"

namespace runhaven {

unsigned RemoveOldRecords(const std::string& folder, unsigned keepRecords, unsigned keepDays, volatile LONG* stop) {
    std::vector<JobFILE> records = JobFiles(folder, ".txt");
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    unsigned long long nowTicks = ((unsigned long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
    unsigned long long maxAge = (unsigned long long)keepDays * 86400ull * 10000000ull;
    unsigned kept = 0, removed = 0;
    // Newest first: the first `keepRecords` finished ones stay.
    for (auto it = records.rbegin(); it != records.rend() && !(stop && *stop); ++it) {
        jobmanager::JobRecord record;
        if (!LoadJobRecord(folder, it->number, &record) || !jobmanager::JobFinal(record.state)) continue;
        unsigned long long written = ((unsigned long long)it->written.dwHighDateTime << 32) | it->written.dwLowDateTime;
        bool old = keepDays && nowTicks > written && nowTicks - written > maxAge;
        if (kept < keepRecords && !old) {
            ++kept;
            continue;
        }
        std::string name = folder + "\\" + jobmanager::JobName(it->number);
        DeleteFileA((name + ".prn").c_str());
        DeleteFileA((name + ".txt.new").c_str());  // left over from a write cut short: not to come back
        if (DeleteFileA((name + ".txt").c_str())) ++removed;
    }
    return removed;
}

}  // namespace runhaven
