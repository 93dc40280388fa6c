// WritePort: hands the spooler's buffer to the job manager as one packet, after connecting and
// sending the job header on the job's first write. A write is all or nothing, and a message
// that the job manager leaves unanswered fails it as a refused packet does.
#include "transport/port_entries.h"
#include "transport/port_job.h"

// Starts the job on its first write: connect, BeginJob, the pauses the job manager asks for,
// the header. ERROR_SUCCESS when the header was acknowledged and the job may stream. Every
// other way leaves the job failed, with the code of why: the job manager could not be reached
// (ConnectManager's code), refused the job, or left a message unanswered (ERROR_PRINT_CANCELLED;
// the job is then aborted as well).
static DWORD StartJob(PortJobDATA* job) {
    job->jobFailed = TRUE;  // until the header is through
    if (!job->managerWindow) {
        DWORD error = ConnectManager(job);
        if (error != ERROR_SUCCESS) return error;
    }
    job->firstWrite = FALSE;
    DWORD answer = 0;
    if (!SendPortCommand(job, CMD_BEGIN_JOB, &answer)) {
        AbortManagerJob(job);
        return ERROR_PRINT_CANCELLED;
    }
    if ((LONG)answer == -1) return ERROR_PRINT_CANCELLED;  // the job manager refused the job

    job->header.magic = JOB_HEADER_MAGIC;
    for (int i = 0; i < 3; ++i) job->header.reserved[i] = 0;
    for (int i = 0; i < (int)sizeof job->header.zero; ++i) job->header.zero[i] = 0;

    for (int i = 0; i < MAX_WAIT_QUERIES; ++i) {
        if (!SendPortCommand(job, CMD_QUERY_WAIT, &answer)) {
            AbortManagerJob(job);
            return ERROR_PRINT_CANCELLED;
        }
        if ((LONG)answer <= 0) break;
        Sleep(answer);
    }

    job->bytesSent = 0;
    job->jobFailed = FALSE;
    DWORD written = 0;
    if (!SendPacket(job, PACKET_HEADER, sizeof job->header, &job->header, &written)) {
        job->jobFailed = TRUE;
        return ERROR_PRINT_CANCELLED;
    }
    return ERROR_SUCCESS;
}

DWORD WritePortJob(HANDLE port, const BYTE* data, DWORD size, LPDWORD written) {
    DWORD ignored;
    if (!written) written = &ignored;
    *written = 0;

    PortJobDATA* job = LockPortJob(port);
    if (!job) return ERROR_INVALID_HANDLE;
    // No bytes to send: refused before anything reaches the job manager, and the job goes on.
    DWORD error = ERROR_SUCCESS;
    if (!data && size) error = ERROR_INVALID_PARAMETER;
    else if (job->jobFailed) error = ERROR_PRINT_CANCELLED;  // an earlier write failed the job
    else if (job->firstWrite) error = StartJob(job);

    if (error == ERROR_SUCCESS) {
        DWORD received = 0;
        if (!SendPortCommand(job, CMD_QUERY_RECEIVED, &received) || received != job->bytesSent) {
            AbortManagerJob(job);
            error = ERROR_PRINT_CANCELLED;
        } else if (SendPacket(job, PACKET_DATA, size, (LPVOID)data, written)) {
            job->bytesSent += *written;
        } else {
            error = ERROR_PRINT_CANCELLED;
        }
    }

    UnlockPortJob(port);
    if (error != ERROR_SUCCESS) *written = 0;
    return error;
}
