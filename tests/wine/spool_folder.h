// What runhaven.exe leaves in its spool folder, read back by the Wine tests: the job records
// (job-NNNNN.txt), the digests of the spool files, and the fault log; and stopping runhaven.
#pragma once

#include <windows.h>

#include "jobmanager/core/sha256.h"

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

namespace spool {

typedef std::map<std::string, std::string> Record;  // "key=value" lines

// A folder name of this run's own below the temporary folder: `prefix` and the process id.
inline std::string PrivateFolder(const char* prefix) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + prefix + std::to_string(GetCurrentProcessId());
}

inline bool ReadWhole(const std::string& path, std::string* out) {
    // FILE_SHARE_DELETE lets runhaven replace a record while it is read.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, NULL);
    out->assign(size, '\0');
    DWORD n = 0;
    BOOL ok = size == 0 || (ReadFile(f, &(*out)[0], size, &n, NULL) && n == size);
    CloseHandle(f);
    return ok != FALSE;
}

// Creates or replaces `path` with `data` (a record or data file a test plants).
inline bool WriteWhole(const std::string& path, const std::string& data) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    BOOL ok = data.empty() || (WriteFile(f, data.data(), (DWORD)data.size(), &n, NULL) && n == data.size());
    return CloseHandle(f) && ok;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline std::vector<std::string> FileNames(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// Every job record of the folder, each with the key "record" naming its own file.
inline std::vector<Record> ReadRecords(const std::string& folder) {
    std::vector<Record> records;
    for (const std::string& name : FileNames(folder, "job-*.txt")) {
        std::string text;
        if (!ReadWhole(folder + "\\" + name, &text)) continue;
        Record record;
        for (const std::string& line : Lines(text)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) record[line.substr(0, eq)] = line.substr(eq + 1);
        }
        record["record"] = name;
        records.push_back(record);
    }
    return records;
}

// The job records of `folder` by document name.
inline std::map<std::string, Record> RecordsByDocument(const std::string& folder) {
    std::map<std::string, Record> byDocument;
    for (Record& r : ReadRecords(folder)) byDocument[r["document"]] = r;
    return byDocument;
}

// Waits until each of `documents` has a record in `state`; false after `seconds`, saying where
// each one stands.
inline bool WaitForDocuments(const std::string& folder, const std::vector<std::string>& documents, const char* state,
                             int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        std::map<std::string, Record> records = RecordsByDocument(folder);
        size_t done = 0;
        for (const std::string& d : documents) done += records.count(d) && records[d]["state"] == state;
        if (done == documents.size()) return true;
        Sleep(50);
    }
    std::map<std::string, Record> records = RecordsByDocument(folder);
    for (const std::string& d : documents) {
        Record& r = records[d];
        printf("  %s: state=%s attempts=%s error=%s\n", d.c_str(), r["state"].c_str(), r["attempts"].c_str(),
               r["error"].c_str());
    }
    return false;
}

// The SHA-256 and size of a file, read in pieces.
inline bool FileDigest(const std::string& path, std::string* hex, unsigned long long* size) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    jobmanager::Sha256 digest;
    std::vector<BYTE> buffer(1 << 20);
    *size = 0;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(f, buffer.data(), (DWORD)buffer.size(), &n, NULL)) {
            CloseHandle(f);
            return false;
        }
        if (n == 0) break;
        digest.Update(buffer.data(), n);
        *size += n;
    }
    CloseHandle(f);
    *hex = digest.HexDigest();
    return true;
}

// One line of faults.log.
struct FaultLine {
    std::string fault, message, exit, job, document;
    unsigned long channel = 0, received = 0;
};

inline FaultLine ParseFaultLine(const std::string& line) {
    FaultLine f;
    size_t quote = line.find(" document=\"");
    std::string head = line.substr(0, quote);
    if (quote != std::string::npos) {
        size_t from = quote + 11, to = line.rfind('"');
        f.document = to > from ? line.substr(from, to - from) : std::string();
    }
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find(' ', start);
        if (end == std::string::npos) end = head.size();
        std::string word = head.substr(start, end - start);
        size_t eq = word.find('=');
        if (eq != std::string::npos) {
            std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "fault") f.fault = value;
            else if (key == "message") f.message = value;
            else if (key == "exit") f.exit = value;
            else if (key == "job") f.job = value;
            else if (key == "channel") f.channel = strtoul(value.c_str(), NULL, 10);
            else if (key == "received") f.received = strtoul(value.c_str(), NULL, 10);
        }
        start = end + 1;
    }
    return f;
}

// Reads faults.log as it grows: each call returns the lines added since the last one.
class FaultLog {
public:
    explicit FaultLog(const std::string& path) : path_(path) {}
    std::vector<FaultLine> ReadNew() {
        std::vector<FaultLine> lines;
        std::string text;
        if (!ReadWhole(path_, &text) || text.size() <= offset_) return lines;
        size_t end = text.rfind("\r\n");
        if (end == std::string::npos || end + 2 <= offset_) return lines;
        for (const std::string& line : Lines(text.substr(offset_, end + 2 - offset_))) lines.push_back(ParseFaultLine(line));
        offset_ = end + 2;
        return lines;
    }

private:
    std::string path_;
    size_t offset_ = 0;
};

// Ends runhaven.exe through WM_CLOSE to its window and waits for its process. false when it
// would not end.
// The codes of a member's last failure in the pool's state file (destinations.txt), outer
// first; empty when it has none or is not listed.
inline std::vector<std::string> MemberReasonCodes(const std::string& folder, const std::string& member) {
    std::string text;
    ReadWhole(folder + "\\destinations.txt", &text);
    std::vector<std::string> codes;
    bool in = false;
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, 12, "destination=") == 0) in = line == "destination=" + member;
        else if (in && line.compare(0, 7, "reason=") == 0) codes.push_back(line.substr(7, line.find('\t') - 7));
    }
    return codes;
}

inline bool StopJobManager(const char* windowClass) {
    HWND w = FindWindowA(windowClass, NULL);
    if (!w) return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA(w, WM_CLOSE, 0, 0);
    bool ended = process && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    return ended && !FindWindowA(windowClass, NULL);
}

inline void DeleteFolder(const std::string& folder) {
    for (const std::string& name : FileNames(folder, "*")) DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace spool
