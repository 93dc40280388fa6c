// The port handle entries: OpenPort, StartDocPort, ReadPort, EndDocPort, ClosePort and
// SetPortTimeOuts, and the reset of a record between jobs.
#include "transport/port_entries.h"
#include "transport/port_job.h"

TransportSTATE transportState;

// Byte-exact comparison: the port name cache and the ".TPL" rule respect letter case.
static BOOL SameText(LPCSTR a, LPCSTR b) {
    for (;; ++a, ++b) {
        if (*a != *b) return FALSE;
        if (!*a) return TRUE;
    }
}

void ResetPortJob(PortJobDATA* job) {
    if (job->managerWindow) SendPortCommand(job, CMD_CLOSE_CHANNEL, NULL);
    job->header.printerName[0] = 0;
    job->header.documentName[0] = 0;
    job->managerWindow = NULL;
}

void ForgetPortName() {
    LockModuleState();
    transportState.lastPortName[0] = 0;
    UnlockModuleState();
}

// TRUE when `name` is the port whose key OpenPort found last.
static BOOL IsCachedPortName(LPCSTR name) {
    LockModuleState();
    BOOL same = SameText(name, transportState.lastPortName);
    UnlockModuleState();
    return same;
}

static void CachePortName(LPCSTR name) {
    LockModuleState();
    lstrcpynA(transportState.lastPortName, name, sizeof transportState.lastPortName);
    UnlockModuleState();
}

// The key of port `name` (a port key name) in `path` (PORT_KEY_PATH_SIZE bytes). A name ending
// in ".TPL" is looked up as the same name ending in ":".
static BOOL BuildOpenPortKeyPath(LPCSTR name, LPSTR path) {
    if (!BuildPortKeyPath(path, name)) return FALSE;
    int length = lstrlenA(path);
    if (lstrlenA(name) >= 4 && SameText(path + length - 4, ".TPL")) {
        path[length - 4] = ':';
        path[length - 3] = 0;
    }
    return TRUE;
}

BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle) {
    if (!pName || !pHandle) return FALSE;
    // The name becomes a registry path and the header's port name: one key below the ports key
    // (no backslash), and no longer than any port name.
    char path[PORT_KEY_PATH_SIZE];
    if (!BuildOpenPortKeyPath(pName, path)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    if (!IsCachedPortName(pName)) {
        ForgetPortName();
        HKEY key;
        LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
        if (opened != ERROR_SUCCESS) {
            // A port without a key is not a port of this monitor: the spooler's own code for
            // that, which callers can put in words. Any other failure keeps the registry's code;
            // the caller's code says nothing about this port.
            SetLastError(opened == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PORT : (DWORD)opened);
            return FALSE;
        }
        RegCloseKey(key);
        CachePortName(pName);
    }

    HGLOBAL block = AllocPortJob();
    PortJobDATA* job = block ? LockPortJob(block) : NULL;
    if (!job) {
        if (block) GlobalFree(block);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    ResetPortJob(job);
    lstrcpynA(job->header.portName, pName, sizeof job->header.portName);
    UnlockPortJob(block);
    *pHandle = block;
    return TRUE;
}

BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD, DWORD Level, LPBYTE pDocInfo) {
    PortJobDATA* job = LockPortJob(hPort);
    if (!job) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ResetPortJob(job);

    // Names longer than their fields are cut, never overrun.
    lstrcpynA(job->header.printerName, pPrinterName ? pPrinterName : "", sizeof job->header.printerName);
    LPCSTR document = NULL;
    if ((Level == 1 || Level == 2) && pDocInfo) document = ((DOC_INFO_1*)pDocInfo)->pDocName;
    lstrcpynA(job->header.documentName, document ? document : "Noname", sizeof job->header.documentName);

    job->managerWindow = NULL;
    job->jobFailed = FALSE;
    job->firstWrite = TRUE;
    UnlockPortJob(hPort);
    return TRUE;
}

BOOL WINAPI MonitorReadPort(HANDLE hPort, LPBYTE, DWORD, LPDWORD pcbRead) {
    if (pcbRead) *pcbRead = 0;
    if (!LockPortJob(hPort)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Sleep(10);
    UnlockPortJob(hPort);
    return TRUE;
}

BOOL WINAPI MonitorEndDocPort(HANDLE hPort) {
    PortJobDATA* job = LockPortJob(hPort);
    if (!job) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // EndJob's answer means nothing, but an EndJob that went unanswered (the job manager went
    // away after the last write, or stopped answering) cannot pass as printed: the job is
    // aborted and fails.
    BOOL lost = FALSE;
    if (!job->jobFailed && job->managerWindow && !SendPortCommand(job, CMD_END_JOB, NULL)) {
        lost = TRUE;
        AbortManagerJob(job);
    }
    ResetPortJob(job);
    UnlockPortJob(hPort);
    if (lost) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    return TRUE;
}

// Frees the record; a channel still held by an unfinished job is not closed. A handle that
// leads to no record of ours is left alone.
BOOL WINAPI MonitorClosePort(HANDLE hPort) {
    if (hPort) FreePortJob(hPort);
    return TRUE;
}

BOOL WINAPI MonitorSetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) {
    return TRUE;
}
