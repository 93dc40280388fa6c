#include "jobmanager/win32/spool_files.h"

#include "jobmanager/core/job_names.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace runhaven {

namespace {

// Writes `text` to `path`; with `flush`, on the disk before the handle closes (what a rename
// puts in place of a file must be there after a power loss, not only in the cache).
bool WriteWhole(const std::string& path, const std::string& text, bool append, bool flush) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (append) SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    if (ok && flush && !FlushFileBuffers(h)) ok = FALSE;
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}

}  // namespace

bool WriteTextFile(const std::string& path, const std::string& text, bool append) {
    return WriteWhole(path, text, append, false);
}

bool ReadTextFile(const std::string& path, std::string* text) {
    // On the NT family a reader lets runhaven move a new record over the one it reads; Windows
    // 9x knows no FILE_SHARE_DELETE and refuses a call that asks for it.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | ((GetVersion() & 0x80000000UL) ? 0 : FILE_SHARE_DELETE);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, NULL);
    bool ok = size != INVALID_FILE_SIZE && size < (1u << 20);
    if (ok) {
        text->assign(size, '\0');
        DWORD n = 0;
        ok = size == 0 || (ReadFile(f, &(*text)[0], size, &n, NULL) && n == size);
    }
    CloseHandle(f);
    return ok;
}

unsigned JobNumber(const std::string& dataFile) { return jobmanager::JobNumberOf(dataFile, ".prn"); }

namespace {

// Puts `fresh` in the place of `path`. The NT family replaces it in one step (MoveFileExA, looked
// up at run time: Windows 9x exports it only as a stub that fails); the 9x family removes the old
// file first, and a file caught between the two steps is taken back from `fresh` by
// LoadPendingRecords.
bool ReplaceWith(const std::string& fresh, const std::string& path) {
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    static MoveFileExFn moveFileEx = (GetVersion() & 0x80000000UL)
        ? NULL
        : (MoveFileExFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA");
    if (moveFileEx) return moveFileEx(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileA(fresh.c_str(), path.c_str()) != FALSE;
}

}  // namespace

unsigned TakeBackHalfReplaced(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.txt.new").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    unsigned taken = 0;
    for (const std::string& name : names) {
        std::string fresh = folder + "\\" + name;
        unsigned number = jobmanager::JobNumberOf(name.substr(0, name.size() - 4), ".txt");
        if (!number) continue;  // not a name runhaven writes
        std::string path = folder + "\\" + jobmanager::JobRecordName(number);
        std::string data = folder + "\\" + jobmanager::JobDataName(number);
        // Cut short between the two steps (Windows 9x) only while the record is gone and the job's
        // data still there (its data goes only after its record was replaced): that copy becomes the
        // record. Beside a record, or with the job's files removed, it is left over from a write cut
        // short, and would bring back a job that is done with.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesA(data.c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (MoveFileA(fresh.c_str(), path.c_str())) ++taken;
        } else {
            DeleteFileA(fresh.c_str());
        }
    }
    return taken;
}

bool ReplaceTextFile(const std::string& path, const std::string& text) {
    std::string fresh = path + ".new";
    if (!WriteWhole(fresh, text, false, true)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    // A reader that has the file open (volaxctl jobs, a test) can hold the move up for a
    // moment; after a second of that the file is written in place instead.
    for (int i = 0; i < 100; ++i) {
        if (ReplaceWith(fresh, path)) return true;
        Sleep(10);
    }
    DeleteFileA(fresh.c_str());
    return WriteWhole(path, text, false, true);
}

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

namespace {

struct FoundFILE {
    unsigned number;
    FILETIME written;
};

// The files "job-<number><extension>" of the folder.
std::vector<FoundFILE> JobFiles(const std::string& folder, const char* extension) {
    std::vector<FoundFILE> files;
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
    std::sort(files.begin(), files.end(), [](const FoundFILE& a, const FoundFILE& b) { return a.number < b.number; });
    return files;
}

// The record of job `number`, only when it names that job's own data file; one that names
// anything else is said in `refused` (when given) and left as it is.
bool ReadRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record,
                std::vector<std::string>* refused = nullptr) {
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

}  // namespace

bool LoadJobRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record) {
    return ReadRecord(folder, number, record);
}

std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder, std::vector<std::string>* refused) {
    std::vector<jobmanager::JobRecord> records;
    for (const FoundFILE& data : JobFiles(folder, ".prn")) {
        jobmanager::JobRecord record;
        if (ReadRecord(folder, data.number, &record, refused)) records.push_back(record);
    }
    return records;
}

unsigned long long UnixTime(const FILETIME& time) {
    unsigned long long ticks = ((unsigned long long)time.dwHighDateTime << 32) | time.dwLowDateTime;
    const unsigned long long kEpoch = 116444736000000000ull;  // 1970-01-01 in 100-ns ticks since 1601
    return ticks > kEpoch ? (ticks - kEpoch) / 10000000ull : 0;
}

namespace {

bool ReadRecordFile(const std::string& folder, const FoundFILE& f, RecordFILE* r) {
    if (!ReadRecord(folder, f.number, &r->record)) return false;
    r->number = f.number;
    r->written = UnixTime(f.written);
    return true;
}

}  // namespace

std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* refused) {
    std::vector<jobmanager::JobRecord> records;
    for (const FoundFILE& file : JobFiles(folder, ".txt")) {
        jobmanager::JobRecord record;
        if (ReadRecord(folder, file.number, &record, refused)) records.push_back(record);
    }
    return records;
}

void LoadRecordsNewestFirst(const std::string& folder, size_t batch,
                            const std::function<bool(std::vector<RecordFILE>&)>& take) {
    std::vector<FoundFILE> files = JobFiles(folder, ".txt");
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

unsigned LoadNextJobNumber(const std::string& folder) {
    std::string text;
    if (ReadTextFile(folder + "\\next-job.txt", &text)) {
        unsigned long n = strtoul(text.c_str(), NULL, 10);
        if (n > 0) return (unsigned)n;
    }
    unsigned highest = 0;
    for (const char* extension : {".txt", ".prn"})
        for (const FoundFILE& f : JobFiles(folder, extension))
            if (f.number > highest) highest = f.number;
    return highest + 1;
}

bool StoreNextJobNumber(const std::string& folder, unsigned next) {
    return WriteTextFile(folder + "\\next-job.txt", std::to_string(next) + "\r\n", false);
}

unsigned RemoveOldRecords(const std::string& folder, unsigned keepRecords, unsigned keepDays, volatile LONG* stop) {
    std::vector<FoundFILE> records = JobFiles(folder, ".txt");
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    unsigned long long nowTicks = ((unsigned long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
    unsigned long long maxAge = (unsigned long long)keepDays * 86400ull * 10000000ull;
    unsigned kept = 0, removed = 0;
    // Newest first: the first `keepRecords` finished ones stay.
    for (auto it = records.rbegin(); it != records.rend() && !(stop && *stop); ++it) {
        jobmanager::JobRecord record;
        if (!ReadRecord(folder, it->number, &record) || !jobmanager::JobFinal(record.state)) continue;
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
