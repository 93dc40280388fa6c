// install and uninstall: the monitor's registry entries and, on Windows, the spooler's list of
// monitors.
#include "commands.h"
#include "job_service.h"
#include "kept_ports.h"
#include "core/registry_layout.h"
#include "core/registry_tree.h"
#include "manager_check.h"
#include "manager_commands.h"
#include "nt_spooler.h"
#include "report.h"
#include "system_width.h"
#include "text_ids.h"
#include "texts.h"
#include "uninstall_guard.h"

#include <stdio.h>

#include <string>

namespace {

// The NT face's monitor DLL, as install --nt registers it.
const char kNtMonitorDll[] = "volaxnt.dll";

// The monitor builds its job manager command line, "ExePath" and " -h", in 320 bytes.
const size_t kMaxJobManagerPath = 320 - 1 - 3;

bool SetString(HKEY key, const char* name, const std::string& value) {
    LONG result = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    if (result == ERROR_SUCCESS) return true;
    ReportSystemFailure(Say(IDS_CTL_CANNOT_WRITE_VALUE, {name}), (DWORD)result);
    return false;
}

// Copies the monitor DLL into the system directory, where the spooler loads monitors from,
// and registers it there with AddMonitorA.
bool RegisterWithSpooler(const CommandARGS& args, const std::string& monitorName) {
    std::string dll = MonitorDllPath(args.dll);
    size_t slash = dll.find_last_of("\\/");
    std::string file = slash == std::string::npos ? dll : dll.substr(slash + 1);
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    if (n == 0 || n >= sizeof system) {
        ReportSystemFailure(Say(IDS_CTL_NO_SYSTEM_DIRECTORY), GetLastError());
        return false;
    }
    std::string target = std::string(system) + "\\" + file;
    if (lstrcmpiA(target.c_str(), dll.c_str()) != 0) {
        if (!CopyFileA(dll.c_str(), target.c_str(), FALSE)) {
            ReportSystemFailure(Say(IDS_CTL_CANNOT_COPY, {dll, target}), GetLastError());
            return false;
        }
        SayLine(IDS_CTL_COPIED, {dll, target});
    }
    MONITOR_INFO_2A info;
    info.pName = const_cast<LPSTR>(monitorName.c_str());
    info.pEnvironment = NULL;  // the spooler's own
    info.pDLLName = const_cast<LPSTR>(file.c_str());
    SetLastError(0);
    if (AddMonitorA(NULL, 2, (LPBYTE)&info)) {
        SayLine(IDS_CTL_MONITOR_REGISTERED, {monitorName, file});
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
        SayLine(IDS_CTL_MONITOR_KNOWN, {monitorName});
        return true;
    }
    ReportSystemFailure("AddMonitor", error);
    return false;
}

// The job manager's program as a full path, checked: it exists, it answers as a job manager,
// and the monitor can start it.
bool JobManagerPath(const CommandARGS& args, std::string* path) {
    std::string given = args.Value("--job-manager");
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(given.c_str(), sizeof full, full, NULL);
    std::string jobManager = (n > 0 && n < sizeof full) ? full : given;
    DWORD attributes = GetFileAttributesA(jobManager.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportError(Say(IDS_CTL_JOB_MANAGER_NOT_FOUND, {jobManager}));
        return false;
    }
    std::string problem = JobManagerProblem(jobManager);
    if (!problem.empty()) {
        ReportError(Say(IDS_CTL_NOTHING_INSTALLED, {problem}));
        return false;
    }
    if (jobManager.size() > kMaxJobManagerPath) {
        ReportError(Say(IDS_CTL_JOB_MANAGER_PATH_LONG, {std::to_string(jobManager.size()), std::to_string(kMaxJobManagerPath)}));
        return false;
    }
    *path = jobManager;
    return true;
}

// The monitor's key with "ExePath" and an empty "Ports".
bool WriteMonitorKey(const std::string& root, const std::string& jobManager) {
    HKEY key, ports;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, root.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  NULL, &key, NULL);
    if (result != ERROR_SUCCESS) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_CREATE_KEY, {root}), (DWORD)result);
        return false;
    }
    bool ok = SetString(key, MONITOR_VALUE_EXE_PATH, jobManager);
    result = RegCreateKeyExA(key, PORTS_SUBKEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &ports, NULL);
    if (result == ERROR_SUCCESS) {
        RegCloseKey(ports);
    } else {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_CREATE_KEY, {root + "\\" PORTS_SUBKEY}), (DWORD)result);
        ok = false;
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace

// Ends the running job manager: WM_CLOSE to its window, then a wait for its process, which
// stops a delivery under way and leaves the job queued. false when it would not end.
bool EndJobManager() {
    HWND window = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    if (!window) return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : NULL;
    PostMessageA(window, WM_CLOSE, 0, 0);
    bool ended = process ? WaitForSingleObject(process, 30000) == WAIT_OBJECT_0 : true;
    if (process) CloseHandle(process);
    for (int i = 0; i < 100 && FindWindowA(MANAGER_WINDOW_CLASS, NULL); ++i) Sleep(50);
    ended = ended && !FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    if (ended) SayLine(IDS_CTL_ENDED_MANAGER);
    else ReportError(Say(IDS_CTL_MANAGER_DID_NOT_END));
    return ended;
}

int InstallNtCommand(const CommandARGS& args);
int UninstallNtCommand(const CommandARGS& args);

// What --nt changes: the spooler keeps the NT face's key by the monitor's name.
static int RefuseRootWithNt(const CommandARGS& args) {
    if (!args.Has("--nt") || !args.rootGiven || args.root == kDefaultRoot) return kExitDone;
    return UsageError(args.command, Say(IDS_CTL_ROOT_WITH_NT, {args.command}));
}

int InstallCommand(const CommandARGS& args) {
    if (args.Value("--job-manager").empty())
        return UsageError("install", Say(IDS_CTL_INSTALL_NEEDS_MANAGER));
    if (int bad = RefuseRootWithNt(args)) return bad;
    if (args.Has("--nt")) return NtSpooler() ? InstallNtCommand(args) : kExitFailed;
    std::string jobManager;
    if (!JobManagerPath(args, &jobManager)) return kExitFailed;

    const std::string& root = args.root;
    std::string monitorName = LastPathPart(root);
    bool wine = RunningUnderWine();  // Wine's spooler hosts no monitors of this kind: it is not told
    if (!wine && !RegisterWithSpooler(args, monitorName)) return kExitFailed;
    if (!WriteMonitorKey(root, jobManager) || !RestoreKeptPorts(root)) return kExitFailed;

    SayLine(IDS_CTL_MONITOR_INSTALLED, {monitorName, root});
    printf("  ExePath = %s\n", jobManager.c_str());
    SayLine(IDS_CTL_PORTS_SUBKEYS);
    if (wine) SayLine(IDS_CTL_WINE_NO_MONITOR);
    return kExitDone;
}

// Whether the key `root` is the NT face's, as AddMonitor of install --nt recorded it.
static bool NtFaceInstalled(const std::string& root) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char driver[MAX_PATH] = "";
    DWORD type = 0, size = sizeof driver - 1;
    LONG r = RegQueryValueExA(key, MONITOR_VALUE_DRIVER, NULL, &type, (BYTE*)driver, &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    driver[size] = 0;
    return lstrcmpiA(LastPathPart(driver).c_str(), kNtMonitorDll) == 0;
}

// How long an uninstall waits for deliveries under way to finish, in ms.
static const DWORD kDeliveryWait = 5000;

// Refuses an uninstall while printers use the ports or jobs are being delivered, unless --force;
// `spoolFolder` gets the job manager's spool folder for the closing words, `waiting` the number
// of the ports' jobs that stay queued there.
static bool MayUninstall(const CommandARGS& args, std::string* spoolFolder, size_t* waiting) {
    PortUseDATA uses;
    if (!FindPortUses(args.root, &uses)) return false;
    // A delivery under way may be a moment's attempt (a retry against a printer that is down):
    // it gets a few seconds to finish before it counts against the uninstall.
    bool force = args.Has("--force");
    for (DWORD waited = 0; !force && uses.printers.empty() && !uses.printing.empty() && waited < kDeliveryWait;
         waited += 250) {
        Sleep(250);
        if (!FindPortUses(args.root, &uses)) return false;
    }
    if (!ClearPortUses(uses, force)) return false;
    *spoolFolder = uses.spoolFolder;
    *waiting = uses.queued.size() + uses.printing.size();
    return true;
}

// The jobs left queued need their ports at the next install: their configuration is kept.
static bool KeepPortsForJobs(const std::string& root, size_t waiting) {
    if (!waiting) return true;
    std::vector<std::string> kept;
    if (!KeepPortsForLater(root, &kept)) return false;
    std::string names;
    for (const std::string& port : kept) names += (names.empty() ? "" : ", ") + port;
    if (!kept.empty())
        SayLine(IDS_CTL_KEPT_PORTS_FOR_JOBS, {names, std::to_string(waiting), MANAGER_KEPT_PORTS_KEY});
    return true;
}

int UninstallCommand(const CommandARGS& args) {
    if (int bad = RefuseRootWithNt(args)) return bad;
    // After install --nt the key is the NT face's: its DLLs go as well.
    if (args.Has("--nt") || (!args.rootGiven && NtFaceInstalled(args.root)))
        return NtSpooler() ? UninstallNtCommand(args) : kExitFailed;
    const std::string& root = args.root;
    std::string monitorName = LastPathPart(root);
    HKEY key;
    bool present = RegOpenKeyExA(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (present) {
        // Only a key that looks like a monitor's is removed with all below it.
        HKEY ports;
        bool hasPorts = RegOpenKeyExA(key, PORTS_SUBKEY, 0, KEY_READ, &ports) == ERROR_SUCCESS;
        if (hasPorts) RegCloseKey(ports);
        bool hasExePath = RegQueryValueExA(key, MONITOR_VALUE_EXE_PATH, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (!hasPorts && !hasExePath) {
            ReportError(Say(IDS_CTL_NOT_A_MONITOR_KEY, {root}));
            return kExitFailed;
        }
    }

    std::string spoolFolder;
    size_t waiting = 0;
    if (present && !MayUninstall(args, &spoolFolder, &waiting)) return kExitFailed;
    if (!EndJobManager()) return kExitFailed;
    if (!KeepPortsForJobs(root, waiting)) return kExitFailed;
    if (!RunningUnderWine()) {
        SetLastError(0);
        if (DeleteMonitorA(NULL, NULL, const_cast<LPSTR>(monitorName.c_str()))) {
            SayLine(IDS_CTL_MONITOR_TAKEN_OFF, {monitorName});
        } else {
            DWORD error = GetLastError();
            if (error != ERROR_UNKNOWN_PRINT_MONITOR) {
                ReportSystemFailure("DeleteMonitor", error);
                return kExitFailed;
            }
        }
    }
    if (!present) {
        SayLine(IDS_CTL_NOTHING_TO_REMOVE, {root});
        return kExitDone;
    }
    LONG result = DeleteKeyTree(HKEY_LOCAL_MACHINE, root.c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {  // the spooler may have removed it
        ReportSystemFailure(Say(IDS_CTL_CANNOT_REMOVE_KEY, {root}), (DWORD)result);
        return kExitFailed;
    }
    SayLine(IDS_CTL_REMOVED_KEY, {root});
    SayWhatUninstallKeeps(spoolFolder);
    return kExitDone;
}

// ---- The NT face: volaxnt.dll with its UI module volaxui.dll ----
// The NT spooler (and Wine's) loads a monitor from the system directory by the name that
// AddMonitor records as the key's "Driver", and finds its UI module there too.

namespace {

const char kNtUiModule[] = "volaxui.dll";

std::string SystemDirectory() {
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    if (n == 0 || n >= sizeof system) {
        ReportSystemFailure(Say(IDS_CTL_NO_SYSTEM_DIRECTORY), GetLastError());
        return "";
    }
    return system;
}

bool CopyToSystem(const std::string& from, const std::string& system) {
    std::string target = system + "\\" + LastPathPart(from);
    if (lstrcmpiA(target.c_str(), from.c_str()) == 0) return true;
    if (!CopyFileA(from.c_str(), target.c_str(), FALSE)) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_COPY, {from, target}), GetLastError());
        return false;
    }
    SayLine(IDS_CTL_COPIED, {from, target});
    return true;
}

// On 64-bit Windows only the 64-bit volaxctl reaches the system folder that the spooler loads
// monitors from: a 32-bit program's writes to it land in the 32-bit programs' folder instead.
bool RefusedAs32BitOn64Bit(const char* command) {
    if (!RunningAs32BitOn64Bit()) return false;
    ReportError(Say(IDS_CTL_RUN_64_BIT, {command}));
    return true;
}

// On 64-bit Windows, the 32-bit pair of the NT face (in the folder "x86" beside the 64-bit one)
// into the 32-bit programs' system folder, where their spooler loads monitors under Wine. The
// spooler of 64-bit Windows itself needs only the 64-bit pair, so a missing 32-bit pair is said
// but is no failure.
bool CopyWow64Pair(const std::string& monitor) {
    std::string wow64 = Wow64SystemDirectory();
    if (wow64.empty()) return true;
    size_t slash = monitor.rfind('\\');
    std::string folder = (slash == std::string::npos ? std::string() : monitor.substr(0, slash + 1)) + "x86\\";
    std::string monitor32 = folder + LastPathPart(monitor), ui32 = folder + kNtUiModule;
    DWORD a = GetFileAttributesA(monitor32.c_str()), b = GetFileAttributesA(ui32.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || b == INVALID_FILE_ATTRIBUTES) {
        SayLine(IDS_CTL_NO_32_BIT_PAIR, {LastPathPart(monitor), kNtUiModule, folder});
        return true;
    }
    return CopyToSystem(monitor32, wow64) && CopyToSystem(ui32, wow64);
}

}  // namespace

int InstallNtCommand(const CommandARGS& args) {
    if (RefusedAs32BitOn64Bit("install --nt")) return kExitFailed;
    std::string jobManager;
    if (!JobManagerPath(args, &jobManager)) return kExitFailed;
    std::string monitor = args.dll.empty() ? MonitorDllPath(ProgramDirectory() + kNtMonitorDll) : MonitorDllPath(args.dll);
    size_t slash = monitor.rfind('\\');
    std::string ui = (slash == std::string::npos ? std::string() : monitor.substr(0, slash + 1)) + kNtUiModule;
    std::string system = SystemDirectory();
    if (system.empty() || !CopyToSystem(monitor, system) || !CopyToSystem(ui, system) || !CopyWow64Pair(monitor))
        return kExitFailed;

    const std::string& root = args.root;
    std::string monitorName = LastPathPart(root);
    if (!WriteMonitorKey(root, jobManager) || !RestoreKeptPorts(root)) return kExitFailed;

    std::wstring name(monitorName.begin(), monitorName.end());
    std::string file = LastPathPart(monitor);
    std::wstring dll(file.begin(), file.end());
    MONITOR_INFO_2W info;
    info.pName = &name[0];
    info.pEnvironment = NULL;  // the spooler's own
    info.pDLLName = &dll[0];
    SetLastError(0);
    if (NtSpooler()->AddMonitorW(NULL, 2, (LPBYTE)&info)) {
        SayLine(IDS_CTL_MONITOR_REGISTERED, {monitorName, file});
    } else if (GetLastError() == ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
        SayLine(IDS_CTL_MONITOR_KNOWN, {monitorName});
    } else {
        ReportSystemFailure("AddMonitor", GetLastError());
        return kExitFailed;
    }
    // The NT face reaches the job manager as this service, over its pipe.
    if (!InstallJobService(jobManager)) return kExitFailed;
    SayLine(IDS_CTL_MONITOR_INSTALLED_NT, {monitorName, root});
    printf("  ExePath = %s\n", jobManager.c_str());
    SayLine(IDS_CTL_PORTS_ADDED_WHERE);
    return kExitDone;
}

int UninstallNtCommand(const CommandARGS& args) {
    const std::string& root = args.root;
    std::string monitorName = LastPathPart(root);
    std::wstring name(monitorName.begin(), monitorName.end());
    std::string spoolFolder;
    size_t waiting = 0;
    if (RefusedAs32BitOn64Bit("uninstall --nt")) return kExitFailed;
    if (!MayUninstall(args, &spoolFolder, &waiting)) return kExitFailed;
    if (!RemoveJobService()) return kExitFailed;
    if (!EndJobManager()) return kExitFailed;
    if (!KeepPortsForJobs(root, waiting)) return kExitFailed;
    SetLastError(0);
    if (NtSpooler()->DeleteMonitorW(NULL, NULL, &name[0])) {
        SayLine(IDS_CTL_MONITOR_TAKEN_OFF, {monitorName});
    } else if (GetLastError() != ERROR_UNKNOWN_PRINT_MONITOR) {
        ReportSystemFailure("DeleteMonitor", GetLastError());
        return kExitFailed;
    }
    LONG result = DeleteKeyTree(HKEY_LOCAL_MACHINE, root.c_str());
    if (result == ERROR_SUCCESS) SayLine(IDS_CTL_REMOVED_KEY, {root});
    else if (result != ERROR_FILE_NOT_FOUND) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_REMOVE_KEY, {root}), (DWORD)result);
        return kExitFailed;
    }
    std::string system = SystemDirectory();
    if (system.empty()) return kExitFailed;
    // On 64-bit Windows the 32-bit programs' copies go too.
    for (const std::string& folder : {system, Wow64SystemDirectory()}) {
        if (folder.empty()) continue;
        for (const char* file : {kNtMonitorDll, kNtUiModule}) {
            std::string path = folder + "\\" + file;
            if (DeleteFileA(path.c_str())) SayLine(IDS_CTL_REMOVED_FILE, {path});
            else if (GetLastError() != ERROR_FILE_NOT_FOUND)
                SayLine(IDS_CTL_FILE_NOT_REMOVED, {path, ErrorCode(GetLastError())});
        }
    }
    SayWhatUninstallKeeps(spoolFolder);
    return kExitDone;
}
