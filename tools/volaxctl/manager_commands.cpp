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
            ReportError(what + ": the job manager is not running (start it with 'volaxctl manager start')");
            return false;
        }
        COPYDATASTRUCT data;
        data.dwData = MANAGER_CONTROL_TAG;
        data.cbData = (DWORD)command.size();
        data.lpData = const_cast<char*>(command.data());
        if (!SendMessageTimeoutA(window, WM_COPYDATA, 0, (LPARAM)&data, SMTO_ABORTIFHUNG, 10000, &answer) || answer == 0) {
            ReportError(what + ": the job manager did not answer");
            return false;
        }
    }
    switch ((DWORD)answer) {
    case CONTROL_ANSWER(CONTROL_DONE): return true;
    case CONTROL_ANSWER(CONTROL_NO_JOB): ReportError(what + ": no such job"); return false;
    case CONTROL_ANSWER(CONTROL_NO_DESTINATION): ReportError(what + ": no such destination"); return false;
    case CONTROL_ANSWER(CONTROL_NOT_NOW): ReportError(what + ": the job is neither queued nor failed"); return false;
    case CONTROL_ANSWER(CONTROL_BAD_COMMAND): ReportError(what + ": the job manager does not take this command"); return false;
    case CONTROL_ANSWER(CONTROL_REFUSED): ReportError(what + ": administrators only"); return false;
    default: ReportError(what + ": the job manager answered " + std::to_string((unsigned long)answer)); return false;
    }
}

// "12", "job-00012" or "job-00012.prn": the job's number; 0 when it is none of these.
unsigned long JobNumberOf(const std::string& text) {
    std::string digits = text;
    if (digits.compare(0, 4, "job-") == 0) digits = digits.substr(4);
    size_t dot = digits.find('.');
    if (dot != std::string::npos && digits.substr(dot) == ".prn") digits = digits.substr(0, dot);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return strtoul(digits.c_str(), NULL, 10);
}

std::string When(unsigned long long since) {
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
        printf("the job manager is already running\n");
        return kExitDone;
    }
    std::string exe = ReadExePath(root);
    if (exe.empty()) {
        ReportError("manager start: the monitor's \"ExePath\" is not set; install first");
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
        ReportSystemFailure("manager start: cannot start " + exe, GetLastError());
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
        ReportError("manager start: " + exe + " did not open its window" +
                    (code != STILL_ACTIVE ? " (it ended with code " + std::to_string(code) + ")" : "") +
                    (why.empty() ? "" : ": " + why));
        return kExitFailed;
    }
    printf("started the job manager (%s)\n", exe.c_str());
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
    if (!ReadPoolState(root, &folder, &members)) {
        if (folder.empty()) return;
        printf("\nno pool state yet (the job manager has not run with this spool folder: %s)\n", folder.c_str());
    }
    // Every destination of every port, as runhaven's window lists them.
    std::vector<jobmanager::DestinationSTATE> states =
        jobmanager::DestinationStates(jobmanager::ReadPortLists(root), members);
    bool running = FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL || JobServiceState() == "running";
    printf("\npool (%s):\n", running ? "the job manager is running" : "as the job manager last left it; it is not running");
    printf("%-24s %-13s %-6s %8s %14s  %s\n", "destination", "state", "paused", "jobs", "bytes", "since / job / last error");
    for (const jobmanager::DestinationSTATE& d : states) {
        const jobmanager::MemberSTATUS& m = d.status;
        std::string detail = When(m.since);
        if (d.tried && m.state == jobmanager::MemberState::kPrinting) detail += "  " + jobmanager::EscapeText(m.job);
        if (!m.error.empty()) detail += "  " + jobmanager::EscapeText(m.error);
        printf("%-24s %-13s %-6s %8llu %14llu  %s\n", jobmanager::EscapeText(m.name).c_str(),
               d.tried ? jobmanager::MemberStateText(m.state) : "not tried yet", m.paused ? "yes" : "no", m.jobs,
               m.bytes, detail.c_str());
    }
}

// The last word of a command's name: "pause" of "destination pause".
static std::string Verb(const CommandARGS& args) { return args.command.substr(args.command.rfind(' ') + 1); }

int DestinationSteerCommand(const CommandARGS& args) {
    const std::string verb = Verb(args);
    const std::string& name = args.operands[0];
    if (name.empty()) return UsageError(args.command, args.command + ": needs the destination's name");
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
    if (!number) return UsageError(args.command, args.command + ": needs a job number (12, job-00012 or job-00012.prn)");
    if (!SendControl(args.command, verb + " " + std::to_string(number))) return kExitFailed;
    printf("%s job %lu\n", verb == "retry" ? "queued again" : "cancelled", number);
    return kExitDone;
}

// On the NT family with the job manager's service installed, start and stop go through the
// service control manager: the job manager is that service, never a process of ours. A service
// whose process has ended is started again, though the service control manager may still count
// it as running.
int ManagerStartCommand(const CommandARGS& args) {
    if (JobServiceInstalled()) {
        if (JobServiceState() == "running") {
            printf("the job manager's service is already running\n");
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
            printf("the job manager's service is not running%s\n", state == "ended" ? " (its process has ended)" : "");
            return kExitDone;
        }
        return StopJobService() ? kExitDone : kExitFailed;
    }
    if (!FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        printf("the job manager is not running\n");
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
    if (service == "ended")
        printf("the job manager's service " JOB_SERVICE_NAME " is not running: its process has ended, though the service "
               "control manager still counts it as running ('volaxctl manager start' starts it again)\n");
    else if (!service.empty()) printf("the job manager's service " JOB_SERVICE_NAME " is %s\n", service.c_str());
    else if (window) printf("the job manager is running (process %lu)\n", (unsigned long)pid);
    else printf("the job manager is not running\n");
    if (SpoolFolder(args.root, &folder, &why)) printf("spool folder: %s\n", folder.c_str());
    std::string exe = ReadExePath(args.root);
    printf("program: %s\n", exe.empty() ? "(the monitor's \"ExePath\" is not set)" : exe.c_str());
    return kExitDone;
}
