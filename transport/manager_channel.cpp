// The channel to the job manager: port commands, packets, and finding or starting the job
// manager's window.
#include "transport/port_job.h"

#include "core/monitor_key.h"

static const char kCaption[] = "Velmora FWP Port";
static const char kNotInstalled[] = "Velmora Runhaven not installed!";
static const char kCannotLoad[] = "Can not load Velmora Runhaven!";

// "ExePath" is read into 320 bytes; the quoted path, " -h" and the end must fit the command line.
#define EXE_PATH_SIZE 320
#define EXE_PATH_MAX_LENGTH 316

DWORD SendPortCommand(PortJobDATA* job, WORD command, DWORD parameter) {
    if (!job->managerWindow) return 0;
    return (DWORD)SendMessageA(job->managerWindow, job->commandMessage, PortCommandWord(command, job->channel),
                               (LPARAM)parameter);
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

// The command line that starts the job manager: the path from "ExePath" in quotes (so that a
// path with spaces cannot be read as a shorter program followed by arguments) and " -h".
// FALSE when "ExePath" is missing, unreadable, empty, holds a quote, or is too long to leave
// room for " -h".
static BOOL BuildLaunchCommand(LPSTR command) {
    char exePath[EXE_PATH_SIZE];
    if (!ReadMonitorString("ExePath", exePath, sizeof exePath)) return FALSE;
    int length = lstrlenA(exePath);
    if (length == 0 || length > EXE_PATH_MAX_LENGTH) return FALSE;
    for (int i = 0; i < length; ++i)
        if (exePath[i] == '"') return FALSE;
    lstrcpyA(command, "\"");
    lstrcatA(command, exePath);
    lstrcatA(command, "\" -h");
    return TRUE;
}

BOOL ConnectManager(PortJobDATA* job) {
    FindManagerWindow(job);
    if (job->managerWindow) {
        PumpMessages();
    } else {
        char command[EXE_PATH_MAX_LENGTH + 6];  // quotes, " -h" and the end
        if (!BuildLaunchCommand(command)) {
            MessageBoxA(NULL, kNotInstalled, kCaption, MB_OK);
            return FALSE;
        }
        WinExec(command, SW_MINIMIZE);  // a failed launch shows itself by the time-out below
        DWORD launched = GetTickCount();
        for (;;) {
            if ((DWORD)(GetTickCount() - launched) > MANAGER_START_TIMEOUT) {
                job->managerWindow = NULL;
                MessageBoxA(NULL, kCannotLoad, kCaption, MB_OK);
                return FALSE;
            }
            Sleep(10);
            PumpMessages();
            FindManagerWindow(job);
            if (job->managerWindow) break;
        }
    }
    job->channel = (BYTE)(SendPortCommand(job, CMD_OPEN_CHANNEL, 0) & 0xFF);
    return TRUE;
}

BOOL SendPacket(PortJobDATA* job, BYTE kind, DWORD count, LPVOID bytes, LPDWORD written) {
    COPYDATASTRUCT packet;
    packet.dwData = PacketCheckWord(job->channel, kind);
    packet.cbData = count;
    packet.lpData = bytes;
    // A send to a window that is gone answers 0, which on channel 0 looks like an
    // acknowledgement: a send that failed is never one.
    SetLastError(NO_ERROR);
    DWORD answer = (DWORD)SendMessageA(job->managerWindow, WM_COPYDATA, 0, (LPARAM)&packet);
    BOOL delivered = answer != 0 || GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
    if (delivered && answer == PacketAcknowledgement(job->channel)) {
        *written = count;
        return TRUE;
    }
    job->jobFailed = TRUE;
    SendPortCommand(job, CMD_ABORT_JOB, 0);
    return FALSE;
}
