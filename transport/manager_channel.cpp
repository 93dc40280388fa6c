// The channel to the job manager: port commands, packets, and finding or starting the job
// manager's window. Every message waits a bounded time for its answer, so that a job manager
// that stops answering fails the job instead of holding the spooler's thread.
#include "transport/port_job.h"
#include "transport/job_failure.h"

#include "core/face_rules.h"
#include "core/monitor_key.h"
#include "core/registry_layout.h"

static const char kCaption[] = "Velmora FWP Port";
static const char kNotInstalled[] = "Velmora Runhaven not installed!";
static const char kCannotLoad[] = "Can not load Velmora Runhaven!";

// "ExePath" is read into 320 bytes; the quoted path, " -h" and the end must fit the command line.
#define EXE_PATH_SIZE 320
#define EXE_PATH_MAX_LENGTH 316

// One message to the job manager's window. A send that reached no window in time (gone, or
// busy beyond the time-out) gives 0 as its result whatever the window would have answered, so
// the result, not the answer, tells delivery; on channel 0 an answer of 0 is an acknowledgement.
static BOOL SendToManager(PortJobDATA* job, UINT message, WPARAM wParam, LPARAM lParam, LPDWORD answer) {
    DWORD_PTR result = 0;
    BOOL answered = job->managerWindow &&
                    SendMessageTimeoutA(job->managerWindow, message, wParam, lParam, SMTO_NORMAL,
                                        job->messageTimeout ? job->messageTimeout : MANAGER_MESSAGE_TIMEOUT,
                                        &result) != 0;
    if (answer) *answer = answered ? (DWORD)result : 0;
    return answered;
}

BOOL SendPortCommand(PortJobDATA* job, WORD command, LPDWORD answer) {
    return SendToManager(job, job->commandMessage, PortCommandWord(command, job->channel), 0, answer);
}

void AbortManagerJob(PortJobDATA* job) {
    job->jobFailed = TRUE;
    SendPortCommand(job, CMD_ABORT_JOB, NULL);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

static void FindManagerWindow(PortJobDATA* job) {
    job->managerWindow = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    job->commandMessage = WM_PORTCOMMAND;
}

// "ManagerTimeout" of the monitor's key, read for every job so that a change takes effect with
// the next one; missing, of another type, or 0: the default.
static DWORD MessageTimeout() {
    DWORD timeout = 0;
    if (!ReadMonitorDword(MONITOR_VALUE_MANAGER_TIMEOUT, &timeout) || timeout == 0) timeout = MANAGER_MESSAGE_TIMEOUT;
    return timeout;
}

// The command line that starts the job manager: the path from "ExePath" in quotes (so that a
// path with spaces cannot be read as a shorter program followed by arguments) and " -h".
// FALSE when "ExePath" is missing, not a string, empty, holds a quote, or is too long to leave
// room for " -h".
static BOOL BuildLaunchCommand(LPSTR command) {
    char exePath[EXE_PATH_SIZE];
    if (!ReadMonitorString(MONITOR_VALUE_EXE_PATH, exePath, sizeof exePath)) return FALSE;
    int length = lstrlenA(exePath);
    if (length == 0 || length > EXE_PATH_MAX_LENGTH) return FALSE;
    for (int i = 0; i < length; ++i)
        if (exePath[i] == '"') return FALSE;
    lstrcpyA(command, "\"");
    lstrcatA(command, exePath);
    lstrcatA(command, "\" -h");
    return TRUE;
}

// Starts the job manager minimised and gives its process handle; FALSE when it cannot be
// started. It inherits no handle of the spooler's process, and gets standard handles of its
// own, none: the job manager outlives the program that printed, and one that held that
// program's console or output pipe would keep the pipe open as long as it runs. DETACHED_PROCESS
// as well, so that no console is shared either.
static BOOL LaunchManager(LPSTR command, HANDLE* process) {
    STARTUPINFOA startup = {};
    PROCESS_INFORMATION started;
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_MINIMIZE;
    startup.hStdInput = NULL;
    startup.hStdOutput = NULL;
    startup.hStdError = NULL;
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup, &started))
        return FALSE;
    CloseHandle(started.hThread);
    *process = started.hProcess;
    return TRUE;
}

// Waits for the window of the job manager just started: until it appears, the process ends
// without one, or `limit` ms have passed. The process is looked at before each look
// for the window, so a window made just before the process ended (a second start that found
// the first one's window and quit) is still found. ERROR_SUCCESS when the window came,
// ERROR_PROCESS_ABORTED when the process ended without one, ERROR_TIMEOUT when the time is up.
static DWORD AwaitManagerWindow(PortJobDATA* job, HANDLE process, DWORD limit) {
    DWORD launched = GetTickCount();
    BOOL ended = FALSE;
    for (;;) {
        if (ended) return ERROR_PROCESS_ABORTED;
        if ((DWORD)(GetTickCount() - launched) > limit) return ERROR_TIMEOUT;
        Sleep(10);
        PumpMessages();
        ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        FindManagerWindow(job);
        if (job->managerWindow) return ERROR_SUCCESS;
    }
}

// Says why the job manager cannot be had to whoever can see it: the printing user, in a message
// box, where the spooler runs in the user's session; the administrator's logs where it is a
// service, in which a box would be seen by nobody and hold the spooler's thread for ever.
static void ReportUnreachable(const PortJobDATA* job, LPCSTR boxText, LPCSTR why, DWORD code) {
    if (!faceRules.serviceSpooler) {
        MessageBoxA(NULL, boxText, kCaption, MB_OK);
        return;
    }
    ReportJobFailure(job, code, why);
}

// Finds the window or starts the job manager and waits for it. ERROR_SUCCESS, or (after it was
// reported) why it cannot be had: ERROR_FILE_NOT_FOUND when no usable "ExePath" names it, the
// code of the failed start, ERROR_PROCESS_ABORTED when it ended without a window, or
// ERROR_TIMEOUT when no window came in time. A spooler service waits for the window no longer
// than for any answer of the job manager.
static DWORD ReachManager(PortJobDATA* job) {
    FindManagerWindow(job);
    if (job->managerWindow) {
        PumpMessages();
        return ERROR_SUCCESS;
    }
    char command[EXE_PATH_MAX_LENGTH + 6];  // quotes, " -h" and the end
    if (!BuildLaunchCommand(command)) {
        ReportUnreachable(job, kNotInstalled,
                          "the job manager is not installed (the monitor's key holds no usable \""
                          MONITOR_VALUE_EXE_PATH "\")", ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    DWORD limit = MANAGER_START_TIMEOUT;
    if (faceRules.serviceSpooler && job->messageTimeout < limit) limit = job->messageTimeout;
    HANDLE process = NULL;
    DWORD error = ERROR_SUCCESS;
    if (!LaunchManager(command, &process)) error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_FILE_NOT_FOUND;
    else error = AwaitManagerWindow(job, process, limit);
    if (process) CloseHandle(process);
    if (error != ERROR_SUCCESS) {
        job->managerWindow = NULL;
        LPCSTR why = error == ERROR_TIMEOUT ? "the job manager was started but made no window in time"
                     : error == ERROR_PROCESS_ABORTED
                         ? "the job manager ended without making its window"
                         : "the job manager (\"" MONITOR_VALUE_EXE_PATH "\") could not be started";
        ReportUnreachable(job, kCannotLoad, why, error);
    }
    return error;
}

DWORD ConnectManager(PortJobDATA* job) {
    job->messageTimeout = MessageTimeout();
    DWORD error = ReachManager(job);
    if (error != ERROR_SUCCESS) return error;
    DWORD answer = 0;
    if (!SendPortCommand(job, CMD_OPEN_CHANNEL, &answer)) {
        // No channel number came back, so no channel is known to abort or close; the job's old
        // number may belong to another job by now.
        job->managerWindow = NULL;
        return ERROR_PRINT_CANCELLED;
    }
    job->channel = (BYTE)(answer & 0xFF);
    return ERROR_SUCCESS;
}

BOOL SendPacket(PortJobDATA* job, BYTE kind, DWORD count, LPVOID bytes, LPDWORD written) {
    COPYDATASTRUCT packet;
    packet.dwData = PacketCheckWord(job->channel, kind);
    packet.cbData = count;
    packet.lpData = bytes;
    DWORD answer = 0;
    if (SendToManager(job, WM_COPYDATA, 0, (LPARAM)&packet, &answer) && answer == PacketAcknowledgement(job->channel)) {
        *written = count;
        return TRUE;
    }
    AbortManagerJob(job);
    return FALSE;
}
