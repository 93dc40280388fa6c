#include "jobmanager/win32/pipe_server.h"

#include "core/job_pipe.h"
#include "jobmanager/core/pipe_session.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/service_calls.h"

#include <string.h>

namespace runhaven {

namespace {

// A connection that sends nothing for this long is ended (its job dropped): the monitor bounds
// each of its own waits far below it, so only a client that is gone is this quiet.
const DWORD kIdleLimit = 600000;
// How long the answer may take to go into the pipe.
const DWORD kAnswerLimit = 10000;
// The pipe's buffers: a whole data message fits.
const DWORD kPipeBuffer = PIPE_MESSAGE_MAX;
// Serving threads made at the start; one more is made whenever the last idle one takes a
// connection, up to the most (a spooler may hold a job's connection open for as long as the
// program prints), beyond which a client waits for an instance within its own time-out.
const int kServingThreads = 4;
const size_t kMostServingThreads = 64;
// What an interactive user may do with the pipe: read and write messages (to ask, and be told),
// but not make an instance of it (FILE_GENERIC_READ | FILE_GENERIC_WRITE without
// FILE_CREATE_PIPE_INSTANCE).
const DWORD kUserAccess = 0x0012019B;

}  // namespace

PipeServer::PipeServer(jobmanager::JobManager& manager) : manager_(manager) {
    InitializeCriticalSection(&lock_);
    InitializeCriticalSection(&threadsLock_);
}

PipeServer::~PipeServer() {
    Stop();
    const ServiceCALLS* calls = ServiceCalls();
    if (calls) {
        for (PSID sid : {admins_, system_, interactive_})
            if (sid) calls->FreeSid(sid);
    }
    DeleteCriticalSection(&threadsLock_);
    DeleteCriticalSection(&lock_);
}

bool PipeServer::Start() {
    const ServiceCALLS* calls = ServiceCalls();
    if (!calls) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!calls->AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system_) ||
        !calls->AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &admins_) ||
        !calls->AllocateAndInitializeSid(&nt, 1, SECURITY_INTERACTIVE_RID, 0, 0, 0, 0, 0, 0, 0, &interactive_))
        return false;
    DWORD aclSize = sizeof(ACL);
    for (PSID sid : {system_, admins_, interactive_})
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + calls->GetLengthSid(sid);
    acl_.assign(aclSize, 0);
    PACL acl = (PACL)acl_.data();
    if (!calls->InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !calls->AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system_) ||
        !calls->AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, admins_) ||
        !calls->AddAccessAllowedAce(acl, ACL_REVISION, kUserAccess, interactive_) ||
        !calls->InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !calls->SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
        return false;
    security_.nLength = sizeof security_;
    security_.lpSecurityDescriptor = &descriptor_;
    security_.bInheritHandle = FALSE;

    stop_ = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!stop_) return false;
    firstInstance_ = MakeInstance(true);
    if (firstInstance_ == INVALID_HANDLE_VALUE) return false;
    for (int i = 0; i < kServingThreads; ++i) {
        if (!AddServingThread()) {
            DWORD error = GetLastError();
            Stop();
            SetLastError(error);
            return false;
        }
    }
    return true;
}

HANDLE PipeServer::MakeInstance(bool first) {
    // The first instance is made with FILE_FLAG_FIRST_PIPE_INSTANCE's effect checked by hand:
    // a pipe of that name that already exists belongs to somebody else, who must not get our
    // jobs' bytes.
    DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? 0x00080000 /* FILE_FLAG_FIRST_PIPE_INSTANCE */ : 0);
    return ServiceCalls()->CreateNamedPipeA(JOB_PIPE_NAME, openMode, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                            PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, &security_);
}

bool PipeServer::AddServingThread() {
    EnterCriticalSection(&threadsLock_);
    bool added = false;
    if (threads_.size() < kMostServingThreads && !stopping_) {
        DWORD id;
        HANDLE thread = CreateThread(NULL, 0, ListenThread, this, 0, &id);
        if (thread) {
            threads_.push_back(thread);
            InterlockedIncrement(&idle_);
            added = true;
        } else {
            ManagerLog("the job pipe cannot start another serving thread (error " + std::to_string(GetLastError()) + ")");
        }
    }
    LeaveCriticalSection(&threadsLock_);
    return added;
}

DWORD WINAPI PipeServer::ListenThread(LPVOID self) {
    ((PipeServer*)self)->Listen();
    return 0;
}

// One of the serving threads: each waits with an instance of its own for a connection and
// serves it to its end, then makes the next instance. A fixed set of threads, each with its
// buffer, so that a job costs no thread start and no megabyte's allocation.
void PipeServer::Listen() {
    const ServiceCALLS* calls = ServiceCalls();
    HANDLE connected = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::vector<BYTE> buffer(PIPE_MESSAGE_MAX);
    while (connected && calls->WaitForMultipleObjects(1, &stop_, FALSE, 0) != WAIT_OBJECT_0) {
        HANDLE pipe = (HANDLE)InterlockedExchangePointer(&firstInstance_, INVALID_HANDLE_VALUE);
        if (pipe == INVALID_HANDLE_VALUE) pipe = MakeInstance(false);
        if (pipe == INVALID_HANDLE_VALUE) {
            ManagerLog("the job pipe cannot make a new instance (error " + std::to_string(GetLastError()) + ")");
            if (calls->WaitForMultipleObjects(1, &stop_, FALSE, 1000) == WAIT_OBJECT_0) break;
            continue;
        }
        OVERLAPPED overlapped = {};
        overlapped.hEvent = connected;
        calls->ResetEvent(connected);
        BOOL now = calls->ConnectNamedPipe(pipe, &overlapped);
        DWORD error = now ? ERROR_PIPE_CONNECTED : GetLastError();
        if (error == ERROR_IO_PENDING) {
            HANDLE waits[2] = {connected, stop_};
            if (calls->WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                calls->CancelIo(pipe);
                CloseHandle(pipe);
                break;
            }
            DWORD ignored;
            error = calls->GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) ? ERROR_PIPE_CONNECTED : GetLastError();
        }
        if (error == ERROR_PIPE_CONNECTED) {
            if (InterlockedDecrement(&idle_) == 0) AddServingThread();
            Serve(pipe, buffer);
            InterlockedIncrement(&idle_);
        } else {
            ManagerLog("the job pipe could not take a connection (error " + std::to_string(error) + ")");
            calls->DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
        }
    }
    if (connected) CloseHandle(connected);
}

bool PipeServer::Await(HANDLE pipe, OVERLAPPED* overlapped, DWORD limit, DWORD* transferred) {
    const ServiceCALLS* calls = ServiceCalls();
    HANDLE waits[2] = {overlapped->hEvent, stop_};
    DWORD waited = ServiceCalls()->WaitForMultipleObjects(2, waits, FALSE, limit);
    if (waited != WAIT_OBJECT_0) {
        calls->CancelIo(pipe);
        calls->GetOverlappedResult(pipe, overlapped, transferred, TRUE);  // the cancelled operation ends
        SetLastError(waited == WAIT_TIMEOUT ? ERROR_TIMEOUT : ERROR_CANCELLED);
        return false;
    }
    return calls->GetOverlappedResult(pipe, overlapped, transferred, FALSE) != FALSE;
}

bool PipeServer::WriteAnswer(HANDLE pipe, const void* answer, DWORD size) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!overlapped.hEvent) return false;
    DWORD written = 0;
    bool done = WriteFile(pipe, answer, size, &written, &overlapped) ||
                (GetLastError() == ERROR_IO_PENDING && Await(pipe, &overlapped, kAnswerLimit, &written));
    CloseHandle(overlapped.hEvent);
    return done && written == size;
}

bool PipeServer::ClientMayControl(HANDLE pipe) {
    const ServiceCALLS* calls = ServiceCalls();
    if (!calls->ImpersonateNamedPipeClient(pipe)) return false;
    HANDLE token = NULL;
    BOOL admin = FALSE, system = FALSE;
    if (calls->OpenThreadToken(calls->GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        if (!calls->CheckTokenMembership(token, admins_, &admin)) admin = FALSE;
        if (!calls->CheckTokenMembership(token, system_, &system)) system = FALSE;
        CloseHandle(token);
    }
    calls->RevertToSelf();
    return admin || system;
}

void PipeServer::Serve(HANDLE pipe, std::vector<BYTE>& buffer) {
    const ServiceCALLS* calls = ServiceCalls();
    HANDLE readable = CreateEventA(NULL, TRUE, FALSE, NULL);
    // Refused until a control command shows who the client is.
    jobmanager::PipeSession* session = new jobmanager::PipeSession(manager_, jobmanager::ControlRight::kRefused);
    session->SetStateReader(stateReader_);
    // After the session's last answer the connection is drained until the client closes it:
    // a handle closed or disconnected here would throw that answer away before the client read
    // it, and a client still writing a job that failed learns of it from the answer (which it
    // looks for before each write) rather than from a write refused without a reason.
    bool connected = readable != NULL;
    while (connected) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = readable;
        ServiceCalls()->ResetEvent(readable);
        DWORD read = 0;
        bool whole = ReadFile(pipe, buffer.data(), (DWORD)buffer.size(), &read, &overlapped) != FALSE;
        DWORD error = whole ? ERROR_SUCCESS : GetLastError();
        if (error == ERROR_IO_PENDING) {
            whole = Await(pipe, &overlapped, session->Done() ? kAnswerLimit : kIdleLimit, &read);
            error = whole ? ERROR_SUCCESS : GetLastError();
        }
        if (!whole && error != ERROR_MORE_DATA) break;  // the client went, or was silent too long
        if (session->Done()) continue;
        PipeANSWER answer;
        DWORD kind = 0;
        if (whole && read >= sizeof kind) memcpy(&kind, buffer.data(), sizeof kind);
        if (kind == PIPE_CONTROL)
            session->SetControlRight(ClientMayControl(pipe) ? jobmanager::ControlRight::kAllowed
                                                            : jobmanager::ControlRight::kRefused);
        // A state query as a connection's first message reads no channel of the job manager:
        // it waits for no job's message. (One in the middle of a job fails that job, which
        // the lock guards.)
        bool query = whole && kind == PIPE_STATE_QUERY && session->Idle();
        if (!query) EnterCriticalSection(&lock_);
        bool reply = true;
        if (whole) reply = session->Take(buffer.data(), read, &answer);
        else session->TakeOversized(&answer);
        if (!query) LeaveCriticalSection(&lock_);
        if (reply && !WriteAnswer(pipe, &answer, sizeof answer)) break;
        bool written = true;
        for (const std::string& m : session->TakeReplies())
            if (written) written = WriteAnswer(pipe, m.data(), (DWORD)m.size());
        if (!written) break;
    }
    if (readable) CloseHandle(readable);
    EnterCriticalSection(&lock_);
    session->Lost();
    delete session;
    LeaveCriticalSection(&lock_);
    calls->DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
}

void PipeServer::Stop() {
    if (stop_) SetEvent(stop_);
    // No thread is added once the stop began; those there are end as they see it.
    EnterCriticalSection(&threadsLock_);
    stopping_ = true;
    std::vector<HANDLE> threads;
    threads.swap(threads_);
    LeaveCriticalSection(&threadsLock_);
    for (HANDLE t : threads) {
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    if (firstInstance_ != INVALID_HANDLE_VALUE) CloseHandle(firstInstance_);
    firstInstance_ = INVALID_HANDLE_VALUE;
    if (stop_) CloseHandle(stop_);
    stop_ = NULL;
}

}  // namespace runhaven
