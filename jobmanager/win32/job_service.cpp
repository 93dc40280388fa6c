#include "jobmanager/win32/job_service.h"

#include "core/job_pipe.h"
#include "core/manager_control.h"
#include "core/registry_layout.h"
#include "jobmanager/core/job_manager.h"
#include "jobmanager/win32/delivery_worker.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/pipe_server.h"
#include "jobmanager/win32/service_calls.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/core/pipe_state.h"
#include "jobmanager/win32/spool_cleanup.h"
#include "jobmanager/win32/spool_records.h"
#include "jobmanager/win32/spool_writer.h"

#include <time.h>

#include <algorithm>
#include <string>

namespace runhaven {

namespace {

SERVICE_STATUS_HANDLE statusHandle = NULL;
SERVICE_STATUS status;
HANDLE stopEvent = NULL;

void Report(DWORD state, DWORD exitCode = NO_ERROR, DWORD waitHint = 0) {
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwServiceSpecificExitCode = 0;
    status.dwCheckPoint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : status.dwCheckPoint + 1;
    status.dwWaitHint = waitHint;
    if (statusHandle) ServiceCalls()->SetServiceStatus(statusHandle, &status);
}

void WINAPI Handler(DWORD control) {
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        Report(SERVICE_STOP_PENDING, NO_ERROR, 30000);
        if (stopEvent) SetEvent(stopEvent);
        return;
    }
    if (statusHandle) ServiceCalls()->SetServiceStatus(statusHandle, &status);
}

// Takes the one-instance mutex, waiting a while for a job manager that is still ending. The
// handle, or null (logged) when another job manager holds it.
HANDLE TakeMutex() {
    HANDLE single = CreateMutexA(NULL, TRUE, ManagerMutexName());
    if (!single) {
        ManagerLog("the service cannot make its one-instance mutex (error " + std::to_string(GetLastError()) + ")");
        return NULL;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return single;
    for (int i = 0; i < 200; ++i) {  // up to 20 s
        DWORD wait = WaitForSingleObject(single, 100);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return single;
    }
    ManagerLog("the service cannot start: another job manager runs and works the spool folder");
    CloseHandle(single);
    return NULL;
}

// The machine-wide folders a SpoolFolder of REG_EXPAND_SZ may name (%PUBLIC%, %ProgramData%,
// %ALLUSERSPROFILE%), where the service's environment lacks them (Wine's services have none of
// them): from the system's list of profiles, as every session has them.
void TakeMachineFolders() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return;
    const struct {
        const char* variable;
        const char* value;
    } folders[] = {{"PUBLIC", "Public"}, {"ProgramData", "ProgramData"}, {"ALLUSERSPROFILE", "ProgramData"}};
    for (const auto& f : folders) {
        char present[8];
        if (ServiceCalls()->GetEnvironmentVariableA(f.variable, present, sizeof present) != 0) continue;
        char stored[MAX_PATH] = "", expanded[MAX_PATH] = "";
        DWORD type = 0, size = sizeof stored - 1;
        if (RegQueryValueExA(key, f.value, NULL, &type, (BYTE*)stored, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            continue;
        stored[size < sizeof stored ? size : sizeof stored - 1] = 0;
        DWORD n = ExpandEnvironmentStringsA(stored, expanded, sizeof expanded);
        if (n > 0 && n <= sizeof expanded) ServiceCalls()->SetEnvironmentVariableA(f.variable, expanded);
    }
    RegCloseKey(key);
}

// What the pipe's state queries read: the members as the worker has them, and the records
// changed since the client last asked, from a log of the changes the worker saved; a client
// the log cannot bring up to date gets every record of the spool folder.
class StateKEEPER {
public:
    StateKEEPER(DeliveryWorker& worker, const std::string& folder)
        : worker_(worker), folder_(folder), log_(((DWORD)time(NULL) ^ GetTickCount()) | 1) {
        InitializeCriticalSection(&lock_);
        worker_.OnRecordSaved([this](const jobmanager::JobRecord& record) {
            EnterCriticalSection(&lock_);
            log_.Put(record, (unsigned long long)time(NULL));
            LeaveCriticalSection(&lock_);
        });
    }
    ~StateKEEPER() {
        worker_.OnRecordSaved(nullptr);
        DeleteCriticalSection(&lock_);
    }
    bool Read(DWORD instance, unsigned long long since, jobmanager::PoolSTATE* state, std::string*) {
        state->members = worker_.Members();
        EnterCriticalSection(&lock_);
        bool changes = log_.Since(instance, since, state);
        LeaveCriticalSection(&lock_);
        if (changes) return true;
        // Every record saved up to the sequence just taken is on disk already: what the folder
        // reads now is at least that new, and a later change comes again with the next query.
        state->whole = true;
        LoadRecordsNewestFirst(folder_, 500, [state](std::vector<RecordFILE>& records) {
            for (RecordFILE& f : records) {
                jobmanager::StateRECORD r;
                r.record = f.record;
                r.record.tried.clear();
                r.changed = f.written;
                state->records.push_back(r);
            }
            return true;
        });
        std::reverse(state->records.begin(), state->records.end());  // in the order of the job numbers
        return true;
    }

private:
    DeliveryWorker& worker_;
    std::string folder_;
    CRITICAL_SECTION lock_;  // log_, taken under the worker's lock and never the other way
    jobmanager::StateLog log_;
};

// The service's work between SERVICE_START_PENDING and SERVICE_STOPPED: the exit code.
DWORD Serve() {
    HANDLE single = TakeMutex();
    if (!single) return ERROR_SERVICE_ALREADY_RUNNING;
    TakeMachineFolders();
    Settings settings = LoadSettings(false);
    SetTrace(settings.trace);
    for (const std::string& problem : settings.problems) ManagerLog("settings: " + problem);
    DWORD code = NO_ERROR;
    // As the windowed job manager makes it: marked as made by runhaven, for the uninstaller.
    if (!MakeSpoolFolder(settings.spoolFolder)) {
        code = GetLastError();
        ManagerLog("the service ended: the spool folder " + settings.spoolFolder + " cannot be created (error " +
                   std::to_string(code) + ")");
        CloseHandle(single);
        return code ? code : ERROR_PATH_NOT_FOUND;
    }
    DeliveryWorker worker(settings);
    StateKEEPER keeper(worker, settings.spoolFolder);
    if (!worker.Start()) {
        code = GetLastError();
        ManagerLog("the service ended: the delivery thread cannot start (error " + std::to_string(code) + ")");
        CloseHandle(single);
        return code ? code : ERROR_CAN_NOT_COMPLETE;
    }
    jobmanager::JobManager manager;
    SpoolWriter writer(settings, &worker);
    writer.Attach(manager);
    manager.events.control = [&worker](const ControlCOMMAND& c) -> DWORD {
        DWORD answer = CONTROL_DONE;
        switch (c.verb) {
        case ControlVerb::kPause: answer = worker.Pause(c.name, true); break;
        case ControlVerb::kResume: answer = worker.Pause(c.name, false); break;
        case ControlVerb::kRetry: answer = worker.Retry((unsigned)c.number); break;
        case ControlVerb::kCancel: answer = worker.Cancel((unsigned)c.number); break;
        case ControlVerb::kStop:
            ManagerLog("stop asked for by a control command");
            SetEvent(stopEvent);
            break;
        }
        return CONTROL_ANSWER(answer);
    };
    PipeServer pipe(manager);
    pipe.SetStateReader([&keeper](DWORD instance, unsigned long long since, jobmanager::PoolSTATE* state, std::string* why) {
        return keeper.Read(instance, since, state, why);
    });
    if (!pipe.Start()) {
        code = GetLastError();
        ManagerLog("the service ended: the job pipe " JOB_PIPE_NAME " cannot be made (error " + std::to_string(code) + ")");
        worker.Stop();
        CloseHandle(single);
        return code ? code : ERROR_CAN_NOT_COMPLETE;
    }
    Report(SERVICE_RUNNING);
    Trace("the service started, spool folder " + settings.spoolFolder);
    WaitForSingleObject(stopEvent, INFINITE);
    // Unfinished jobs are dropped (their connections end, the monitor fails their writes and
    // the spooler keeps them); jobs not yet delivered stay queued in their records.
    pipe.Stop();
    worker.Stop();
    ManagerLog("the service stopped");
    CloseHandle(single);
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    statusHandle = ServiceCalls()->RegisterServiceCtrlHandlerA(JOB_SERVICE_NAME, Handler);
    if (!statusHandle) {
        ManagerLog("the service cannot take its controls (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    Report(SERVICE_START_PENDING, NO_ERROR, 30000);
    DWORD code = stopEvent ? Serve() : GetLastError();
    // A service that could not run reports why; with a code other than 0 the service control
    // manager takes its recovery actions (restart).
    Report(SERVICE_STOPPED, code);
}

}  // namespace

const char* ManagerMutexName() {
    return (GetVersion() & 0x80000000UL) ? MANAGER_MUTEX_NAME : "Global\\" MANAGER_MUTEX_NAME;
}

bool JobServiceRunning() {
    const ServiceCALLS* calls = ServiceCalls();
    if (!calls) return false;
    SC_HANDLE manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? calls->OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_QUERY_STATUS) : NULL;
    SERVICE_STATUS state = {};
    bool running = service && calls->QueryServiceStatus(service, &state) &&
                   (state.dwCurrentState == SERVICE_RUNNING || state.dwCurrentState == SERVICE_START_PENDING);
    if (service) calls->CloseServiceHandle(service);
    if (manager) calls->CloseServiceHandle(manager);
    return running;
}

bool JobServiceInstalled() {
    const ServiceCALLS* calls = ServiceCalls();
    if (!calls) return false;
    SC_HANDLE manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? calls->OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_QUERY_STATUS) : NULL;
    bool installed = service != NULL;
    if (service) calls->CloseServiceHandle(service);
    if (manager) calls->CloseServiceHandle(manager);
    return installed;
}

int RunJobService() {
    const ServiceCALLS* calls = ServiceCalls();
    if (!calls) {
        ManagerLog(std::string("cannot run as a service: the system lacks ") + MissingServiceCall());
        return 1;
    }
    char name[] = JOB_SERVICE_NAME;
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {NULL, NULL}};
    if (!calls->StartServiceCtrlDispatcherA(table)) {
        ManagerLog("cannot run as a service: not started by the service control manager (error " +
                   std::to_string(GetLastError()) + ")");
        return 1;
    }
    return 0;
}

}  // namespace runhaven
