#include "jobmanager/win32/spool_files.h"

#include <windows.h>

#include <stdlib.h>

#include <algorithm>

namespace runhaven {

bool WriteTextFile(const std::string& path, const std::string& text, bool append) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (append) SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}

bool ReadTextFile(const std::string& path, std::string* text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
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

std::string RecordName(const std::string& dataFile) {
    size_t dot = dataFile.rfind('.');
    return (dot == std::string::npos ? dataFile : dataFile.substr(0, dot)) + ".txt";
}

unsigned JobNumber(const std::string& dataFile) {
    size_t dash = dataFile.find('-');
    return dash == std::string::npos ? 0 : (unsigned)strtoul(dataFile.c_str() + dash + 1, NULL, 10);
}

namespace {

// Puts `fresh` in the place of `path`. The NT family replaces it in one step (MoveFileExA, looked
// up at run time: Windows 9x exports it only as a stub that fails); the 9x family removes the old
// file first, and a record caught between the two steps is taken back from `fresh` by
// LoadJobRecords.
bool ReplaceWith(const std::string& fresh, const std::string& path) {
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    static MoveFileExFn moveFileEx = (GetVersion() & 0x80000000UL)
        ? NULL
        : (MoveFileExFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA");
    if (moveFileEx) return moveFileEx(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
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
        std::string path = fresh.substr(0, fresh.size() - 4);
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) MoveFileA(fresh.c_str(), path.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

}  // namespace

bool SaveJobRecord(const std::string& folder, const jobmanager::JobRecord& record) {
    std::string path = folder + "\\" + RecordName(record.file);
    std::string fresh = path + ".new";
    if (!WriteTextFile(fresh, jobmanager::FormatJobRecord(record), false)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    // A reader that has the record open (volaxctl jobs, a test) can hold the move up for a
    // moment; after a second of that the record is written in place instead.
    for (int i = 0; i < 100; ++i) {
        if (ReplaceWith(fresh, path)) return true;
        Sleep(10);
    }
    DeleteFileA(fresh.c_str());
    return WriteTextFile(path, jobmanager::FormatJobRecord(record), false);
}

std::vector<jobmanager::JobRecord> LoadJobRecords(const std::string& folder) {
    std::vector<jobmanager::JobRecord> records;
    TakeBackHalfReplaced(folder);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.txt").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return records;
    do {
        std::string text;
        jobmanager::JobRecord record;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ReadTextFile(folder + "\\" + found.cFileName, &text) && jobmanager::ParseJobRecord(text, &record))
            records.push_back(record);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(records.begin(), records.end(), [](const jobmanager::JobRecord& a, const jobmanager::JobRecord& b) {
        return JobNumber(a.file) < JobNumber(b.file);
    });
    return records;
}

}  // namespace runhaven
