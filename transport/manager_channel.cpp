// The channel to the job manager: port commands, packets, and finding or starting the job
// manager's window. Every message waits a bounded time for its answer, so that a job manager
// that stops answering fails the job instead of holding the spooler's thread.
#include "transport/port_job.h"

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
// started. It inherits no handle of the spooler's process. DETACHED_PROCESS as well, because
// Wine hands a new process the caller's standard handles even then, and a job manager that
// holds the output pipe of the program that printed keeps that pipe open as long as it runs.
static BOOL LaunchManager(LPSTR command, HANDLE* process) {
    STARTUPINFOA startup = {};
    PROCESS_INFORMATION started;
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_MINIMIZE;
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup, &started))
        return FALSE;
    CloseHandle(started.hThread);
    *process = started.hProcess;
    return TRUE;
}

// Waits for the window of the job manager just started: until it appears, the process ends
// without one, or MANAGER_START_TIMEOUT has passed. The process is looked at before each look
// for the window, so a window made just before the process ended (a second start that found
// the first one's window and quit) is still found. ERROR_SUCCESS when the window came,
// ERROR_PROCESS_ABORTED when the process ended without one, ERROR_TIMEOUT when the time is up.
static DWORD AwaitManagerWindow(PortJobDATA* job, HANDLE process) {
    DWORD launched = GetTickCount();
    BOOL ended = FALSE;
    for (;;) {
        if (ended) return ERROR_PROCESS_ABORTED;
        if ((DWORD)(GetTickCount() - launched) > MANAGER_START_TIMEOUT) return ERROR_TIMEOUT;
        Sleep(10);
        PumpMessages();
        ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        FindManagerWindow(job);
        if (job->managerWindow) return ERROR_SUCCESS;
    }
}

// Finds the window or starts the job manager and waits for it. ERROR_SUCCESS, or (after a
// message box) why it cannot be had: ERROR_FILE_NOT_FOUND when no usable "ExePath" names it,
// the code of the failed start, ERROR_PROCESS_ABORTED when it ended without a window, or
// ERROR_TIMEOUT when no window came in time.
static DWORD ReachManager(PortJobDATA* job) {
    FindManagerWindow(job);
    if (job->managerWindow) {
        PumpMessages();
        return ERROR_SUCCESS;
    }
    char command[EXE_PATH_MAX_LENGTH + 6];  // quotes, " -h" and the end
    if (!BuildLaunchCommand(command)) {
        MessageBoxA(NULL, kNotInstalled, kCaption, MB_OK);
        return ERROR_FILE_NOT_FOUND;
    }
    HANDLE process = NULL;
    DWORD error = ERROR_SUCCESS;
    if (!LaunchManager(command, &process)) error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_FILE_NOT_FOUND;
    else error = AwaitManagerWindow(job, process);
    if (process) CloseHandle(process);
    if (error != ERROR_SUCCESS) {
        job->managerWindow = NULL;
        MessageBoxA(NULL, kCannotLoad, kCaption, MB_OK);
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
