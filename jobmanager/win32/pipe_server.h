// The job manager's named pipe (core/job_pipe.h) on the NT family: serving threads (a few, and
// more while every one is busy), each connection on one of them, read message by message into a PipeSession that feeds the job manager core, one
// session at a time (the core is not thread-safe). The pipe lets SYSTEM and the Administrators
// do everything; interactive users may connect, but their control commands are refused
// ("administrators only"), and nobody but those two may make an instance of the pipe.
#pragma once

#include "jobmanager/core/job_manager.h"
#include "jobmanager/core/pipe_session.h"

#include <windows.h>

#include <string>
#include <vector>

namespace runhaven {

class PipeServer {
public:
    explicit PipeServer(jobmanager::JobManager& manager);
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // Makes the first instance of the pipe and starts listening. false (the code in
    // GetLastError) when the pipe cannot be made: the NT calls are missing, or another process
    // holds the name.
    bool Start();
    // Where the connections' state queries are answered from (before Start); without it they
    // are refused. Called on the serving threads, without the job manager's lock.
    void SetStateReader(jobmanager::StateReader reader) { stateReader_ = std::move(reader); }
    // Stops listening, ends every connection (their unfinished jobs are dropped) and waits for
    // the serving threads.
    void Stop();

private:
    static DWORD WINAPI ListenThread(LPVOID self);
    HANDLE MakeInstance(bool first);
    void Listen();
    void Serve(HANDLE pipe, std::vector<BYTE>& buffer);
    // Waits for an overlapped operation of `pipe` no longer than `limit` ms, or until Stop.
    // The operation is cancelled when it did not finish.
    bool Await(HANDLE pipe, OVERLAPPED* overlapped, DWORD limit, DWORD* transferred);
    bool WriteAnswer(HANDLE pipe, const void* answer, DWORD size);
    bool ClientMayControl(HANDLE pipe);

    jobmanager::JobManager& manager_;
    jobmanager::StateReader stateReader_;
    CRITICAL_SECTION lock_;       // the job manager core, one session at a time
    // Starts one more serving thread, unless there are the most or the server is stopping.
    bool AddServingThread();

    CRITICAL_SECTION threadsLock_;  // threads_, stopping_
    std::vector<HANDLE> threads_;  // the serving threads
    bool stopping_ = false;
    volatile LONG idle_ = 0;       // serving threads waiting for a connection
    HANDLE stop_ = NULL;
    HANDLE firstInstance_ = INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES security_;
    SECURITY_DESCRIPTOR descriptor_;
    std::vector<BYTE> acl_;
    PSID admins_ = NULL;
    PSID system_ = NULL;
    PSID interactive_ = NULL;
};

}  // namespace runhaven
