// The NT face's way to the job manager: its service's named pipe (core/job_pipe.h), one
// connection per job. The header goes first and is answered (taken, or refused and why); the
// spooler's writes are gathered into messages of up to a megabyte and sent unanswered; the end
// carries the byte count and the SHA-256 digest and is answered once the job is in the spool
// folder. Every wait is bounded by ManagerTimeout, so a service that stops answering fails the
// job instead of holding the spooler's thread. A stopped service is started through the
// service control manager, never as a process of the spooler's.
#include "ntface/service_pipe.h"

#include "core/face_rules.h"
#include "core/job_pipe.h"
#include "core/monitor_key.h"
#include "jobmanager/core/sha256.h"
#include "transport/job_failure.h"
#include "transport/job_route.h"

#include <new>

namespace {

// The first gathering buffer's payload; it grows to a whole message only for a job that fills it.
const DWORD kFirstGather = 65536;
// How often a pipe that is not there yet (the service is starting) is looked for.
const DWORD kLookPause = 20;

struct PipeJOB {
    HANDLE pipe;
    HANDLE event;
    DWORD timeout;              // ms each wait may take
    unsigned long long size;    // job bytes sent
    jobmanager::Sha256 digest;  // of the bytes sent
    LPBYTE buffer;              // PIPE_DATA_PREFIX bytes of kind, then the payload being gathered
    DWORD capacity;             // payload bytes the buffer holds
    DWORD gathered;             // payload bytes in it
};

PipeJOB* JobOf(PortJobDATA* job) { return (PipeJOB*)job->routeJob; }

// Says why the job failed, where the administrator of a spooler service looks.
DWORD Report(PortJobDATA* job, DWORD code, LPCSTR why) {
    ReportJobFailure(job, code, why);
    SetLastError(code);
    return code;
}

DWORD Timeout() {
    DWORD timeout = 0;
    if (!ReadMonitorDword(MONITOR_VALUE_MANAGER_TIMEOUT, &timeout) || timeout == 0) timeout = MANAGER_MESSAGE_TIMEOUT;
    return timeout;
}

// One read or write of the pipe, waiting at most the job's time-out. ERROR_SUCCESS with the
// bytes moved in *done; ERROR_TIMEOUT (the operation cancelled) or the pipe's code otherwise.
DWORD PipeIo(PipeJOB* p, bool write, LPVOID data, DWORD size, DWORD* done) {
    OVERLAPPED overlapped;
    ZeroMemory(&overlapped, sizeof overlapped);
    overlapped.hEvent = p->event;
    ResetEvent(p->event);
    *done = 0;
    BOOL now = write ? WriteFile(p->pipe, data, size, done, &overlapped) : ReadFile(p->pipe, data, size, done, &overlapped);
    if (now) return ERROR_SUCCESS;
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return error;
    if (WaitForSingleObject(p->event, p->timeout) != WAIT_OBJECT_0) {
        CancelIo(p->pipe);
        GetOverlappedResult(p->pipe, &overlapped, done, TRUE);
        return ERROR_TIMEOUT;
    }
    return GetOverlappedResult(p->pipe, &overlapped, done, FALSE) ? ERROR_SUCCESS : GetLastError();
}

DWORD WriteMessage(PipeJOB* p, LPVOID data, DWORD size) {
    DWORD done = 0;
    DWORD error = PipeIo(p, true, data, size, &done);
    return error == ERROR_SUCCESS && done != size ? ERROR_WRITE_FAULT : error;
}

// Reads the job manager's answer. ERROR_SUCCESS with it in *answer, or why none came.
DWORD ReadAnswer(PipeJOB* p, PipeANSWER* answer) {
    DWORD done = 0;
    DWORD error = PipeIo(p, false, answer, sizeof *answer, &done);
    if (error == ERROR_SUCCESS && (done != sizeof *answer || answer->kind != PIPE_ANSWER)) error = ERROR_INVALID_DATA;
    if (error == ERROR_SUCCESS) answer->reason[sizeof answer->reason - 1] = 0;
    return error;
}

// Starts the job manager's service. ERROR_SUCCESS when it was started or already runs.
DWORD StartJobService() {
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    if (!manager) return GetLastError();
    SC_HANDLE service = OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_START);
    DWORD error = ERROR_SUCCESS;
    if (!service) error = GetLastError();
    else if (!StartServiceA(service, 0, NULL) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) error = GetLastError();
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return error;
}

// Connects to the pipe, starting the service when its pipe is missing, within the time-out.
DWORD Connect(PortJobDATA* job, PipeJOB* p) {
    DWORD began = GetTickCount();
    BOOL started = FALSE;
    for (;;) {
        p->pipe = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        if (p->pipe != INVALID_HANDLE_VALUE) break;
        DWORD error = GetLastError();
        DWORD spent = GetTickCount() - began;
        if (spent >= p->timeout)
            return Report(job, ERROR_TIMEOUT, "the job manager's service (" JOB_SERVICE_NAME ") did not take the job in time");
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeA(JOB_PIPE_NAME, p->timeout - spent < 1000 ? p->timeout - spent : 1000);
        } else if (error == ERROR_FILE_NOT_FOUND && !started) {
            DWORD start = StartJobService();
            if (start == ERROR_SERVICE_DOES_NOT_EXIST)
                return Report(job, start, "the job manager's service (" JOB_SERVICE_NAME ") is not installed");
            if (start != ERROR_SUCCESS)
                return Report(job, start, "the job manager's service (" JOB_SERVICE_NAME ") could not be started");
            started = TRUE;
        } else if (error == ERROR_FILE_NOT_FOUND) {
            Sleep(kLookPause);
        } else {
            return Report(job, error, "the job manager's pipe (" JOB_PIPE_NAME ") could not be opened");
        }
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(p->pipe, &mode, NULL, NULL))
        return Report(job, GetLastError(), "the job manager's pipe does not take messages");
    return ERROR_SUCCESS;
}

// A failure the job manager answered while the job's data were under way: its reason, when it
// sent one; the pipe's own code otherwise.
DWORD ReportLost(PortJobDATA* job, PipeJOB* p, DWORD error) {
    PipeANSWER answer;
    DWORD available = 0;
    if (PeekNamedPipe(p->pipe, NULL, 0, NULL, &available, NULL) && available >= sizeof answer &&
        ReadAnswer(p, &answer) == ERROR_SUCCESS && answer.code != ERROR_SUCCESS)
        return Report(job, answer.code, answer.reason);
    if (error == ERROR_TIMEOUT) return Report(job, error, "the job manager's service did not take the job's data in time");
    return Report(job, error, "the job manager's service ended the job's connection (it stopped, or failed)");
}

DWORD SendGathered(PortJobDATA* job, PipeJOB* p) {
    if (!p->gathered) return ERROR_SUCCESS;
    // A job the job manager gave up is answered at once; it is seen before more data go.
    DWORD available = 0;
    if (PeekNamedPipe(p->pipe, NULL, 0, NULL, &available, NULL) && available) return ReportLost(job, p, ERROR_CANCELLED);
    DWORD kind = PIPE_JOB_DATA;
    CopyMemory(p->buffer, &kind, sizeof kind);
    DWORD error = WriteMessage(p, p->buffer, PIPE_DATA_PREFIX + p->gathered);
    if (error != ERROR_SUCCESS) return ReportLost(job, p, error);
    p->gathered = 0;
    return ERROR_SUCCESS;
}

DWORD PipeStart(PortJobDATA* job) {
    PipeJOB* p = (PipeJOB*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PipeJOB));
    if (!p) return Report(job, ERROR_NOT_ENOUGH_MEMORY, "memory is short");
    new (&p->digest) jobmanager::Sha256();
    p->pipe = INVALID_HANDLE_VALUE;
    p->timeout = Timeout();
    job->routeJob = p;
    p->event = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!p->event) return Report(job, GetLastError(), "no event for the pipe's waits");
    DWORD error = Connect(job, p);
    if (error != ERROR_SUCCESS) return error;

    PipeJobBEGIN begin;
    ZeroMemory(&begin, sizeof begin);
    begin.kind = PIPE_JOB_BEGIN;
    begin.version = JOB_PIPE_VERSION;
    CopyMemory(&begin.header, &job->header, sizeof begin.header);
    begin.header.magic = JOB_HEADER_MAGIC;
    error = WriteMessage(p, &begin, sizeof begin);
    if (error != ERROR_SUCCESS) return Report(job, error, "the job manager's service did not take the job's header");
    PipeANSWER answer;
    error = ReadAnswer(p, &answer);
    if (error != ERROR_SUCCESS) return Report(job, error, "the job manager's service did not answer the job's header in time");
    if (answer.code != ERROR_SUCCESS) return Report(job, answer.code, answer.reason);
    return ERROR_SUCCESS;
}

DWORD PipeWrite(PortJobDATA* job, const BYTE* data, DWORD size) {
    PipeJOB* p = JobOf(job);
    if (!p || p->pipe == INVALID_HANDLE_VALUE) return ERROR_PRINT_CANCELLED;
    while (size > 0) {
        if (p->gathered == p->capacity) {
            // Full (or none yet): it grows to a whole message once, then goes when full.
            DWORD want = p->capacity == 0 ? kFirstGather : PIPE_DATA_MAX;
            LPBYTE larger = p->capacity < want
                                ? (LPBYTE)(p->buffer ? HeapReAlloc(GetProcessHeap(), 0, p->buffer, PIPE_DATA_PREFIX + want)
                                                     : HeapAlloc(GetProcessHeap(), 0, PIPE_DATA_PREFIX + want))
                                : NULL;
            if (larger) {
                p->buffer = larger;
                p->capacity = want;
            } else {
                if (!p->buffer) return Report(job, ERROR_NOT_ENOUGH_MEMORY, "memory is short");
                DWORD error = SendGathered(job, p);
                if (error != ERROR_SUCCESS) return error;
            }
        }
        DWORD room = p->capacity - p->gathered;
        DWORD take = size < room ? size : room;
        CopyMemory(p->buffer + PIPE_DATA_PREFIX + p->gathered, data, take);
        p->digest.Update(data, take);
        p->gathered += take;
        p->size += take;
        data += take;
        size -= take;
        if (p->gathered == PIPE_DATA_MAX) {
            DWORD error = SendGathered(job, p);
            if (error != ERROR_SUCCESS) return error;
        }
    }
    return ERROR_SUCCESS;
}

DWORD PipeEnd(PortJobDATA* job) {
    PipeJOB* p = JobOf(job);
    if (!p || p->pipe == INVALID_HANDLE_VALUE) return ERROR_PRINT_CANCELLED;
    DWORD error = SendGathered(job, p);
    if (error == ERROR_SUCCESS) {
        PipeJobEND end;
        ZeroMemory(&end, sizeof end);
        end.kind = PIPE_JOB_END;
        end.sizeLow = (DWORD)p->size;
        end.sizeHigh = (DWORD)(p->size >> 32);
        p->digest.Finish(end.sha256);
        error = WriteMessage(p, &end, sizeof end);
        if (error != ERROR_SUCCESS) error = ReportLost(job, p, error);
    }
    if (error == ERROR_SUCCESS) {
        PipeANSWER answer;
        error = ReadAnswer(p, &answer);
        if (error != ERROR_SUCCESS) error = Report(job, error, "the job manager's service did not confirm the job in time");
        else if (answer.code != ERROR_SUCCESS) error = Report(job, answer.code, answer.reason);
    }
    PipeRelease(job);
    return error;
}

}  // namespace

void PipeRelease(PortJobDATA* job) {
    PipeJOB* p = JobOf(job);
    if (!p) return;
    if (p->pipe != INVALID_HANDLE_VALUE) CloseHandle(p->pipe);  // a job not ended is dropped there
    if (p->event) CloseHandle(p->event);
    if (p->buffer) HeapFree(GetProcessHeap(), 0, p->buffer);
    HeapFree(GetProcessHeap(), 0, p);
    job->routeJob = NULL;
}

static const JobRouteOPS kServicePipe = {PipeStart, PipeWrite, PipeEnd, PipeRelease};

void UseServicePipe() { jobRoute = &kServicePipe; }
