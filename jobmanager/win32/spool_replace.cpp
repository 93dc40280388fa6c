#include "jobmanager/win32/spool_replace.h"

#include "jobmanager/core/job_names.h"
#include "jobmanager/win32/spool_text_files.h"

#include <windows.h>

#include <vector>

namespace runhaven {

// MoveFileExA is looked up at run time: Windows 9x exports it only as a stub that fails.
bool ReplaceWith(const std::string& fresh, const std::string& path) {
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    static MoveFileExFn moveFileEx = (GetVersion() & 0x80000000UL)
        ? NULL
        : (MoveFileExFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA");
    if (moveFileEx) return moveFileEx(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileA(fresh.c_str(), path.c_str()) != FALSE;
}

bool ReplaceTextFile(const std::string& path, const std::string& text) {
    std::string fresh = path + ".new";
    if (!WriteTextFile(fresh, text, false, true)) {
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
    return WriteTextFile(path, text, false, true);
}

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

}  // namespace runhaven
