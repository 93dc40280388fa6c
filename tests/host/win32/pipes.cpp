// Named pipes, events and the service control manager of the host layer: a machine without the
// job manager's service. The service control manager opens, and knows no service; no named pipe
// exists (CreateFileA of a "\\.\pipe\" name fails with ERROR_FILE_NOT_FOUND); events exist but
// nothing waits on them, since no pipe operation can be under way.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

namespace {

// Distinct from the layer's other handles; only their being non-null matters.
ULONG_PTR nextEvent = 0x00E00004;
const ULONG_PTR kServiceManager = 0x00E80004;

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR) {
    ULONG_PTR handle = nextEvent;
    nextEvent += 4;
    return (HANDLE)handle;
}

BOOL WINAPI SetEvent(HANDLE event) { return event ? TRUE : Fail(ERROR_INVALID_HANDLE); }
BOOL WINAPI ResetEvent(HANDLE event) { return event ? TRUE : Fail(ERROR_INVALID_HANDLE); }

// No pipe handle can exist here, so every pipe call fails as it does for a handle that is none.
BOOL WINAPI ReadFile(HANDLE, LPVOID, DWORD, LPDWORD read, LPOVERLAPPED) {
    if (read) *read = 0;
    return Fail(ERROR_INVALID_HANDLE);
}
BOOL WINAPI GetOverlappedResult(HANDLE, LPOVERLAPPED, LPDWORD transferred, BOOL) {
    if (transferred) *transferred = 0;
    return Fail(ERROR_INVALID_HANDLE);
}
BOOL WINAPI CancelIo(HANDLE) { return Fail(ERROR_INVALID_HANDLE); }
BOOL WINAPI PeekNamedPipe(HANDLE, LPVOID, DWORD, LPDWORD, LPDWORD, LPDWORD) { return Fail(ERROR_INVALID_HANDLE); }
BOOL WINAPI SetNamedPipeHandleState(HANDLE, LPDWORD, LPDWORD, LPDWORD) { return Fail(ERROR_INVALID_HANDLE); }
BOOL WINAPI WaitNamedPipeA(LPCSTR, DWORD) { return Fail(ERROR_FILE_NOT_FOUND); }

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR machine, LPCSTR, DWORD) {
    if (machine && machine[0]) return (SC_HANDLE)(Fail(ERROR_ACCESS_DENIED), nullptr);
    return (SC_HANDLE)kServiceManager;
}
SC_HANDLE WINAPI OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD) {
    SetLastError(manager == (SC_HANDLE)kServiceManager && name ? ERROR_SERVICE_DOES_NOT_EXIST : ERROR_INVALID_HANDLE);
    return nullptr;
}
BOOL WINAPI StartServiceA(SC_HANDLE, DWORD, LPCSTR*) { return Fail(ERROR_INVALID_HANDLE); }
BOOL WINAPI CloseServiceHandle(SC_HANDLE handle) {
    return handle == (SC_HANDLE)kServiceManager ? TRUE : Fail(ERROR_INVALID_HANDLE);
}
