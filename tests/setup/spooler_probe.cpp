// spooler_probe.exe: what the setup's test asks of the system's spooler and of the running job
// manager, as any program would, from inside the Wine prefix the setup installed into.
//
//   spooler_probe monitors              each monitor the spooler knows: "name<TAB>dll"
//   spooler_probe add-port PORT [DEST]... the monitor's XcvData "AddPort": PORT with that list
//   spooler_probe manager               "running PID" or "not running" (the job manager's
//                                       service, else runhaven's window)
//   spooler_probe service               the job manager's service as the service control
//                                       manager has it: "STATE PID" ("running 412", "stopped 0")
//                                       or "not installed"
//   spooler_probe window                "window PID" of runhaven's window, or "no window"
//   spooler_probe process PID           the process's width and program: "64 C:\...\x.exe"
//   spooler_probe mutex NAME            "held" when a mutex of that name exists, else "none"
//   spooler_probe kill PID              ends the process at once (TerminateProcess), as a crash
//   spooler_probe short PATH            the path's short form (GetShortPathNameA), one word
//   spooler_probe texts TITLE           each shown window whose caption starts with TITLE: a line
//                                       "window CAPTION", then one line per child with a text
//   spooler_probe click TITLE BUTTON    clicks the button BUTTON (its text without '&') in such a
//                                       window
//
// Exit code 0 when the request succeeded, 1 when it failed (with the reason on stderr).
#include <windows.h>
#include <winspool.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>
#include "core/job_pipe.h"
#include "core/registry_layout.h"

namespace {

std::wstring Wide(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    wide.resize(wide.size() - 1);  // without the NUL
    return wide;
}

int Monitors() {
    DWORD needed = 0, count = 0;
    EnumMonitorsA(NULL, 2, NULL, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + sizeof(MONITOR_INFO_2A));
    if (!EnumMonitorsA(NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &count)) {
        fprintf(stderr, "spooler_probe: EnumMonitors failed: error %lu\n", GetLastError());
        return 1;
    }
    const MONITOR_INFO_2A* monitors = (const MONITOR_INFO_2A*)buffer.data();
    for (DWORD i = 0; i < count; ++i)
        printf("%s\t%s\n", monitors[i].pName ? monitors[i].pName : "", monitors[i].pDLLName ? monitors[i].pDLLName : "");
    return 0;
}

// The request's data: the port name, each destination, each with its NUL, and a final NUL.
int AddPort(int argc, char** argv) {
    std::wstring data;
    for (int i = 0; i < argc; ++i) {
        data += Wide(argv[i]);
        data += L'\0';
    }
    data += L'\0';
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = NULL;
    std::wstring name = Wide(XCV_MONITOR_NAME);
    if (!OpenPrinterW(&name[0], &xcv, &defaults)) {
        fprintf(stderr, "spooler_probe: OpenPrinter(\"%s\") failed: error %lu\n", XCV_MONITOR_NAME, GetLastError());
        return 1;
    }
    DWORD needed = 0, status = 0xFFFFFFFF;
    BOOL called = XcvDataW(xcv, L"AddPort", (PBYTE)data.data(), (DWORD)(data.size() * sizeof(WCHAR)), NULL, 0, &needed,
                           &status);
    DWORD error = called ? status : GetLastError();
    ClosePrinter(xcv);
    if (error != ERROR_SUCCESS) {
        fprintf(stderr, "spooler_probe: XcvData AddPort %s failed: error %lu\n", argv[0], error);
        return 1;
    }
    printf("port %s added\n", argv[0]);
    return 0;
}

// The job manager's process: the service's, where it runs as the NT family's service, else the
// one that owns runhaven's window.
DWORD ServiceProcess() {
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_QUERY_STATUS) : NULL;
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0, pid = 0;
    if (service && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, (LPBYTE)&status, sizeof status, &needed) &&
        status.dwCurrentState == SERVICE_RUNNING)
        pid = status.dwProcessId;
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return pid;
}

int Manager() {
    HWND window = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    DWORD pid = ServiceProcess();
    if (pid) window = (HWND)1;
    else if (window) GetWindowThreadProcessId(window, &pid);
    if (window) printf("running %lu\n", pid);
    else printf("not running\n");
    return 0;
}

int Service() {
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_QUERY_STATUS) : NULL;
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    bool known = service && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, (LPBYTE)&status, sizeof status, &needed);
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    if (!service) {
        printf("not installed\n");
        return 0;
    }
    if (!known) {
        fprintf(stderr, "spooler_probe: QueryServiceStatusEx failed: error %lu\n", GetLastError());
        return 1;
    }
    const char* state = "changing";
    switch (status.dwCurrentState) {
    case SERVICE_RUNNING: state = "running"; break;
    case SERVICE_STOPPED: state = "stopped"; break;
    case SERVICE_START_PENDING: state = "starting"; break;
    case SERVICE_STOP_PENDING: state = "stopping"; break;
    }
    printf("%s %lu\n", state, status.dwProcessId);
    return 0;
}

int Window() {
    HWND window = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
    DWORD pid = 0;
    if (window) GetWindowThreadProcessId(window, &pid);
    if (window) printf("window %lu\n", pid);
    else printf("no window\n");
    return 0;
}

// Its width from IsWow64Process (a 32-bit program on 64-bit Windows runs under WOW64), its
// program from QueryFullProcessImageNameA; both looked up, so that the probe runs where either
// is missing.
int Process(DWORD pid) {
    typedef BOOL(WINAPI * ImageNameFN)(HANDLE, DWORD, LPSTR, PDWORD);
    typedef BOOL(WINAPI * Wow64FN)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ImageNameFN imageName = (ImageNameFN)(void*)GetProcAddress(kernel, "QueryFullProcessImageNameA");
    Wow64FN wow64 = (Wow64FN)(void*)GetProcAddress(kernel, "IsWow64Process");
    HANDLE process = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (!process || !imageName) {
        fprintf(stderr, "spooler_probe: cannot ask process %lu: error %lu\n", pid, GetLastError());
        if (process) CloseHandle(process);
        return 1;
    }
    char path[MAX_PATH] = "";
    DWORD size = sizeof path;
    BOOL under = FALSE, selfUnder = FALSE;
    bool ok = imageName(process, 0, path, &size) && (!wow64 || (wow64(process, &under) && wow64(GetCurrentProcess(), &selfUnder)));
    CloseHandle(process);
    if (!ok) {
        fprintf(stderr, "spooler_probe: cannot ask process %lu: error %lu\n", pid, GetLastError());
        return 1;
    }
    // A program not under WOW64 is of the system's width: 64 where the system is 64-bit.
    bool system64 = sizeof(void*) == 8 || selfUnder;
    printf("%d %s\n", under || !system64 ? 32 : 64, path);
    return 0;
}

int Mutex(const char* name) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
    printf("%s\n", mutex ? "held" : "none");
    if (mutex) CloseHandle(mutex);
    return 0;
}

int Kill(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process || !TerminateProcess(process, 1) || WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
        fprintf(stderr, "spooler_probe: cannot end process %lu: error %lu\n", pid, GetLastError());
        if (process) CloseHandle(process);
        return 1;
    }
    CloseHandle(process);
    printf("ended process %lu\n", pid);
    return 0;
}

struct TitleFIND {
    std::string title;
    std::vector<HWND> found;
};

BOOL CALLBACK TakeTitled(HWND w, LPARAM p) {
    TitleFIND* f = (TitleFIND*)p;
    char caption[256] = "";
    GetWindowTextA(w, caption, sizeof caption);
    if (IsWindowVisible(w) && strncmp(caption, f->title.c_str(), f->title.size()) == 0) f->found.push_back(w);
    return TRUE;
}

// The shown top-level windows whose caption starts with `title`.
std::vector<HWND> WindowsTitled(const std::string& title) {
    TitleFIND find = {title, {}};
    EnumWindows(TakeTitled, (LPARAM)&find);
    return find.found;
}

BOOL CALLBACK PrintChildText(HWND child, LPARAM) {
    char words[1024] = "";
    GetWindowTextA(child, words, sizeof words);
    if (words[0] && IsWindowVisible(child)) printf("%s\n", words);
    return TRUE;
}

std::string Unmarked(const char* text) {
    std::string out;
    for (; *text; ++text)
        if (*text != '&') out += *text;
    return out;
}

int Texts(const std::string& title) {
    std::vector<HWND> windows = WindowsTitled(title);
    for (HWND w : windows) {
        char text[1024] = "";
        GetWindowTextA(w, text, sizeof text);
        printf("window %s\n", text);
        EnumChildWindows(w, PrintChildText, 0);
    }
    return windows.empty() ? 1 : 0;
}

int Click(const std::string& title, const std::string& button) {
    for (HWND w : WindowsTitled(title)) {
        for (HWND child = FindWindowExA(w, NULL, "Button", NULL); child; child = FindWindowExA(w, child, "Button", NULL)) {
            char words[256] = "";
            GetWindowTextA(child, words, sizeof words);
            if (Unmarked(words) == button && IsWindowVisible(child) && IsWindowEnabled(child)) {
                PostMessageA(child, BM_CLICK, 0, 0);
                return 0;
            }
        }
    }
    fprintf(stderr, "spooler_probe: no button \"%s\" in a window \"%s...\"\n", button.c_str(), title.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "monitors" && argc == 2) return Monitors();
    if (command == "add-port" && argc >= 3) return AddPort(argc - 2, argv + 2);
    if (command == "manager" && argc == 2) return Manager();
    if (command == "service" && argc == 2) return Service();
    if (command == "window" && argc == 2) return Window();
    if (command == "process" && argc == 3) return Process(strtoul(argv[2], NULL, 10));
    if (command == "mutex" && argc == 3) return Mutex(argv[2]);
    if (command == "kill" && argc == 3) return Kill(strtoul(argv[2], NULL, 10));
    if (command == "texts" && argc == 3) return Texts(argv[2]);
    if (command == "short" && argc == 3) {
        char path[MAX_PATH];
        DWORD n = GetShortPathNameA(argv[2], path, sizeof path);
        if (n == 0 || n >= sizeof path) return 1;
        printf("%s\n", path);
        return 0;
    }
    if (command == "click" && argc == 4) return Click(argv[2], argv[3]);
    fprintf(stderr, "usage: spooler_probe monitors | add-port PORT [DESTINATION]... | manager | service | window |\n"
                    "       process PID | mutex NAME | kill PID | short PATH | texts TITLE | click TITLE BUTTON\n");
    return 2;
}
