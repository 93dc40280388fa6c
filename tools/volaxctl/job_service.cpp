#include "job_service.h"

#include "core/job_pipe.h"
#include "core/registry_layout.h"
#include "jobmanager/win32/pipe_client.h"
#include "jobmanager/win32/service_calls.h"
#include "report.h"

#include <stdio.h>
#include <string.h>

namespace {

using runhaven::ServiceCalls;

// How long a start or a stop may take before it counts as failed.
const DWORD kStateWait = 30000;
const char kAccountValue[] = "ServiceAccount";

// The service control manager and the service, opened for `access`; both closed at the end.
struct ServiceHANDLES {
    SC_HANDLE manager = NULL;
    SC_HANDLE service = NULL;
    ~ServiceHANDLES() {
        if (service) ServiceCalls()->CloseServiceHandle(service);
        if (manager) ServiceCalls()->CloseServiceHandle(manager);
    }
};

// Opens the service; false with the code in GetLastError (ERROR_SERVICE_DOES_NOT_EXIST, ...).
bool Open(ServiceHANDLES* h, DWORD access, bool quiet) {
    const runhaven::ServiceCALLS* calls = ServiceCalls();
    if (!calls) {
        if (!quiet) ReportError(std::string("the job manager's service needs the NT family (missing: ") + runhaven::MissingServiceCall() + ")");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    h->manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    if (!h->manager) {
        if (!quiet) ReportSystemFailure("cannot open the service control manager", GetLastError());
        return false;
    }
    h->service = calls->OpenServiceA(h->manager, JOB_SERVICE_NAME, access);
    if (!h->service && !quiet && GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST)
        ReportSystemFailure("cannot open the service " JOB_SERVICE_NAME, GetLastError());
    return h->service != NULL;
}

// Waits until the service is in `state`; false when it is not within kStateWait.
bool AwaitState(SC_HANDLE service, DWORD state) {
    SERVICE_STATUS status = {};
    for (DWORD waited = 0; waited <= kStateWait; waited += 100) {
        if (!ServiceCalls()->QueryServiceStatus(service, &status)) return false;
        if (status.dwCurrentState == state) return true;
        Sleep(100);
    }
    return false;
}

// The account the service runs as, from the REG_SZ "ServiceAccount" of runhaven's settings, for
// printer shares that LocalSystem may not reach: "" (LocalSystem) when not set. Only accounts
// without a password are taken (the local and network service accounts, a managed service
// account ending in "$"): volaxctl keeps no password anywhere. false (said) for any other.
bool ServiceAccount(std::string* account) {
    account->clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, MANAGER_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    char value[257] = "";
    DWORD type = 0, size = sizeof value - 1;
    LONG read = RegQueryValueExA(key, kAccountValue, NULL, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    if (read == ERROR_FILE_NOT_FOUND) return true;
    if (read != ERROR_SUCCESS || type != REG_SZ) {
        ReportError(std::string("the setting \"") + kAccountValue + "\" is not a string of at most 256 characters");
        return false;
    }
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    *account = value;
    if (account->empty()) return true;
    bool managed = account->back() == '$';
    if (managed || lstrcmpiA(value, "NT AUTHORITY\\LocalService") == 0 || lstrcmpiA(value, "NT AUTHORITY\\NetworkService") == 0)
        return true;
    ReportError(std::string("the setting \"") + kAccountValue + "\" names " + *account +
                ", which needs a password; volaxctl keeps none: set that account in the service's properties "
                "(Log On) instead, or name NT AUTHORITY\\NetworkService or a managed service account");
    return false;
}

// Whether the process `pid` has ended: it is gone, or only a handle to it is left. false when
// that cannot be told (no process number, or no right to ask).
bool ProcessEnded(DWORD pid) {
    if (!pid) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

bool InstallJobService(const std::string& jobManager) {
    const runhaven::ServiceCALLS* calls = ServiceCalls();
    if (!calls) {
        ReportError(std::string("the job manager's service needs the NT family (missing: ") + runhaven::MissingServiceCall() + ")");
        return false;
    }
    ServiceHANDLES h;
    h.manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!h.manager) {
        ReportSystemFailure("cannot open the service control manager", GetLastError());
        return false;
    }
    std::string account;
    if (!ServiceAccount(&account)) return false;
    const char* startName = account.empty() ? NULL : account.c_str();
    // The path in quotes, so that a folder with spaces cannot be read as a shorter program.
    std::string command = "\"" + jobManager + "\" " JOB_SERVICE_SWITCH;
    h.service = calls->CreateServiceA(h.manager, JOB_SERVICE_NAME, JOB_SERVICE_DISPLAY_NAME, SERVICE_ALL_ACCESS,
                                      SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(),
                                      NULL, NULL, NULL, startName /* null: LocalSystem */, NULL);
    bool created = h.service != NULL;
    if (!created && GetLastError() == ERROR_SERVICE_EXISTS) {
        h.service = calls->OpenServiceA(h.manager, JOB_SERVICE_NAME, SERVICE_ALL_ACCESS);
        if (h.service &&
            !calls->ChangeServiceConfigA(h.service, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                         command.c_str(), NULL, NULL, NULL, startName /* null: kept */, NULL,
                                         JOB_SERVICE_DISPLAY_NAME)) {
            ReportSystemFailure("cannot reconfigure the service " JOB_SERVICE_NAME, GetLastError());
            return false;
        }
    }
    if (!h.service) {
        ReportSystemFailure("cannot create the service " JOB_SERVICE_NAME, GetLastError());
        return false;
    }
    // Restarted a few seconds after it fails, each time; the count of failures goes back to 0
    // after a day without one.
    SC_ACTION restart[3] = {{SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 30000}};
    SERVICE_FAILURE_ACTIONSA actions = {};
    actions.dwResetPeriod = 86400;
    actions.cActions = 3;
    actions.lpsaActions = restart;
    if (!calls->ChangeServiceConfig2A(h.service, SERVICE_CONFIG_FAILURE_ACTIONS, &actions))
        printf("the service's recovery (restart on failure) could not be set (error %lu)\n", GetLastError());
    printf("%s the service %s (\"%s\"): %s, started with the system, as %s\n", created ? "created" : "updated",
           JOB_SERVICE_NAME, JOB_SERVICE_DISPLAY_NAME, command.c_str(),
           startName ? startName : created ? "LocalSystem" : "the account it had");
    return true;
}

bool JobServiceInstalled() {
    ServiceHANDLES h;
    return Open(&h, SERVICE_QUERY_STATUS, true);
}

bool StopJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_STOP | SERVICE_QUERY_STATUS, false)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) ReportError("the service " JOB_SERVICE_NAME " is not installed");
        return false;
    }
    SERVICE_STATUS status = {};
    if (!ServiceCalls()->ControlService(h.service, SERVICE_CONTROL_STOP, &status) &&
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
        ReportSystemFailure("cannot stop the service " JOB_SERVICE_NAME, GetLastError());
        return false;
    }
    if (!AwaitState(h.service, SERVICE_STOPPED)) {
        ReportError("the service " JOB_SERVICE_NAME " did not stop within 30 s");
        return false;
    }
    printf("stopped the service %s; its undelivered jobs stay in its spool folder\n", JOB_SERVICE_NAME);
    return true;
}

bool StartJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_START | SERVICE_QUERY_STATUS, false)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            ReportError("the service " JOB_SERVICE_NAME " is not installed (volaxctl install --nt makes it)");
        return false;
    }
    if (!ServiceCalls()->StartServiceA(h.service, 0, NULL) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        ReportSystemFailure("cannot start the service " JOB_SERVICE_NAME, GetLastError());
        return false;
    }
    if (!AwaitState(h.service, SERVICE_RUNNING)) {
        ReportError("the service " JOB_SERVICE_NAME " did not come up within 30 s (runhaven.log says why)");
        return false;
    }
    printf("started the service %s\n", JOB_SERVICE_NAME);
    return true;
}

bool RemoveJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE, true)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST || GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return true;
        ReportSystemFailure("cannot open the service " JOB_SERVICE_NAME, GetLastError());
        return false;
    }
    SERVICE_STATUS status = {};
    if (ServiceCalls()->ControlService(h.service, SERVICE_CONTROL_STOP, &status) && !AwaitState(h.service, SERVICE_STOPPED)) {
        ReportError("the service " JOB_SERVICE_NAME " did not stop within 30 s");
        return false;
    }
    if (!ServiceCalls()->DeleteService(h.service) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
        ReportSystemFailure("cannot delete the service " JOB_SERVICE_NAME, GetLastError());
        return false;
    }
    printf("removed the service %s\n", JOB_SERVICE_NAME);
    return true;
}

std::string JobServiceState() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_QUERY_STATUS, true)) return "";
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    if (!ServiceCalls()->QueryServiceStatusEx(h.service, SC_STATUS_PROCESS_INFO, (LPBYTE)&status, sizeof status, &needed))
        return "unknown";
    if ((status.dwCurrentState == SERVICE_RUNNING || status.dwCurrentState == SERVICE_START_PENDING) &&
        ProcessEnded(status.dwProcessId))
        return "ended";
    switch (status.dwCurrentState) {
    case SERVICE_RUNNING: return "running";
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "starting";
    case SERVICE_STOP_PENDING: return "stopping";
    default: return "changing state";
    }
}

bool SendPipeControl(const std::string& command, unsigned long* answer, std::string* reason) {
    DWORD code = 0;
    bool reachable = false;
    bool answered = runhaven::PipeControl(command, &code, reason, &reachable);
    *answer = code;
    if (!answered && !reachable) *reason = "the job manager's service is not running (start it with 'volaxctl manager start')";
    return answered;
}
