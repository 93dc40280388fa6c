#include "manager_commands.h"
#include "text_ids.h"
#include "texts.h"

#include "commands.h"
#include "job_service.h"
#include "manager_check.h"
#include "monitor_code.h"
#include "report.h"

#include "core/job_pipe.h"
#include "core/manager_control.h"
#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/destination_states.h"
#include "jobmanager/core/pool_state.h"
#include "jobmanager/win32/pipe_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>

namespace {

// Sends one control command to the running job manager. false (reported) when none runs or
// it refused.
// On the NT family with the job manager's service installed, over its pipe; otherwise to the
// job manager's window.
bool SendControl(const std::string& what, const std::string& command) {
    DWORD_PTR answer = 0;
    if (JobServiceInstalled()) {
        unsigned long code = 0;
        std::string reason;
        if (!SendPipeControl(command, &code, &reason)) {
            ReportError(what + ": " + reason);
            return false;
        }
        answer = code;
    } else {
        HWND window = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
        if (!window) {
            ReportError(what + ": " + Say(IDS_CTL_MANAGER_NOT_RUNNING_START));
            return false;
        }
        COPYDATASTRUCT data;
        data.dwData = MANAGER_CONTROL_TAG;
        data.cbData = (DWORD)command.size();
        data.lpData = const_cast<char*>(command.data());
        if (!SendMessageTimeoutA(window, WM_COPYDATA, 0, (LPARAM)&data, SMTO_ABORTIFHUNG, 10000, &answer) || answer == 0) {
            ReportError(what + ": " + Say(IDS_CTL_MANAGER_NO_ANSWER));
            return false;
        }
    }
    switch ((DWORD)answer) {
    case CONTROL_ANSWER(CONTROL_DONE): return true;
    case CONTROL_ANSWER(CONTROL_NO_JOB): ReportError(what + ": " + Say(IDS_CTL_NO_SUCH_JOB)); return false;
    case CONTROL_ANSWER(CONTROL_NO_DESTINATION): ReportError(what + ": " + Say(IDS_CTL_NO_SUCH_DESTINATION_NAMED)); return false;
    case CONTROL_ANSWER(CONTROL_NOT_NOW): ReportError(what + ": " + Say(IDS_CTL_JOB_NOT_NOW)); return false;
    case CONTROL_ANSWER(CONTROL_BAD_COMMAND): ReportError(what + ": " + Say(IDS_CTL_COMMAND_NOT_TAKEN)); return false;
    case CONTROL_ANSWER(CONTROL_REFUSED): ReportError(what + ": " + Say(IDS_CTL_ADMINISTRATORS_ONLY)); return false;
    default: ReportError(what + ": " + Say(IDS_CTL_MANAGER_ANSWERED, {std::to_string((unsigned long)answer)})); return false;
    }
}

// "12", "job-00012" or "job-00012.prn": the job's number; 0 when it is none of these.
unsigned long JobNumberOf(const std::string& text) {
    // "job-00012.prn" loses its prefix, then its suffix, and "00012" gives 12. Another suffix
    // leaves the dot in place and fails the digit test.
    std::string digits = text;
    if (digits.compare(0, 4, "job-") == 0) digits = digits.substr(4);
    size_t dot = digits.find('.');
    if (dot != std::string::npos && digits.substr(dot) == ".prn") digits = digits.substr(0, dot);
    // Nine digits are at most 999999999, which fits a 32-bit unsigned long. The digit test also
    // refuses the signs and blanks that strtoul would accept. "0" comes out as 0 too, so it is no
    // job number either.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    // Base 10 is given outright, because with base 0 the leading zeros would make "00012" octal,
    // which is 10.
    return strtoul(digits.c_str(), NULL, 10);
}

std::string When(unsigned long long since) {
    // Zero means no time is known and prints as nothing. 86400 gives "1970-01-02 00:00:00 UTC", 23
    // characters; a time gmtime cannot convert also gives "".
    if (!since) return "";
    time_t t = (time_t)since;
    struct tm* utc = gmtime(&t);
    char text[32] = "";
    if (utc) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
    return text;
}

std::string ReadExePath(const std::string& root) { return JobManagerProgram(root); }

int StartManager(const std::string& root) {
    if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        SayLine(IDS_CTL_MANAGER_ALREADY_RUNNING);
        return kExitDone;
    }
    std::string exe = ReadExePath(root);
    if (exe.empty()) {
        ReportError(Say(IDS_CTL_START_NO_EXE_PATH));
        return kExitFailed;
    }
    std::string problem = JobManagerProblem(exe);
    if (!problem.empty()) {
        ReportError("manager start: " + problem);
        return kExitFailed;
    }
    // As the monitor starts it: hidden, and with none of our standard handles.
    std::string line = "\"" + exe + "\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup, &process)) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_START, {exe}), GetLastError());
        return kExitFailed;
    }
    CloseHandle(process.hThread);
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {  // 20 s
        up = FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL;
        if (!up && WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    DWORD code = STILL_ACTIVE;
    if (!up) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (!up) {
        std::string why = code != STILL_ACTIVE ? JobManagerStartProblem(root) : "";
        ReportError(Say(IDS_CTL_NO_MANAGER_WINDOW, {exe}) +
                    (code != STILL_ACTIVE ? Say(IDS_CTL_ENDED_WITH_CODE, {std::to_string(code)}) : "") +
                    (why.empty() ? "" : ": " + why));
        return kExitFailed;
    }
    SayLine(IDS_CTL_MANAGER_STARTED, {exe});
    return kExitDone;
}

}  // namespace

// The pool's state: while the job manager's service runs, as it tells it over its pipe (its
// spool folder may be no user's to read); else as the job manager keeps it in its spool folder
// (written before each change takes effect). False when there is none yet; `folder` names
// where it was looked for.
static bool ReadPoolState(const std::string& root, std::string* folder, std::vector<jobmanager::MemberSTATUS>* members) {
    std::string why, text;
    members->clear();
    if (JobServiceState() == "running") {
        jobmanager::PoolSTATE state;
        // Only the members are wanted; the records come along (all of them, as this asker saw
        // none), bounded by what the folder keeps.
        if (runhaven::PipeQueryState(0, 0, &state, &why)) {
            *members = state.members;
            SpoolFolder(root, folder, &why);
            return true;
        }
    }
    if (!SpoolFolder(root, folder, &why)) return false;
    HANDLE f = CreateFileA((*folder + "\\" + jobmanager::kPoolStateFile).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD n = 0;
    if (ReadFile(f, buffer, sizeof buffer, &n, NULL)) text.assign(buffer, n);
    CloseHandle(f);
    *members = jobmanager::ParsePoolState(text);
    return true;
}

void PrintPoolState(const std::string& root) {
    std::string folder;
    std::vector<jobmanager::MemberSTATUS> members;
    bool known = ReadPoolState(root, &folder, &members);
    if (!known && folder.empty()) return;
    bool running = FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL || JobServiceState() == "running";
    // A job manager that runs but has written no state yet has simply delivered nothing yet.
    if (!known && !running) {
        printf("\n");
        SayLine(IDS_CTL_NO_POOL_STATE, {folder});
    }
    // Every destination of every port, as runhaven's window lists them.
    std::vector<jobmanager::DestinationSTATE> states =
        jobmanager::DestinationStates(jobmanager::ReadPortLists(root), members);
    printf("\n");
    SayLine(running ? IDS_CTL_POOL_RUNNING : IDS_CTL_POOL_LAST_LEFT);
    std::vector<std::string> h = Headings(IDS_CTL_POOL_HEADINGS, 6);
    // The state and paused columns are as wide as their words in this language.
    int stateWidth = 13, pausedWidth = std::max(6, (int)h[2].size());
    for (const std::string& word : ShownWords().memberStates) stateWidth = std::max(stateWidth, (int)word.size());
    printf("%-24s %-*s %-*s %8s %14s  %s\n", h[0].c_str(), stateWidth, h[1].c_str(), pausedWidth, h[2].c_str(),
           h[3].c_str(), h[4].c_str(), h[5].c_str());
    for (const jobmanager::DestinationSTATE& d : states) {
        const jobmanager::MemberSTATUS& m = d.status;
        std::string detail = When(m.since);
        if (d.tried && m.state == jobmanager::MemberState::kPrinting) detail += "  " + jobmanager::EscapeText(m.job);
        if (!m.error.empty()) detail += "  " + jobmanager::EscapeText(jobmanager::MemberErrorName(m, ShownWords()));
        printf("%-24s %-*s %-*s %8llu %14llu  %s\n", jobmanager::EscapeText(m.name).c_str(), stateWidth,
               jobmanager::MemberStateName(d, ShownWords()).c_str(), pausedWidth,
               Say(m.paused ? IDS_CTL_YES : IDS_CTL_NO).c_str(), m.jobs, m.bytes, detail.c_str());
    }
}

// The last word of a command's name: "pause" of "destination pause".
static std::string Verb(const CommandARGS& args) { return args.command.substr(args.command.rfind(' ') + 1); }

int DestinationSteerCommand(const CommandARGS& args) {
    const std::string verb = Verb(args);
    const std::string& name = args.operands[0];
    if (name.empty()) return UsageError(args.command, Say(IDS_CTL_NEEDS_DESTINATION_NAME, {args.command}));
    // Whether it was paused before, as the pool's state says: a second pause changes nothing
    // and is said so.
    bool pause = verb == "pause", known = false, wasPaused = false;
    std::string folder;
    std::vector<jobmanager::MemberSTATUS> members;
    if (ReadPoolState(args.root, &folder, &members))
        for (const jobmanager::MemberSTATUS& m : members)
            if (lstrcmpiA(m.name.c_str(), name.c_str()) == 0) known = true, wasPaused = m.paused;
    if (!SendControl(args.command, verb + " " + name)) return kExitFailed;
    if (known && wasPaused == pause) SayLine(pause ? IDS_CTL_PAUSED_ALREADY : IDS_CTL_NOT_PAUSED, {name});
    else SayLine(pause ? IDS_CTL_PAUSED : IDS_CTL_RESUMED, {name});
    return kExitDone;
}

int JobsSteerCommand(const CommandARGS& args) {
    const std::string verb = Verb(args);
    unsigned long number = JobNumberOf(args.operands[0]);
    if (!number) return UsageError(args.command, Say(IDS_CTL_NEEDS_JOB_NUMBER, {args.command}));
    if (!SendControl(args.command, verb + " " + std::to_string(number))) return kExitFailed;
    SayLine(verb == "retry" ? IDS_CTL_JOB_QUEUED_AGAIN : IDS_CTL_JOB_CANCELLED, {std::to_string(number)});
    return kExitDone;
}

// On the NT family with the job manager's service installed, start and stop go through the
// service control manager: the job manager is that service, never a process of ours. A service
// whose process has ended is started again, though the service control manager may still count
// it as running.
int ManagerStartCommand(const CommandARGS& args) {
    if (JobServiceInstalled()) {
        if (JobServiceState() == "running") {
            SayLine(IDS_CTL_SERVICE_ALREADY_RUNNING);
            return kExitDone;
        }
        return StartJobService() ? kExitDone : kExitFailed;
    }
    return StartManager(args.root);
}

int ManagerStopCommand(const CommandARGS&) {
    if (JobServiceInstalled()) {
        std::string state = JobServiceState();
        if (state == "stopped" || state == "ended") {
            SayLine(state == "ended" ? IDS_CTL_SERVICE_NOT_RUNNING_ENDED : IDS_CTL_SERVICE_NOT_RUNNING);
            return kExitDone;
        }
        return StopJobService() ? kExitDone : kExitFailed;
    }
    if (!FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        SayLine(IDS_CTL_MANAGER_NOT_RUNNING);
        return kExitDone;
    }
    return EndJobManager() ? kExitDone : kExitFailed;
}

int ManagerStatusCommand(const CommandARGS& args) {
    HWND window = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    DWORD pid = 0;
    if (window) GetWindowThreadProcessId(window, &pid);
    std::string folder, why;
    std::string service = JobServiceState();
    if (service == "ended") SayLine(IDS_CTL_SERVICE_ENDED, {JOB_SERVICE_NAME});
    else if (!service.empty()) SayLine(IDS_CTL_SERVICE_STATE, {JOB_SERVICE_NAME, JobServiceStateWord(service)});
    else if (window) SayLine(IDS_CTL_MANAGER_RUNNING_PROCESS, {std::to_string(pid)});
    else SayLine(IDS_CTL_MANAGER_NOT_RUNNING);
    if (SpoolFolder(args.root, &folder, &why)) SayLine(IDS_CTL_SPOOL_FOLDER, {folder});
    std::string exe = ReadExePath(args.root);
    SayLine(IDS_CTL_PROGRAM, {exe.empty() ? Say(IDS_CTL_PROGRAM_NOT_SET) : exe});
    return kExitDone;
}
