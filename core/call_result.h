// The core's functions return the code of their failure, ERROR_SUCCESS when there is none; each
// entry a spooler calls returns a BOOL and leaves that code as the thread's last error. This
// turns the one into the other, as the last thing an entry does, so that no later call can
// overwrite the code.
#pragma once

#include "winapi.h"

inline BOOL ReportResult(DWORD error) {
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// The thread's last error after a failed call that may have left none: `fallback` then.
inline DWORD LastErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}
