#include "jobmanager/win32/spool_files.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace runhaven {

// CREATE_ALWAYS empties an existing file, OPEN_ALWAYS keeps its content. Readers may open the file
// meanwhile, but a second writer is refused.
bool WriteTextFile(const std::string& path, const std::string& text, bool append) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    // OPEN_ALWAYS leaves the position at 0, so without this move a new log line would overwrite
    // the oldest one.
    if (append) SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    // WriteFile can succeed with fewer bytes than asked for, on a full disk for one; that counts
    // as a failure too.
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}

// Sharing for writing lets this open a file that WriteTextFile still holds. Deletion is not
// shared, so a replacement of the file has to wait until the handle here is closed.
bool ReadTextFile(const std::string& path, std::string* text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, NULL);
    // Refuses files of 1 MiB and more: 1,048,575 bytes are read, 1,048,576 are not.
    bool ok = size != INVALID_FILE_SIZE && size < (1u << 20);
    if (ok) {
        text->assign(size, '\0');
        DWORD n = 0;
        // An empty file reads as empty text without a ReadFile call. After a failure `text` may
        // already be resized, so callers must go by the result.
        ok = size == 0 || (ReadFile(f, &(*text)[0], size, &n, NULL) && n == size);
    }
    CloseHandle(f);
    return ok;
}

std::string RecordName(const std::string& dataFile) {
    size_t dot = dataFile.rfind('.');
    return (dot == std::string::npos ? dataFile : dataFile.substr(0, dot)) + ".txt";
}

// Reads the digits after the first dash and stops at the dot: "job-00012.prn" gives 12,
// "job-x.prn" gives 0.
unsigned JobNumber(const std::string& dataFile) {
    size_t dash = dataFile.find('-');
    return dash == std::string::npos ? 0 : (unsigned)strtoul(dataFile.c_str() + dash + 1, NULL, 10);
}

namespace {

// Puts `fresh` in the place of `path`. The NT family replaces it in one step (MoveFileExA, looked
// up at run time: Windows 9x exports it only as a stub that fails); the 9x family removes the old
// file first, and a file caught between the two steps is taken back from `fresh` by
// LoadPendingRecords.
bool ReplaceWith(const std::string& fresh, const std::string& path) {
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    // The high bit of GetVersion is set on the 9x family. The lookup runs on the first call and
    // its result is kept.
    static MoveFileExFn moveFileEx = (GetVersion() & 0x80000000UL)
        ? NULL
        : (MoveFileExFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA");
    if (moveFileEx) return moveFileEx(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    // A missing old file is no error: it is the first save of a record, or an earlier try that
    // deleted the file and then failed to move.
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileA(fresh.c_str(), path.c_str()) != FALSE;
}

// A record whose replacement was cut short between its two steps (Windows 9x) has only its
// fresh copy: that copy becomes the record.
void TakeBackHalfReplaced(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.txt.new").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string fresh = folder + "\\" + found.cFileName;
        // Cuts the four characters of ".new": "job-00012.txt.new" becomes "job-00012.txt".
        std::string path = fresh.substr(0, fresh.size() - 4);
        // Where the record still exists it wins; the copy beside it stays until the next save of
        // that record overwrites it.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) MoveFileA(fresh.c_str(), path.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

}  // namespace

bool ReplaceTextFile(const std::string& path, const std::string& text) {
    std::string fresh = path + ".new";
    if (!WriteTextFile(fresh, text, false)) {
        // A partly written copy must go, or TakeBackHalfReplaced could later take it for the
        // record.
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
    return WriteTextFile(path, text, false);
}

bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record) {
    return ReplaceTextFile(folder + "\\" + RecordName(record.file), jobmanager::FormatJobRecord(record));
}

std::string JobName(unsigned number) {
    char name[24];
    // The longest name is "job-" with ten digits, 15 bytes with its end. 42 gives "job-00042",
    // 123456 gives "job-123456".
    snprintf(name, sizeof name, "job-%05u", number);
    return name;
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
        std::string name = found.cFileName;
        size_t dot = name.rfind('.');
        if (dot == std::string::npos || name.substr(dot) != extension) continue;  // short-name matches
        unsigned number = JobNumber(name);
        // 0 stands for a name without a number, so such files stay out of the list.
        if (number) files.push_back({number, found.ftLastWriteTime});
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The system's listing order does not follow the numbers: by name "job-100000" comes before
    // "job-99999".
    std::sort(files.begin(), files.end(), [](const FoundFILE& a, const FoundFILE& b) { return a.number < b.number; });
    return files;
}

bool ReadRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record) {
    std::string text;
    return ReadTextFile(folder + "\\" + JobName(number) + ".txt", &text) && jobmanager::ParseJobRecord(text, record);
}

}  // namespace

bool LoadJobRecord(const std::string& folder, unsigned number, jobmanager::JobRecord* record) {
    return ReadRecord(folder, number, record);
}

namespace {

// A record that is there but did not read: named in `unreadable`. A data file without a
// record (a job whose EndJob never came) is not one.
void NoteUnreadable(const std::string& folder, unsigned number, std::vector<std::string>* unreadable) {
    std::string name = JobName(number) + ".txt";
    if (unreadable && GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
        unreadable->push_back(name);
}

}  // namespace

std::vector<jobmanager::JobRecord> LoadPendingRecords(const std::string& folder, std::vector<std::string>* unreadable) {
    TakeBackHalfReplaced(folder);
    std::vector<jobmanager::JobRecord> records;
    for (const FoundFILE& data : JobFiles(folder, ".prn")) {
        jobmanager::JobRecord record;
        if (ReadRecord(folder, data.number, &record)) records.push_back(record);
        else NoteUnreadable(folder, data.number, unreadable);
    }
    return records;
}

unsigned long long UnixTime(const FILETIME& time) {
    unsigned long long ticks = ((unsigned long long)time.dwHighDateTime << 32) | time.dwLowDateTime;
    const unsigned long long kEpoch = 116444736000000000ull;  // 1970-01-01 in 100-ns ticks since 1601
    // Whole seconds, rounded down: 25,000,000 ticks past the epoch give 2. Times up to 1970 give
    // 0, where the unsigned subtraction would wrap.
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

std::vector<jobmanager::JobRecord> LoadAllRecords(const std::string& folder, std::vector<std::string>* unreadable) {
    std::vector<jobmanager::JobRecord> records;
    TakeBackHalfReplaced(folder);
    for (const FoundFILE& file : JobFiles(folder, ".txt")) {
        jobmanager::JobRecord record;
        if (ReadRecord(folder, file.number, &record)) records.push_back(record);
        else NoteUnreadable(folder, file.number, unreadable);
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
        // Unreadable records do not count towards a batch.
        if (records.size() >= batch) {
            if (!take(records)) return;
            records.clear();
        }
    }
    // Runs even when nothing is left over, so `take` must accept an empty batch: 400 records by
    // 200 make calls with 200, 200 and 0.
    take(records);
}

unsigned LoadNextJobNumber(const std::string& folder) {
    std::string text;
    if (ReadTextFile(folder + "\\next-job.txt", &text)) {
        unsigned long n = strtoul(text.c_str(), NULL, 10);
        if (n > 0) return (unsigned)n;
    }
    // Both extensions count, since a job may have just its record or just its data left. With
    // record 41 and data file 42 the answer is 43; an empty folder gives 1.
    unsigned highest = 0;
    for (const char* extension : {".txt", ".prn"})
        for (const FoundFILE& f : JobFiles(folder, extension))
            if (f.number > highest) highest = f.number;
    return highest + 1;
}

bool StoreNextJobNumber(const std::string& folder, unsigned next) {
    return WriteTextFile(folder + "\\next-job.txt", std::to_string(next) + "\r\n", false);
}

// `stop` may be null; otherwise it is looked at before each record, so another thread can end a
// long cleanup between two jobs.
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
        // Unfinished and unreadable records are passed over without using up a place among
        // `keepRecords`.
        if (!ReadRecord(folder, it->number, &record) || !jobmanager::JobFinal(record.state)) continue;
        unsigned long long written = ((unsigned long long)it->written.dwHighDateTime << 32) | it->written.dwLowDateTime;
        // `keepDays` 0 turns the age limit off. A record dated after the current time is not old;
        // the comparison keeps the unsigned subtraction from wrapping.
        bool old = keepDays && nowTicks > written && nowTicks - written > maxAge;
        if (kept < keepRecords && !old) {
            ++kept;
            continue;
        }
        std::string name = folder + "\\" + JobName(it->number);
        // The data goes before the record: after a kill in between, the record is still listed
        // here and goes next time. The other way round, the data file would stay, as this loop
        // looks for records.
        DeleteFileA((name + ".prn").c_str());
        if (DeleteFileA((name + ".txt").c_str())) ++removed;
    }
    return removed;
}

}  // namespace runhaven
