// WritePort: hands the spooler's buffer to the job manager as one packet, after connecting and
// sending the job header on the job's first write. A write is all or nothing, and a message
// that the job manager leaves unanswered fails it as a refused packet does.
#include "transport/port_entries.h"
#include "transport/port_job.h"

#include "core/face_rules.h"

// How the start of a job ended.
enum JobStartRESULT {
    JOB_STARTED,    // the header was acknowledged: the job may stream
    JOB_NOT_BEGUN,  // the job manager could not be reached (which was reported) or refused the
                    // job; in a spooler service the write fails with the reason's code, in the
                    // Windows 9x spooler without a code of its own (the message box said it)
    JOB_CANCELLED,  // the header was not acknowledged, or a message went unanswered:
                    // ERROR_PRINT_CANCELLED
};

// Starts the job on its first write: connect, BeginJob, the pauses the job manager asks for,
// the header. Every way but JOB_STARTED leaves the job failed; a message that went unanswered
// also aborts it.
static JobStartRESULT StartJob(PortJobDATA* job, LPDWORD unreachable) {
    job->jobFailed = TRUE;  // until the header is through
    if (!job->managerWindow) {
        ConnectRESULT connect = ConnectManager(job, unreachable);
        if (connect == MANAGER_UNREACHABLE) return JOB_NOT_BEGUN;
        if (connect == MANAGER_SILENT) return JOB_CANCELLED;
    }
    job->firstWrite = FALSE;
    DWORD answer = 0;
    if (!SendPortCommand(job, CMD_BEGIN_JOB, &answer)) {
        AbortManagerJob(job);
        return JOB_CANCELLED;
    }
    if ((LONG)answer == -1) return JOB_NOT_BEGUN;

    job->header.magic = JOB_HEADER_MAGIC;
    for (int i = 0; i < 3; ++i) job->header.reserved[i] = 0;
    for (int i = 0; i < (int)sizeof job->header.zero; ++i) job->header.zero[i] = 0;

    for (int i = 0; i < MAX_WAIT_QUERIES; ++i) {
        if (!SendPortCommand(job, CMD_QUERY_WAIT, &answer)) {
            AbortManagerJob(job);
            return JOB_CANCELLED;
        }
        if ((LONG)answer <= 0) break;
        Sleep(answer);
    }

    job->bytesSent = 0;
    job->jobFailed = FALSE;
    DWORD written = 0;
    if (!SendPacket(job, PACKET_HEADER, sizeof job->header, &job->header, &written)) {
        job->jobFailed = TRUE;
        return JOB_CANCELLED;
    }
    return JOB_STARTED;
}

BOOL WINAPI MonitorWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    DWORD ignored;
    if (!pcbWritten) pcbWritten = &ignored;
    *pcbWritten = 0;

    PortJobDATA* job = LockPortJob(hPort);
    if (!job) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // No bytes to send: refused before anything reaches the job manager, and the job goes on.
    if (!pBuffer && cbBuf) {
        UnlockPortJob(hPort);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (job->jobFailed) {
        UnlockPortJob(hPort);
        return FALSE;
    }

    // The last-error code is set after every send and the unlock, which can overwrite it. A
    // failure without a code of its own (the message box was the report) leaves the caller's,
    // not one that a look for the window or a launch left behind.
    DWORD error = GetLastError();
    BOOL failed = FALSE;
    if (job->firstWrite) {
        DWORD unreachable = ERROR_SUCCESS;
        JobStartRESULT start = StartJob(job, &unreachable);
        failed = start != JOB_STARTED;
        if (start == JOB_CANCELLED) error = ERROR_PRINT_CANCELLED;
        if (start == JOB_NOT_BEGUN && faceRules.serviceSpooler && unreachable != ERROR_SUCCESS) error = unreachable;
    }

    if (!failed) {
        DWORD received = 0;
        if (!SendPortCommand(job, CMD_QUERY_RECEIVED, &received) || received != job->bytesSent) {
            AbortManagerJob(job);
            failed = TRUE;
            error = ERROR_PRINT_CANCELLED;
        } else if (SendPacket(job, PACKET_DATA, cbBuf, pBuffer, pcbWritten)) {
            job->bytesSent += *pcbWritten;
        } else {
            failed = TRUE;
            error = ERROR_PRINT_CANCELLED;
        }
    }

    UnlockPortJob(hPort);
    if (failed) {
        *pcbWritten = 0;
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
