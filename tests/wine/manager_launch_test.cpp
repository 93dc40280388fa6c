// Starting the job manager, through volaxctl and the real volaxmon.dll: the started runhaven.exe
// holds none of the printing program's handles (volaxctl's output pipe ends when volaxctl does,
// while runhaven runs on); a start that fails, or a job manager that ends without a window,
// brings "Can not load" at once; an ExePath that is no string is "not installed". And how
// volaxctl words these failures, and lines up `enum 2`.
#include "program_runner.h"
#include "core/registry_layout.h"
#include "spool_folder.h"
#include "wine_check.h"

#include <string>
#include <vector>

static const char kRoot[] = MONITORS_KEY "\\Launch Test Port";
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const char kBoxCaption[] = "Velmora FWP Port";

static double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return c.QuadPart * 1000.0 / f.QuadPart;
}

// The monitor's message boxes, closed by a watcher thread as a user would close them.
struct BoxSEEN {
    std::string text;
    double at;  // ms after the watch began
};
static std::vector<BoxSEEN> boxes;
static volatile LONG watching = 0;
static double watchStart = 0;

static BOOL CALLBACK LongestStatic(HWND child, LPARAM text) {
    char name[16], buffer[256];
    if (GetClassNameA(child, name, sizeof name) && lstrcmpiA(name, "Static") == 0 &&
        GetWindowTextA(child, buffer, sizeof buffer) > (int)((std::string*)text)->size())
        *(std::string*)text = buffer;
    return TRUE;
}

static DWORD WINAPI BoxWatcher(LPVOID) {
    while (watching) {
        HWND box = FindWindowA("#32770", kBoxCaption);
        if (box) {
            std::string text;
            EnumChildWindows(box, LongestStatic, (LPARAM)&text);
            boxes.push_back(BoxSEEN{text, Now() - watchStart});
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            while (watching && IsWindow(box)) Sleep(10);
        }
        Sleep(10);
    }
    return 0;
}

// Runs volaxctl with its output into a pipe and reads until the pipe ends, for at most
// `limitMs`: `ended` says whether it did.
struct PipedRUN {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    bool ended = false;
    double ms = 0;
};
static PipedRUN RunPiped(const std::string& arguments, DWORD limitMs) {
    PipedRUN run;
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string line = std::string("\"") + dir + "volaxctl.exe\" --root \"" + kRoot + "\" " + arguments;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    double start = Now();
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    while (Now() - start < limitMs) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, NULL, 0, NULL, &available, NULL)) {
            run.ended = true;  // every writer has closed its end
            break;
        }
        if (available) {
            std::vector<char> buffer(available);
            DWORD got = 0;
            if (ReadFile(readEnd, buffer.data(), available, &got, NULL)) run.output.append(buffer.data(), got);
        } else {
            Sleep(10);
        }
    }
    run.ms = Now() - start;
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return run;
}

static bool Has(const PipedRUN& r, const std::string& text) {
    bool found = r.output.find(text) != std::string::npos;
    if (!found) printf("  output was: %s\n", r.output.c_str());
    return found;
}

static void SetExePath(DWORD type, const void* data, DWORD size) {
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &k);
    RegSetValueExA(k, MONITOR_VALUE_EXE_PATH, 0, type, (const BYTE*)data, size);
    RegCloseKey(k);
}
static void SetExePath(const std::string& path) { SetExePath(REG_SZ, path.c_str(), (DWORD)path.size() + 1); }

static void CreateKey(const std::string& path) {
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &k) == ERROR_SUCCESS) RegCloseKey(k);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    std::string spool = spool::PrivateFolder("volax-launch-");
    std::string sample = spool + "-sample.prn";
    HANDLE f = CreateFileA(sample.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n;
    WriteFile(f, "sample job\r\n", 12, &n, NULL);
    CloseHandle(f);
    std::string ports = std::string(kRoot) + "\\" PORTS_SUBKEY;
    CreateKey(ports + "\\VOLAX1");
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &k);
    RegSetValueExA(k, "SpoolFolder", 0, REG_SZ, (const BYTE*)spool.c_str(), (DWORD)spool.size() + 1);
    RegCloseKey(k);

    watching = 1;
    watchStart = Now();
    HANDLE watcher = CreateThread(NULL, 0, BoxWatcher, NULL, 0, NULL);

    // The monitor starts runhaven for the job; volaxctl's output ends with volaxctl.
    CHECK(spool::StopJobManager(kClass));
    SetExePath(bin + "runhaven.exe");
    PipedRUN r = RunPiped("print VOLAX1 \"" + sample + "\"", 20000);
    CHECK(r.ended);
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "printed 12 bytes"));
    CHECK(FindWindowA(kClass, NULL) != NULL);  // runhaven runs on after the pipe ended
    printf("  print that started runhaven: output ended after %.0f ms\n", r.ms);
    CHECK(spool::StopJobManager(kClass));
    CHECK(boxes.empty());

    // Starts that cannot succeed end the wait at once, each with its message box.
    // volaxctl says why, as far as it can tell: no such program, no job manager, or the reason
    // the job manager wrote to its log as it ended (here: a spool folder it cannot make).
    struct Case {
        const char* situation;
        std::string exePath;
        std::string spoolFolder;
        const char* box;
        std::string reason;
    };
    const std::string noFolder = bin + "volaxctl.exe\\spool";  // below a file: cannot be made
    const Case cases[] = {
        {"ExePath names no program", bin + "no-such-runhaven.exe", spool, "Can not load Velmora Runhaven!",
         "the job manager's program " + bin + "no-such-runhaven.exe does not exist"},
        {"the job manager ends without a window", bin + "volaxctl.exe", spool, "Can not load Velmora Runhaven!",
         bin + "volaxctl.exe is not a job manager: started with --version it ended with code 0, not the job manager's answer"},
        {"the spool folder cannot be made", bin + "runhaven.exe", noFolder, "Can not load Velmora Runhaven!",
         "the job manager's log " + bin + "runhaven.log ends: "},
    };
    for (const Case& c : cases) {
        printf("  %s\n", c.situation);
        SetExePath(c.exePath);
        RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &k);
        RegSetValueExA(k, "SpoolFolder", 0, REG_SZ, (const BYTE*)c.spoolFolder.c_str(), (DWORD)c.spoolFolder.size() + 1);
        RegCloseKey(k);
        size_t before = boxes.size();
        r = RunPiped("print VOLAX1 \"" + sample + "\"", 60000);
        CHECK_EQ(r.exitCode, 1u);
        CHECK(Has(r, "volaxctl: WritePort failed"));
        CHECK(Has(r, "volaxctl: the job manager could not be started: " + c.reason));
        if (c.spoolFolder == noFolder) CHECK(Has(r, "the spool folder " + noFolder + " cannot be created"));
        CHECK_EQ(boxes.size(), before + 1);
        if (boxes.size() == before + 1) CHECK_STREQ(boxes.back().text.c_str(), c.box);
        CHECK(r.ms < 15000);  // the wait for a window that cannot come is 300 s
    }

    RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &k);
    RegSetValueExA(k, "SpoolFolder", 0, REG_SZ, (const BYTE*)spool.c_str(), (DWORD)spool.size() + 1);
    RegCloseKey(k);

    // An ExePath that is not a string is no path at all.
    DWORD number = 0x5C3A43;  // the bytes of "C:\"
    SetExePath(REG_DWORD, &number, sizeof number);
    size_t before = boxes.size();
    r = RunPiped("print VOLAX1 \"" + sample + "\"", 60000);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: WritePort failed: the monitor is not installed (no ExePath)"));
    CHECK_EQ(boxes.size(), before + 1);
    if (boxes.size() == before + 1) CHECK_STREQ(boxes.back().text.c_str(), "Velmora Runhaven not installed!");
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_ALL_ACCESS, &k);
    RegDeleteValueA(k, MONITOR_VALUE_EXE_PATH);
    RegCloseKey(k);
    r = RunPiped("add", 60000);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: AddPort failed: the monitor is not installed (no ExePath)"));
    CHECK(r.output.find("1812") == std::string::npos);

    // enum 2: every column as wide as its longest entry.
    CreateKey(ports + "\\A-PORT-NAME-OF-THIRTY-CHARS-X");
    r = RunPiped("enum 2", 20000);
    CHECK_EQ(r.exitCode, 0u);
    std::vector<std::string> lines = spool::Lines(r.output);
    if (lines.size() >= 4) {
        size_t monitorAt = lines[0].find("monitor"), typeAt = lines[0].find("type");
        int aligned = 0;
        for (int i = 1; i <= 2; ++i)
            aligned += lines[i].compare(monitorAt, 21, MONITOR_NAME) == 0 && lines[i].size() > typeAt &&
                       lines[i][typeAt - 1] == ' ' && lines[i][typeAt - 2] == ' ' && lines[i][typeAt] != ' ';
        CHECK_EQ(aligned, 2);
    } else {
        CHECK(lines.size() >= 4);
        printf("  output was: %s\n", r.output.c_str());
    }

    watching = 0;
    WaitForSingleObject(watcher, 5000);
    CloseHandle(watcher);
    spool::StopJobManager(kClass);
    spool::DeleteFolder(spool);
    DeleteFileA(sample.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ports + "\\A-PORT-NAME-OF-THIRTY-CHARS-X").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ports + "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ports.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    return winecheck::Finish("manager_launch_test");
}
