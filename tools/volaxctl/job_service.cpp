#include "job_service.h"

#include "core/job_pipe.h"
#include "core/registry_layout.h"
#include "jobmanager/win32/pipe_client.h"
#include "jobmanager/win32/service_calls.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

#include <stdio.h>
#include <string.h>

#include <vector>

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
        if (!quiet) ReportError(Say(IDS_CTL_SERVICE_NEEDS_NT, {runhaven::MissingServiceCall()}));
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    h->manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    if (!h->manager) {
        if (!quiet) ReportSystemFailure(Say(IDS_CTL_NO_SERVICE_MANAGER), GetLastError());
        return false;
    }
    h->service = calls->OpenServiceA(h->manager, JOB_SERVICE_NAME, access);
    if (!h->service && !quiet && GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST)
        ReportSystemFailure(Say(IDS_CTL_CANNOT_OPEN_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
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
        ReportError(Say(IDS_CTL_ACCOUNT_NOT_TEXT, {kAccountValue}));
        return false;
    }
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    *account = value;
    if (account->empty()) return true;
    bool managed = account->back() == '$';
    if (managed || lstrcmpiA(value, "NT AUTHORITY\\LocalService") == 0 || lstrcmpiA(value, "NT AUTHORITY\\NetworkService") == 0)
        return true;
    ReportError(Say(IDS_CTL_ACCOUNT_NEEDS_PASSWORD, {kAccountValue, *account}));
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
        ReportError(Say(IDS_CTL_SERVICE_NEEDS_NT, {runhaven::MissingServiceCall()}));
        return false;
    }
    ServiceHANDLES h;
    h.manager = calls->OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!h.manager) {
        ReportSystemFailure(Say(IDS_CTL_NO_SERVICE_MANAGER), GetLastError());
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
            ReportSystemFailure(Say(IDS_CTL_CANNOT_RECONFIGURE_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
            return false;
        }
    }
    if (!h.service) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_CREATE_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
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
        SayLine(IDS_CTL_NO_RECOVERY, {std::to_string(GetLastError())});
    SayLine(created ? IDS_CTL_SERVICE_CREATED : IDS_CTL_SERVICE_UPDATED,
            {JOB_SERVICE_NAME, JOB_SERVICE_DISPLAY_NAME, command,
             startName ? std::string(startName) : created ? std::string("LocalSystem") : Say(IDS_CTL_ACCOUNT_IT_HAD)});
    return true;
}

bool JobServiceInstalled() {
    ServiceHANDLES h;
    return Open(&h, SERVICE_QUERY_STATUS, true);
}

bool StopJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_STOP | SERVICE_QUERY_STATUS, false)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) ReportError(Say(IDS_CTL_SERVICE_NOT_INSTALLED, {JOB_SERVICE_NAME}));
        return false;
    }
    SERVICE_STATUS status = {};
    if (!ServiceCalls()->ControlService(h.service, SERVICE_CONTROL_STOP, &status) &&
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_STOP_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
        return false;
    }
    if (!AwaitState(h.service, SERVICE_STOPPED)) {
        ReportError(Say(IDS_CTL_SERVICE_DID_NOT_STOP, {JOB_SERVICE_NAME}));
        return false;
    }
    SayLine(IDS_CTL_SERVICE_STOPPED, {JOB_SERVICE_NAME});
    return true;
}

bool StartJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_START | SERVICE_QUERY_STATUS, false)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            ReportError(Say(IDS_CTL_SERVICE_NOT_INSTALLED_HOW, {JOB_SERVICE_NAME}));
        return false;
    }
    if (!ServiceCalls()->StartServiceA(h.service, 0, NULL) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_START_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
        return false;
    }
    if (!AwaitState(h.service, SERVICE_RUNNING)) {
        ReportError(Say(IDS_CTL_SERVICE_DID_NOT_START, {JOB_SERVICE_NAME}));
        return false;
    }
    SayLine(IDS_CTL_SERVICE_STARTED, {JOB_SERVICE_NAME});
    return true;
}

bool RemoveJobService() {
    ServiceHANDLES h;
    if (!Open(&h, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE, true)) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST || GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return true;
        ReportSystemFailure(Say(IDS_CTL_CANNOT_OPEN_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
        return false;
    }
    SERVICE_STATUS status = {};
    if (ServiceCalls()->ControlService(h.service, SERVICE_CONTROL_STOP, &status) && !AwaitState(h.service, SERVICE_STOPPED)) {
        ReportError(Say(IDS_CTL_SERVICE_DID_NOT_STOP, {JOB_SERVICE_NAME}));
        return false;
    }
    if (!ServiceCalls()->DeleteService(h.service) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_DELETE_SERVICE, {JOB_SERVICE_NAME}), GetLastError());
        return false;
    }
    SayLine(IDS_CTL_SERVICE_REMOVED, {JOB_SERVICE_NAME});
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

std::string JobServiceStateWord(const std::string& state) {
    static const char* const kStates[] = {"running", "stopped", "starting", "stopping", "changing state", "unknown"};
    const size_t count = sizeof kStates / sizeof kStates[0];
    std::vector<std::string> words = Headings(IDS_CTL_SERVICE_STATES, count);
    for (size_t i = 0; i < count; ++i)
        if (state == kStates[i]) return words[i].empty() ? state : words[i];
    return state;
}

bool SendPipeControl(const std::string& command, unsigned long* answer, std::string* reason) {
    *answer = 0;
    if (!ServiceCalls()) {
        *reason = Say(IDS_CTL_PIPE_NEEDS_NT);
        return false;
    }
    DWORD code = 0;
    bool reachable = false;
    bool answered = runhaven::PipeControl(command, &code, reason, &reachable);
    *answer = code;
    if (!answered) *reason = Say(reachable ? IDS_CTL_MANAGER_NO_ANSWER : IDS_CTL_SERVICE_NOT_RUNNING_START);
    return answered;
}
