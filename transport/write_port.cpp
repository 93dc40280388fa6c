// WritePort: hands the spooler's buffer to the job manager as one packet (or gathered into
// larger ones, where the face asks for it), after connecting and sending the job header on the
// job's first write. A write is all or nothing, and a message
// that the job manager leaves unanswered fails it as a refused packet does.
#include "transport/port_entries.h"
#include "transport/job_route.h"
#include "transport/port_job.h"

#include "core/face_rules.h"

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

// One data packet of `count` bytes, after the check that the job manager holds exactly the
// bytes sent so far. ERROR_PRINT_CANCELLED (the job aborted) when either fails.
static DWORD SendData(PortJobDATA* job, const BYTE* bytes, DWORD count) {
    DWORD received = 0, written = 0;
    if (!SendPortCommand(job, CMD_QUERY_RECEIVED, &received) || received != job->bytesSent) {
        AbortManagerJob(job);
        return ERROR_PRINT_CANCELLED;
    }
    if (!SendPacket(job, PACKET_DATA, count, (LPVOID)bytes, &written)) return ERROR_PRINT_CANCELLED;
    job->bytesSent += written;
    return ERROR_SUCCESS;
}

DWORD SendGatheredData(PortJobDATA* job) {
    if (!job->gatheredBytes) return ERROR_SUCCESS;
    DWORD count = job->gatheredBytes;
    job->gatheredBytes = 0;
    return SendData(job, job->gathered, count);
}

void ReleaseGatheredData(PortJobDATA* job) {
    if (job->gathered) HeapFree(GetProcessHeap(), 0, job->gathered);
    job->gathered = NULL;
    job->gatheredSize = 0;
    job->gatheredBytes = 0;
}

// Makes room in a full gathering buffer: it grows to the whole packet, or, where memory is too
// short for that, the bytes in it go as a smaller packet of their own.
static DWORD MakeGatheringRoom(PortJobDATA* job, DWORD packetSize) {
    if (job->gatheredSize < packetSize) {
        LPBYTE larger = (LPBYTE)HeapReAlloc(GetProcessHeap(), 0, job->gathered, packetSize);
        if (larger) {
            job->gathered = larger;
            job->gatheredSize = packetSize;
            return ERROR_SUCCESS;
        }
    }
    return SendGatheredData(job);
}

// Adds the spooler's bytes to the packet being gathered, sending it each time it is full. A
// write that finds the packet empty and fills at least a packet goes out at once, whole, as
// one packet of its own (no copy). Without a buffer (memory short) each write is a packet.
static DWORD GatherData(PortJobDATA* job, const BYTE* data, DWORD size) {
    DWORD packetSize = faceRules.packetSize;
    if (!job->gathered) {
        DWORD first = packetSize < GATHER_FIRST_SIZE ? packetSize : GATHER_FIRST_SIZE;
        job->gathered = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, first);
        job->gatheredSize = job->gathered ? first : 0;
        job->gatheredBytes = 0;
    }
    if (!job->gathered) return SendData(job, data, size);
    while (size > 0) {
        if (job->gatheredBytes == 0 && size >= packetSize) return SendData(job, data, size);
        if (job->gatheredBytes == job->gatheredSize) {
            DWORD error = MakeGatheringRoom(job, packetSize);
            if (error != ERROR_SUCCESS) return error;
        }
        DWORD room = job->gatheredSize - job->gatheredBytes;
        DWORD take = size < room ? size : room;
        for (DWORD i = 0; i < take; ++i) job->gathered[job->gatheredBytes + i] = data[i];
        job->gatheredBytes += take;
        data += take;
        size -= take;
        if (job->gatheredBytes == packetSize) {
            DWORD error = SendGatheredData(job);
            if (error != ERROR_SUCCESS) return error;
        }
    }
    return ERROR_SUCCESS;
}

// A write on the face's own route: the job starts on its first write, and any failure fails
// the job for good (the spooler keeps a job whose write failed, and prints it again).
static DWORD RouteWrite(PortJobDATA* job, const BYTE* data, DWORD size) {
    DWORD error = ERROR_SUCCESS;
    if (job->firstWrite) {
        job->firstWrite = FALSE;
        error = jobRoute->start(job);
    }
    if (error == ERROR_SUCCESS) error = jobRoute->write(job, data, size);
    if (error != ERROR_SUCCESS) job->jobFailed = TRUE;
    return error;
}

DWORD WritePortJob(HANDLE port, const BYTE* data, DWORD size, LPDWORD written) {
    DWORD ignored;
    if (!written) written = &ignored;
    *written = 0;

    PortJobDATA* job = FindPortJob(port);
    if (!job) return ERROR_INVALID_HANDLE;
    // Bytes belong to a job: before StartDocPort or after EndDocPort the handle has none to
    // carry them, and gathering them would only drop them at the next job or at ClosePort.
    if (!job->inJob) return ERROR_INVALID_HANDLE;
    // No bytes to send: refused before anything reaches the job manager, and the job goes on.
    DWORD error = ERROR_SUCCESS;
    if (!data && size) error = ERROR_INVALID_PARAMETER;
    else if (job->jobFailed) error = ERROR_PRINT_CANCELLED;  // an earlier write failed the job
    else if (jobRoute) error = RouteWrite(job, data, size);
    else if (job->firstWrite) error = StartJob(job);

    // Each write one packet, or (where the face asks for it) gathered into larger ones: the
    // job manager then takes a packet per 64 KiB instead of per spooler write. Bytes gathered
    // and not yet sent are sent at EndDocPort, whose failure then fails the job.
    if (error == ERROR_SUCCESS && !jobRoute) error = faceRules.packetSize ? GatherData(job, data, size) : SendData(job, data, size);
    if (error == ERROR_SUCCESS) *written = size;

    return error;
}
