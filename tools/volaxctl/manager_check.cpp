/*
 * Finds out by trial whether a program is a job manager, and puts the reason into words when it is
 * not. JobManagerProblem starts the program with the version switch and judges it by its exit
 * code. JobManagerStartProblem asks that first, and turns to the end of the job manager's log only
 * when the program itself passes.
 */
#include "manager_check.h"

#include "monitor_code.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

#include "core/job_protocol.h"

#include <windows.h>

namespace {

// How long a job manager may take to answer the version switch.
const DWORD kVersionWait = 10000;

// The last non-empty line of a text file, at most its last 4 KiB; "" without one.
std::string LastLine(const std::string& path) {
    // Sharing for writing lets the log be opened even while another process has it open to write.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return "";
    DWORD size = GetFileSize(f, NULL);
    // For a file of 10000 bytes reading starts at 5904. A last line longer than 4096 bytes loses
    // its beginning.
    if (size != INVALID_FILE_SIZE && size > 4096) SetFilePointer(f, (LONG)(size - 4096), NULL, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    BOOL read = ReadFile(f, buffer, sizeof buffer, &got, NULL);
    CloseHandle(f);
    if (!read) return "";
    std::string text(buffer, got);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // With the line ends at the end already gone, the last break left is the one before the last
    // line: "a\r\nb\r\n" gives "b".
    size_t end = text.find_last_of("\r\n");
    return end == std::string::npos ? text : text.substr(end + 1);
}

}  // namespace

std::string JobManagerProblem(const std::string& exe) {
    DWORD attributes = GetFileAttributesA(exe.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Say(IDS_CTL_NO_MANAGER_PROGRAM, {exe});
    // Started as the monitor starts it, with no window and none of volaxctl's handles.
    std::string line = "\"" + exe + "\" " MANAGER_VERSION_SWITCH;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    SetLastError(0);
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup, &process)) {
        // Saved at once, since the calls that build the message may change the last error.
        DWORD error = GetLastError();
        return Say(IDS_CTL_NOT_A_MANAGER_START, {exe, ErrorCode(error), ErrorText(error)});
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    bool ended = WaitForSingleObject(process.hProcess, kVersionWait) == WAIT_OBJECT_0;
    // The exit code means something only once the process has ended, and must be read before its
    // handle is closed.
    if (ended) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1);  // ours: started here and known by its handle
    CloseHandle(process.hProcess);
    if (!ended)
        return Say(IDS_CTL_NOT_A_MANAGER_HUNG, {exe, MANAGER_VERSION_SWITCH, std::to_string(kVersionWait / 1000)});
    // Ending in time is not enough, as other programs do that too; only the agreed code counts.
    if (code != MANAGER_VERSION_EXIT_CODE)
        return Say(IDS_CTL_NOT_A_MANAGER_CODE, {exe, MANAGER_VERSION_SWITCH, ErrorCode(code)});
    return "";
}

// The checks run from the surest cause to the weakest hint. This starts the program once more for
// the version check, so it can take up to kVersionWait.
std::string JobManagerStartProblem(const std::string& root) {
    std::string exe = JobManagerProgram(root);
    if (exe.empty()) return Say(IDS_CTL_MONITOR_NOT_INSTALLED);
    std::string problem = JobManagerProblem(exe);
    if (!problem.empty()) return problem;
    // The log is looked for in the program's own folder: "C:\\V\\x.exe" gives
    // "C:\\V\\runhaven.log", and a bare "x.exe" gives ".\\runhaven.log".
    size_t slash = exe.find_last_of("\\/");
    std::string log = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "\\runhaven.log";
    std::string last = LastLine(log);
    if (last.empty()) return "";
    return Say(IDS_CTL_MANAGER_LOG_ENDS, {log, last});
}
