// The port handle entries: OpenPort, StartDocPort, ReadPort, EndDocPort and ClosePort, and the
// reset of a record between jobs.
#include "transport/port_entries.h"
#include "transport/job_route.h"
#include "transport/port_job.h"

TransportSTATE transportState;
const JobRouteOPS* jobRoute;

// Byte-exact comparison: the port name cache and the ".TPL" rule respect letter case.
static BOOL SameText(LPCSTR a, LPCSTR b) {
    for (;; ++a, ++b) {
        if (*a != *b) return FALSE;
        if (!*a) return TRUE;
    }
}

void ResetPortJob(PortJobDATA* job) {
    if (jobRoute) jobRoute->release(job);
    if (job->managerWindow) SendPortCommand(job, CMD_CLOSE_CHANNEL, NULL);
    ReleaseSpoolerJob(job);
    ReleaseGatheredData(job);
    job->header.printerName[0] = 0;
    job->header.documentName[0] = 0;
    job->managerWindow = NULL;
}

void ForgetPortName() {
    LockModuleState();
    transportState.lastPortName[0] = 0;
    ++transportState.generation;
    UnlockModuleState();
}

// TRUE when `name` is the port whose key OpenPort found last. Otherwise the cache is emptied
// (until this name's key is found) and its generation goes to *generation, for CachePortName.
static BOOL IsCachedPortName(LPCSTR name, DWORD* generation) {
    LockModuleState();
    BOOL same = SameText(name, transportState.lastPortName);
    if (!same) transportState.lastPortName[0] = 0;
    *generation = transportState.generation;
    UnlockModuleState();
    return same;
}

// Caches `name`, whose key was found, unless the cache was emptied since the look-up began
// (the key may be gone by now: DeletePort forgets the name after it deleted the key).
static void CachePortName(LPCSTR name, DWORD generation) {
    LockModuleState();
    if (generation == transportState.generation)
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

DWORD OpenPortJob(LPCSTR name, PHANDLE handle) {
    if (!name || !handle) return ERROR_INVALID_PARAMETER;
    // The name becomes a registry path and the header's port name: one key below the ports key
    // (no backslash), and no longer than any port name.
    char path[PORT_KEY_PATH_SIZE];
    if (!BuildOpenPortKeyPath(name, path)) return ERROR_INVALID_NAME;

    DWORD generation = 0;
    if (!IsCachedPortName(name, &generation)) {
        HKEY key;
        LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
        if (opened != ERROR_SUCCESS) {
            // A port without a key is not a port of this monitor: the spooler's own code for
            // that, which callers can put in words. Any other failure keeps the registry's code.
            return opened == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PORT : (DWORD)opened;
        }
        RegCloseKey(key);
        CachePortName(name, generation);
    }

    HANDLE opened = NULL;
    PortJobDATA* job = AllocPortJob(&opened);
    if (!job) return ERROR_NOT_ENOUGH_MEMORY;
    lstrcpynA(job->header.portName, name, sizeof job->header.portName);
    *handle = opened;
    return ERROR_SUCCESS;
}

DWORD StartPortJob(HANDLE port, LPCSTR printerName, LPCSTR documentName, HANDLE spoolerPrinter, DWORD jobId) {
    PortJobDATA* job = FindPortJob(port);
    if (!job) {
        if (spoolerPrinter) ClosePrinter(spoolerPrinter);
        return ERROR_INVALID_HANDLE;
    }
    ResetPortJob(job);
    HoldSpoolerJob(job, spoolerPrinter, jobId);

    // Names longer than their fields are cut, never overrun.
    lstrcpynA(job->header.printerName, printerName ? printerName : "", sizeof job->header.printerName);
    lstrcpynA(job->header.documentName, documentName ? documentName : "Noname", sizeof job->header.documentName);

    job->managerWindow = NULL;
    job->jobFailed = FALSE;
    job->firstWrite = TRUE;
    job->inJob = TRUE;
    return ERROR_SUCCESS;
}

DWORD ReadPortJob(HANDLE port, LPDWORD read) {
    if (read) *read = 0;
    if (!FindPortJob(port)) return ERROR_INVALID_HANDLE;
    Sleep(10);
    return ERROR_SUCCESS;
}

DWORD EndPortJob(HANDLE port) {
    PortJobDATA* job = FindPortJob(port);
    if (!job) return ERROR_INVALID_HANDLE;
    // A job the user deleted (or restarted) while it printed is aborted at the job manager and
    // never delivered; the spooler ends it as the user asked, so that is no failure. EndJob's
    // answer means nothing, but an EndJob that went unanswered (the job manager went away after
    // the last write, or stopped answering) cannot pass as printed: the job is aborted and fails.
    DWORD error = ERROR_SUCCESS;
    if (jobRoute && !job->jobFailed && job->routeJob) {
        if (SpoolerJobWithdrawn(job)) {
            jobRoute->release(job);  // dropped at the job manager
        } else {
            error = jobRoute->end(job);
            if (error == ERROR_SUCCESS) MarkSpoolerJobSent(job);
        }
    } else if (!job->jobFailed && job->managerWindow) {
        if (SpoolerJobWithdrawn(job)) {
            AbortManagerJob(job);
        } else if (SendGatheredData(job) != ERROR_SUCCESS) {
            error = ERROR_PRINT_CANCELLED;  // the job was aborted: its last bytes did not go
        } else if (!SendPortCommand(job, CMD_END_JOB, NULL)) {
            error = ERROR_PRINT_CANCELLED;
            AbortManagerJob(job);
        } else {
            MarkSpoolerJobSent(job);
        }
    }
    ResetPortJob(job);
    job->inJob = FALSE;
    return error;
}

DWORD ClosePortJob(HANDLE port) {
    return FreePortJob(port) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
