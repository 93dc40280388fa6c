// Processes of the host layer: CreateProcessA on the registered stand-ins, the process table
// behind the process and thread handles, waiting on a process and its exit code.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

#include <stdio.h>
#include <stdlib.h>

#include <map>

namespace host {
namespace internal {
namespace {

struct Process {
    bool running = true;
    DWORD exitCode = STILL_ACTIVE;
};
std::map<DWORD, Process> processes;  // by id
struct KernelHandle {
    DWORD processId;
    bool thread;
};
// Handles are numbers of their own, never reused, so a closed handle stays invalid.
std::map<ULONG_PTR, KernelHandle> handles;
ULONG_PTR nextHandle = 0x00E00004;
DWORD nextProcessId = 0x100;
DWORD lastProcessId = 0;

HANDLE NewHandle(DWORD processId, bool thread) {
    ULONG_PTR handle = nextHandle;
    nextHandle += 4;
    handles[handle] = KernelHandle{processId, thread};
    return (HANDLE)handle;
}

const KernelHandle* FindHandle(HANDLE handle) {
    auto it = handles.find((ULONG_PTR)handle);
    return it == handles.end() ? nullptr : &it->second;
}

}  // namespace

void ResetProcesses() {
    processes.clear();
    handles.clear();
    nextHandle = 0x00E00004;
    nextProcessId = 0x100;
    lastProcessId = 0;
}

DWORD NewProcess() {
    DWORD id = nextProcessId;
    nextProcessId += 4;
    processes[id] = Process();
    lastProcessId = id;
    return id;
}

}  // namespace internal

using namespace internal;

DWORD LastProcessId() {
    return lastProcessId;
}

void EndProcess(DWORD processId, DWORD exitCode) {
    auto it = processes.find(processId);
    if (it == processes.end() || !it->second.running) return;
    it->second.running = false;
    it->second.exitCode = exitCode;
}

bool ProcessRunning(DWORD processId) {
    auto it = processes.find(processId);
    return it != processes.end() && it->second.running;
}

size_t OpenProcessHandles() {
    return handles.size();
}

}  // namespace host

using namespace host;
using namespace host::internal;

// Only the command line names the program here; an application name is not supported.
BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL inheritHandles, DWORD creationFlags, LPVOID, LPCSTR, LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION processInformation) {
    if (applicationName || !commandLine || !startupInfo || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Launch launch;
    launch.commandLine = commandLine;
    launch.show = (startupInfo->dwFlags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow : SW_SHOWNORMAL;
    launch.createProcess = true;
    launch.inheritHandles = inheritHandles != FALSE;
    launch.creationFlags = creationFlags;
    launch.stdHandlesGiven = (startupInfo->dwFlags & STARTF_USESTDHANDLES) != 0;
    launch.stdInput = startupInfo->hStdInput;
    launch.stdOutput = startupInfo->hStdOutput;
    launch.stdError = startupInfo->hStdError;
    // The process and its handles exist before the stand-in runs, so that it can end itself.
    DWORD before = lastProcessId;
    if (!StartProgram(launch)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DWORD id = lastProcessId;
    if (id == before) abort();  // StartProgram starts a process whenever it succeeds
    processInformation->hProcess = NewHandle(id, false);
    processInformation->hThread = NewHandle(id, true);
    processInformation->dwProcessId = id;
    processInformation->dwThreadId = id + 1;
    return TRUE;
}

// A running process is waited for on the virtual clock, a millisecond at a time, so that timed
// events can end it. The host cannot wait for ever: an endless wait that a day of the clock does
// not end stops the test.
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const KernelHandle* h = FindHandle(handle);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD id = h->processId;
    const DWORD limit = milliseconds == INFINITE ? 86400000UL : milliseconds;
    for (DWORD waited = 0;; ++waited) {
        if (!ProcessRunning(id)) return WAIT_OBJECT_0;
        if (waited >= limit) break;
        AdvanceClockBy(1);
    }
    if (milliseconds == INFINITE) {
        fprintf(stderr, "host layer: WaitForSingleObject would wait for ever\n");
        abort();
    }
    return WAIT_TIMEOUT;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    const KernelHandle* h = FindHandle(process);
    if (!h || h->thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = processes[h->processId].exitCode;
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    if (!handles.erase((ULONG_PTR)handle) && !CloseFileHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
