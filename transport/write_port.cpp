// WritePort: hands the spooler's buffer to the job manager as one packet, after connecting and
// sending the job header on the job's first write. A write is all or nothing.
#include "monitor/monitor_table.h"
#include "transport/port_job.h"

// Starts the job on its first write: connect, BeginJob, the pauses the job manager asks for,
// the header. Returns 0 when the job may stream, or the last-error code to report (NO_ERROR
// for a failure that sets none).
static DWORD StartJob(PortJobDATA* job, BOOL* failed) {
    *failed = TRUE;
    if (!job->managerWindow && !ConnectManager(job)) {
        job->jobFailed = TRUE;
        return NO_ERROR;  // the message box was the report
    }
    job->firstWrite = FALSE;
    job->jobFailed = TRUE;  // a job refused below stays failed
    if ((LONG)SendPortCommand(job, CMD_BEGIN_JOB, 0) == -1) return NO_ERROR;

    job->header.magic = JOB_HEADER_MAGIC;
    for (int i = 0; i < 3; ++i) job->header.reserved[i] = 0;
    for (int i = 0; i < (int)sizeof job->header.zero; ++i) job->header.zero[i] = 0;

    for (int i = 0; i < MAX_WAIT_QUERIES; ++i) {
        LONG pause = (LONG)SendPortCommand(job, CMD_QUERY_WAIT, 0);
        if (pause <= 0) break;
        Sleep((DWORD)pause);
    }

    job->bytesSent = 0;
    job->jobFailed = FALSE;
    DWORD written = 0;
    if (!SendPacket(job, PACKET_HEADER, sizeof job->header, &job->header, &written)) {
        job->jobFailed = TRUE;
        return ERROR_PRINT_CANCELLED;
    }
    *failed = FALSE;
    return NO_ERROR;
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
    if (job->jobFailed) {
        UnlockPortJob(hPort);
        return FALSE;
    }

    // The last-error code is set after every send and the unlock, which can overwrite it.
    DWORD error = NO_ERROR;
    BOOL failed = FALSE;
    if (job->firstWrite) error = StartJob(job, &failed);

    if (!failed) {
        if (SendPortCommand(job, CMD_QUERY_RECEIVED, 0) != job->bytesSent) {
            job->jobFailed = TRUE;
            SendPortCommand(job, CMD_ABORT_JOB, 0);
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
        if (error != NO_ERROR) SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
