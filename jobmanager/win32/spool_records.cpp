#include "jobmanager/win32/spool_records.h"

#include "jobmanager/win32/spool_replace.h"
#include "jobmanager/win32/spool_text_files.h"

#include <algorithm>

namespace runhaven {

unsigned JobNumber(const std::string& dataFile) { return jobmanager::JobNumberOf(dataFile, ".prn"); }

bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record) {
    // Named after the job's number, never after what the record says: a record that names
    // anything but a job's data file is no job's and is not written.
    unsigned number = jobmanager::JobNumberOf(record.file, ".prn");
    if (!number) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return ReplaceTextFile(folder + "\\" + jobmanager::JobRecordName(number), jobmanager::FormatJobRecord(record));
}

std::vector<JobFILE> JobFiles(const std::string& folder, const char* extension) {
    std::vector<JobFILE> files;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*" + extension).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // Only the names runhaven gives (a short-name match such as "job-00001.txt.new" is not one).
        unsigned number = jobmanager::JobNumberOf(found.cFileName, extension);
        if (number) files.push_back({number, found.ftLastWriteTime});
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(files.begin(), files.end(), [](const JobFILE& a, const JobFILE& b) { return a.number < b.number; });
    return files;
}

// Only when it names that job's own data file; one that names anything else is said in
// `refused` (when given) and left as it is.
bool LoadJobRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record,
                   std::vector<std::string>* refused) {
    std::string text, why;
    jobmanager::JobRecord r;
    if (!ReadTextFile(folder + "\\" + jobmanager::JobRecordName(number), &text) || !jobmanager::ParseJobRecord(text, &r))
        return false;
    if (!jobmanager::RecordNamesOwnData(r, number, &why)) {
        if (refused) refused->push_back(why);
        return false;
    }
    *record = r;
    return true;
}

namespace {

// Job `number`'s record, if it is a job's; one that is there but does not read (damaged, or
// too big) is named in `unreadable` (when given), and a data file without a record (a job
// whose EndJob never came) is no such one.
bool LoadListed(const std::string& folder, unsigned number, jobmanager::JobRecord* record,
                std::vector<std::string>* refused, std::vector<std::string>* unreadable) {
    std::vector<std::string> why;
    if (LoadJobRecord(folder, number, record, &why)) return true;
    if (refused) refused->insert(refused->end(), why.begin(), why.end());
    std::string name = jobmanager::JobRecordName(number);
    if (why.empty() && unreadable && GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
        unreadable->push_back(name);
    return false;
}

}  // namespace

std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder, std::vector<std::string>* refused,
                                                      std::vector<std::string>* unreadable) {
    std::vector<jobmanager::JobRecord> records;
    for (const JobFILE& data : JobFiles(folder, ".prn")) {
        jobmanager::JobRecord record;
        if (LoadListed(folder, data.number, &record, refused, unreadable)) records.push_back(record);
    }
    return records;
}

unsigned long long UnixTime(const FILETIME& time) {
    unsigned long long ticks = ((unsigned long long)time.dwHighDateTime << 32) | time.dwLowDateTime;
    const unsigned long long kEpoch = 116444736000000000ull;  // 1970-01-01 in 100-ns ticks since 1601
    return ticks > kEpoch ? (ticks - kEpoch) / 10000000ull : 0;
}

namespace {

bool ReadRecordFile(const std::string& folder, const JobFILE& f, RecordFILE* r) {
    if (!LoadJobRecord(folder, f.number, &r->record)) return false;
    r->number = f.number;
    r->written = UnixTime(f.written);
    return true;
}

}  // namespace

std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* refused,
                                                  std::vector<std::string>* unreadable) {
    std::vector<jobmanager::JobRecord> records;
    for (const JobFILE& file : JobFiles(folder, ".txt")) {
        jobmanager::JobRecord record;
        if (LoadListed(folder, file.number, &record, refused, unreadable)) records.push_back(record);
    }
    return records;
}

void LoadRecordsNewestFirst(const std::string& folder, size_t batch,
                            const std::function<bool(std::vector<RecordFILE>&)>& take) {
    std::vector<JobFILE> files = JobFiles(folder, ".txt");
    std::vector<RecordFILE> records;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        RecordFILE r;
        if (ReadRecordFile(folder, *it, &r)) records.push_back(r);
        if (records.size() >= batch) {
            if (!take(records)) return;
            records.clear();
        }
    }
    take(records);
}

}  // namespace runhaven
