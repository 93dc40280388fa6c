#include "jobmanager/win32/spool_cleanup.h"

#include "core/registry_layout.h"
#include "jobmanager/core/pool_state.h"
#include "jobmanager/win32/spool_files.h"

#include <windows.h>

#include <set>

namespace runhaven {

namespace {

// The files runhaven writes in its spool folder besides the jobs' own: its logs (the monitor
// writes MONITOR_LOG_FILE there too), the pool's state and the next job number.
const char* const kOwnFiles[] = {"jobs.log",     "delivery.log",  "faults.log", MONITOR_LOG_FILE,
                                                 jobmanager::kPoolStateFile, "next-job.txt", kFolderMark};

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes `path`; true when it is gone (or never was).
bool Remove(const std::string& path) { return DeleteFileA(path.c_str()) || !Exists(path); }

// Whether `name` is one runhaven gives a job's file: "job-NNNNN" and `extension`, exactly.
bool IsJobFileName(const std::string& name, const char* extension, unsigned* number) {
    *number = JobNumber(name);
    return *number && lstrcmpiA(name.c_str(), (JobName(*number) + extension).c_str()) == 0;
}

// Whether `name` is a file runhaven writes in a spool folder.
bool IsOwnFile(const std::string& name) {
    unsigned number = 0;
    if (IsJobFileName(name, ".txt", &number) || IsJobFileName(name, ".prn", &number) ||
        IsJobFileName(name, ".txt.new", &number))
        return true;
    for (const char* own : kOwnFiles)
        if (lstrcmpiA(name.c_str(), own) == 0 || lstrcmpiA(name.c_str(), (std::string(own) + ".new").c_str()) == 0)
            return true;
    return false;
}

bool SameOrAbove(const std::string& above, const std::string& folder) {
    if (lstrcmpiA(above.c_str(), folder.c_str()) == 0) return true;
    return above.size() < folder.size() && folder[above.size()] == '\\' &&
           lstrcmpiA(above.c_str(), folder.substr(0, above.size()).c_str()) == 0;
}

}  // namespace

bool MakeSpoolFolder(const std::string& folder) {
    if (Exists(folder)) return IsFolder(folder);
    // The missing folders, the spool folder first, up to the first that is there.
    std::vector<std::string> missing;
    for (std::string path = folder; !Exists(path);) {
        missing.push_back(path);
        size_t slash = path.find_last_of("\\/");
        if (slash == std::string::npos || slash == 0 || path[slash - 1] == ':' || path[slash - 1] == '\\') break;
        path = path.substr(0, slash);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (!CreateDirectoryA(it->c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    std::string mark =
        "Velmora Runhaven (runhaven.exe) made this folder for its jobs. Uninstalling it removes\r\n"
        "runhaven's own files from here, and the folders below when nothing else is left in them.\r\n";
    for (const std::string& made : missing) mark += "made=" + made + "\r\n";
    // Without its mark the folder is only left behind by an uninstall, which is no reason to stop.
    WriteTextFile(folder + "\\" + kFolderMark, mark, false);
    return true;
}

std::vector<std::string> FoldersRunhavenMade(const std::string& folder) {
    std::vector<std::string> made;
    std::string text;
    if (!ReadTextFile(folder + "\\" + kFolderMark, &text)) return made;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "made=") != 0) continue;
        std::string path = line.substr(5);
        // The folder itself first; then only folders it lies in.
        if (made.empty() ? lstrcmpiA(path.c_str(), folder.c_str()) != 0 : !SameOrAbove(path, made.back())) break;
        made.push_back(path);
    }
    return made;
}

unsigned UndeliveredJobs(const std::string& folder, std::vector<std::string>* names) {
    std::set<unsigned> seen;
    unsigned count = 0;
    for (const jobmanager::JobRecord& r : LoadAllRecords(folder)) {
        if (jobmanager::JobFinal(r.state) || !seen.insert(JobNumber(r.file)).second) continue;
        ++count;
        if (names)
            names->push_back(r.file + " (" + jobmanager::JobStateText(r.state) + ", port " +
                             jobmanager::EscapeControls(r.names.port) + ")");
    }
    return count;
}

SpoolCLEANUP CleanSpoolFolder(const std::string& folder, bool all) {
    SpoolCLEANUP c;
    if (!IsFolder(folder)) return c;
    c.exists = true;
    std::vector<std::string> made = FoldersRunhavenMade(folder);
    c.madeByRunhaven = !made.empty();

    // The jobs, by their numbers: a record names its data file by its own number only.
    std::set<unsigned> seen;
    for (const jobmanager::JobRecord& r : LoadAllRecords(folder)) {
        unsigned number = JobNumber(r.file);
        if (!number || !seen.insert(number).second) continue;
        if (!all && !jobmanager::JobFinal(r.state)) {
            c.kept.push_back(r.file + " (" + jobmanager::JobStateText(r.state) + ", port " +
                             jobmanager::EscapeControls(r.names.port) + ")");
            continue;
        }
        std::string base = folder + "\\" + JobName(number);
        bool gone = Remove(base + ".prn") && Remove(base + ".txt.new") && Remove(base + ".txt");
        if (gone) ++c.removedJobs;
        else c.failed.push_back(JobName(number) + ".txt");
    }
    // Data without a record: a job cut off when runhaven was killed, under a number it had
    // handed out already (it never reuses one).
    std::string next;
    unsigned nextNumber = ReadTextFile(folder + "\\next-job.txt", &next) ? (unsigned)strtoul(next.c_str(), NULL, 10) : 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.prn").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            unsigned number = 0;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsJobFileName(found.cFileName, ".prn", &number))
                continue;
            if (number < nextNumber && !seen.count(number) && !Exists(folder + "\\" + JobName(number) + ".txt"))
                Remove(folder + "\\" + found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }

    if (c.kept.empty()) {
        // Nothing waits any more: runhaven's logs and state go, the mark last.
        for (const char* own : kOwnFiles) {
            std::string path = folder + "\\" + own;
            if (Exists(path) && !Remove(path)) c.failed.push_back(own);
            if (Exists(path + ".new") && !Remove(path + ".new")) c.failed.push_back(std::string(own) + ".new");
        }
        if (c.failed.empty())
            for (const std::string& m : made) {
                if (!RemoveDirectoryA(m.c_str())) break;
                c.removedFolders.push_back(m);
            }
    }
    if (IsFolder(folder)) {
        find = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                if (name == "." || name == ".." || IsOwnFile(name)) continue;
                c.others.push_back(name);
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
    }
    return c;
}

}  // namespace runhaven
