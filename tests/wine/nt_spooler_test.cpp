// The NT face inside Wine's own spooler: volaxctl install --nt registers volaxnt.dll, the
// spooler lists its ports, the UI module's dialog adds, configures and deletes ports (worked by
// the scripted user, dialog_user.exe) with the same stored lists as the Windows 9x face, and
// real print jobs (WritePrinter, GDI, notepad /p) reach runhaven.exe through a printer on
// VOLAX1. The spooler unloads the DLL after every operation; nothing may be lost by that.
#include "program_runner.h"
#include "core/job_pipe.h"
#include "core/registry_layout.h"
#include "resources/resource_ids.h"
#include "spool_folder.h"
#include "wine_check.h"

#include <winspool.h>
#include <winsplp.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

static const char kRoot[] = MONITOR_KEY;
static const char k9xRoot[] = "Software\\Velmora\\Volax NT test\\Windows 9x face";
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const wchar_t kMonitor[] = L"" MONITOR_NAME;
static const wchar_t kPrinter[] = L"Volax NT test";

static std::string bin;  // this program's folder, with the built programs beside it

static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

static bool ReadValue(const std::string& key, const char* name, std::string* value) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(k, name, NULL, NULL, NULL, &size) == ERROR_SUCCESS;
    value->assign(size, '\0');
    ok = ok && RegQueryValueExA(k, name, NULL, NULL, (BYTE*)&(*value)[0], &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

static bool KeyExists(const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

static void SetString(const char* key, const char* name, const std::string& value) {
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k) != ERROR_SUCCESS) return;
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(k);
}

static bool Loaded() { return GetModuleHandleA("volaxnt.dll") != NULL; }

// ---- The spooler's port list ----

struct PortSEEN {
    std::wstring name, monitor, description;
};

static std::vector<PortSEEN> EnumPorts(DWORD level) {
    std::vector<PortSEEN> seen;
    DWORD needed = 0, returned = 0;
    EnumPortsW(NULL, level, NULL, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumPortsW(NULL, level, buffer.data(), needed, &needed, &returned)) return seen;
    for (DWORD i = 0; i < returned; ++i) {
        PortSEEN p;
        if (level == 1) {
            p.name = ((PORT_INFO_1W*)buffer.data())[i].pName;
        } else {
            PORT_INFO_2W& e = ((PORT_INFO_2W*)buffer.data())[i];
            p.name = e.pPortName;
            p.monitor = e.pMonitorName ? e.pMonitorName : L"";
            p.description = e.pDescription ? e.pDescription : L"";
        }
        seen.push_back(p);
    }
    return seen;
}

static const PortSEEN* FindPort(const std::vector<PortSEEN>& ports, const wchar_t* name) {
    for (const PortSEEN& p : ports)
        if (p.name == name) return &p;
    return NULL;
}

// ---- The scripted user ----

// Starts dialog_user.exe on this process's port dialog; the caller then opens the dialog.
struct UserRUN {
    PROCESS_INFORMATION process = {};
    std::string outputPath;
};

static bool StartUser(const std::string& arguments, UserRUN* run) {
    run->outputPath = bin + "nt_dialog_user.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE out = CreateFileA(run->outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
    std::string line = Quoted(bin + "dialog_user.exe") + " --timeout 20000 --pid " +
                       std::to_string(GetCurrentProcessId()) + " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &run->process);
    CloseHandle(out);
    return started != FALSE;
}

// The scripted user's exit code once it has ended (0: every step worked).
static DWORD FinishUser(UserRUN* run) {
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(run->process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(run->process.hProcess, &code);
    CloseHandle(run->process.hThread);
    CloseHandle(run->process.hProcess);
    if (code != 0) {
        std::string said;
        spool::ReadWhole(run->outputPath, &said);
        printf("  dialog_user said: %s\n", said.c_str());
    }
    DeleteFileA(run->outputPath.c_str());
    return code;
}

// A window for the dialogs to belong to, as the printer properties would give.
static HWND OwnerWindow() {
    static HWND owner = CreateWindowExA(0, "STATIC", "Volax NT test", WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL,
                                        GetModuleHandleA(NULL), NULL);
    return owner;
}

// ---- Message boxes of the UI module ----

// Answers the first message box of the given caption with OK and keeps its text.
struct BoxWATCH {
    const char* caption = "";
    std::string text;
    volatile bool stop = false;
    HANDLE thread = NULL;
};

static BOOL CALLBACK LongestStatic(HWND child, LPARAM context) {
    char className[16], text[1200];
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    GetWindowTextA(child, text, sizeof text);
    std::string* longest = (std::string*)context;
    if (strlen(text) > longest->size()) *longest = text;
    return TRUE;
}

static DWORD WINAPI WatchBoxes(LPVOID context) {
    BoxWATCH* watch = (BoxWATCH*)context;
    while (!watch->stop) {
        HWND box = FindWindowA("#32770", watch->caption);
        if (box && IsWindowVisible(box)) {
            EnumChildWindows(box, LongestStatic, (LPARAM)&watch->text);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(20);
    }
    return 0;
}

static void StartBoxWatch(BoxWATCH* watch, const char* caption) {
    watch->caption = caption;
    watch->thread = CreateThread(NULL, 0, WatchBoxes, watch, 0, NULL);
}

static void StopBoxWatch(BoxWATCH* watch) {
    watch->stop = true;
    WaitForSingleObject(watch->thread, 5000);
    CloseHandle(watch->thread);
}

static void SetStoredValue(const std::string& key, DWORD type, const std::string& value) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
    RegSetValueExA(k, NULL, 0, type, (const BYTE*)value.data(), (DWORD)value.size());
    RegCloseKey(k);
}

// ---- The checks ----

static void Install() {
    RunRESULT r = RunProgram("volaxctl.exe", "install --nt --job-manager " + Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "registered the monitor \"Velmora Fanweave Port\" (volaxnt.dll)"));
    std::string driver;
    CHECK(ReadValue(kRoot, MONITOR_VALUE_DRIVER, &driver) && strcmp(driver.c_str(), "volaxnt.dll") == 0);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxnt.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxui.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    // The Windows 9x face's key, for comparing what both faces store.
    r = RunProgram("volaxctl.exe", std::string("--root ") + Quoted(k9xRoot) + " install --job-manager " +
                                       Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r.exitCode, 0u);
}

// The 9x face through volaxctl, with the scripted user on its dialog.
static void Dialog9x(const std::string& userArguments, const std::string& command) {
    RunRESULT r = RunProgram("dialog_user.exe", "--timeout 20000 " + userArguments + " -- " +
                                                    Quoted(bin + "volaxctl.exe") + " --root " + Quoted(k9xRoot) + " " +
                                                    command);
    CHECK_EQ(r.exitCode, 0u);
    if (r.exitCode != 0) printf("  output was: %s\n", r.output.c_str());
}

static std::string PortKey(const char* root, const char* port) { return std::string(root) + "\\" PORTS_SUBKEY "\\" + port; }

// Both faces, the same ticks: the same stored value, byte for byte.
static void CheckSameList(const char* ntPort, const char* port9x) {
    std::string nt, old;
    CHECK(ReadValue(PortKey(kRoot, ntPort), NULL, &nt));
    CHECK(ReadValue(PortKey(k9xRoot, port9x), NULL, &old));
    CHECK(nt.size() > 1);
    CHECK(nt == old);
    if (nt != old) printf("  NT face stored %u bytes, the 9x face %u\n", (unsigned)nt.size(), (unsigned)old.size());
}

// volaxctl add, configure and delete --nt: the same dialog through the spooler, in volaxctl.
static void VolaxctlPorts() {
    RunRESULT r = RunProgram("dialog_user.exe", "--timeout 20000 --name VOLAX7 --tick 1 -- " + Quoted(bin + "volaxctl.exe") +
                                                    " add --nt");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "port VOLAX7 added"));
    std::string list;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX7"), NULL, &list) && list.size() > 2);
    CHECK(FindPort(EnumPorts(1), L"VOLAX7") != NULL);

    r = RunProgram("dialog_user.exe", "--timeout 20000 --cancel -- " + Quoted(bin + "volaxctl.exe") + " configure --nt VOLAX7");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "cancelled: port VOLAX7 unchanged"));
    std::string unchanged;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX7"), NULL, &unchanged) && unchanged == list);

    r = RunProgram("volaxctl.exe", "delete --nt VOLAX7");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "port VOLAX7 deleted"));
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX7")));
    r = RunProgram("volaxctl.exe", "delete --nt VOLAX7");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "port VOLAX7 does not exist"));
    r = RunProgram("volaxctl.exe", "configure --nt VOLAX7");  // refused before any dialog
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "port VOLAX7 does not exist"));

    // port add and port delete by script: through the spooler, which lists the port at once
    // and no more after the delete; the policy goes with the port.
    r = RunProgram("volaxctl.exe", "port add VOLAX6 --destinations lpt1: --policy failover");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "port VOLAX6 added: destinations LPT1:"));
    CHECK(FindPort(EnumPorts(1), L"VOLAX6") != NULL);
    std::string six;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX6"), NULL, &six) && six == std::string("LPT1:\0\0", 7));
    r = RunProgram("volaxctl.exe", "port set VOLAX6 --destinations LPT1:");  // a port the NT face made
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(RunProgram("volaxctl.exe", "port show VOLAX6"), "port VOLAX6: policy failover"));
    r = RunProgram("volaxctl.exe", "port delete VOLAX6");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(FindPort(EnumPorts(1), L"VOLAX6") == NULL);
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX6")));
    CHECK(!KeyExists(MANAGER_PORTS_KEY "\\VOLAX6"));
    CHECK(!Loaded());
    CHECK(KeyExists(PortKey(kRoot, "VOLAX1")));
}

static void AdministerPorts() {
    // Add: the UI module proposes VOLAX1; the user ticks the first and third destinations.
    UserRUN user;
    CHECK(StartUser("--tick 0,2", &user));
    SetLastError(0);
    BOOL added = AddPortW(NULL, OwnerWindow(), (LPWSTR)kMonitor);
    DWORD error = GetLastError();
    CHECK(added);
    if (!added) printf("  AddPortW failed with %lu\n", error);
    CHECK_EQ(FinishUser(&user), 0u);
    CHECK(!Loaded());
    CHECK(KeyExists(PortKey(kRoot, "VOLAX1")));
    Dialog9x("--tick 0,2", "add");  // the 9x face proposes VOLAX2: the spooler lists VOLAX1
    CheckSameList("VOLAX1", "VOLAX2");

    // Configure: one more tick on both.
    CHECK(StartUser("--tick 1", &user));
    CHECK(ConfigurePortW(NULL, OwnerWindow(), (LPWSTR)L"VOLAX1"));
    CHECK_EQ(FinishUser(&user), 0u);
    Dialog9x("--tick 1", "configure VOLAX2");
    CheckSameList("VOLAX1", "VOLAX2");

    // A stored value that is no list (64 KiB without a NUL): the UI module says so in a box
    // before the dialog, shows nothing of it, and OK with nothing changed stores an empty list.
    std::string kept;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX1"), NULL, &kept));
    SetStoredValue(PortKey(kRoot, "VOLAX1"), REG_BINARY, std::string(65536, 'B'));
    BoxWATCH watch;
    StartBoxWatch(&watch, "Velmora Fanweave Port");
    CHECK(StartUser("", &user));
    CHECK(ConfigurePortW(NULL, OwnerWindow(), (LPWSTR)L"VOLAX1"));
    CHECK_EQ(FinishUser(&user), 0u);
    StopBoxWatch(&watch);
    CHECK(watch.text.find("port VOLAX1 is damaged") != std::string::npos);
    if (watch.text.find("is damaged") == std::string::npos) printf("  the box said: \"%s\"\n", watch.text.c_str());
    std::string replaced;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX1"), NULL, &replaced) && replaced == std::string(1, '\0'));
    SetStoredValue(PortKey(kRoot, "VOLAX1"), REG_MULTI_SZ, kept);

    // Cancel adds nothing and says so.
    CHECK(StartUser("--cancel", &user));
    SetLastError(0);
    CHECK(!AddPortW(NULL, OwnerWindow(), (LPWSTR)kMonitor));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_CANCELLED);
    CHECK_EQ(FinishUser(&user), 0u);
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX2")));

    // The spooler lists the port through the DLL it loads for the call and unloads after it.
    std::vector<PortSEEN> ports = EnumPorts(2);
    const PortSEEN* port = FindPort(ports, L"VOLAX1");
    CHECK(port != NULL);
    if (port) {
        CHECK(port->monitor == kMonitor);
        CHECK(port->description == L"Fanweave port: jobs go to Velmora Runhaven");
    }
    CHECK(FindPort(EnumPorts(1), L"VOLAX1") != NULL);
    CHECK(!Loaded());
    VolaxctlPorts();
}
// ---- Printing ----

static std::string spoolFolder;

static spool::Record RecordOf(const std::string& document, size_t* count = NULL) {
    std::vector<spool::Record> records = spool::ReadRecords(spoolFolder);
    if (count) *count = records.size();
    for (const spool::Record& r : records)
        if (r.count("document") && r.at("document") == document) return r;
    return spool::Record();
}

static std::string SpoolFile(const spool::Record& r) { return spoolFolder + "\\" + (r.count("file") ? r.at("file") : ""); }

// volaxctl printer add, as a user makes the printer: Wine's PostScript driver (installed by
// volaxctl with its printer description), WinPrint, RAW, on VOLAX1.
static bool AddPrinter() {
    // Wrong input first: nothing is added.
    struct {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"printer add \"Volax NT test\" --port VOLAX9", "the spooler has no port VOLAX9"},
        {"printer add \"Volax NT test\" --port VOLAX1 --driver \"No Such Driver\"", "no printer driver \"No Such Driver\""},
    };
    for (auto& r : refused) {
        RunRESULT run = RunProgram("volaxctl.exe", r.arguments);
        CHECK_EQ(run.exitCode, 1u);
        CHECK(OutputHas(run, r.message));
    }
    HANDLE printer = NULL;
    CHECK(!OpenPrinterW((LPWSTR)kPrinter, &printer, NULL));

    RunRESULT r = RunProgram("volaxctl.exe", "printer add \"Volax NT test\" --port VOLAX1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "added the printer \"Volax NT test\" on VOLAX1 (driver Wine PostScript Driver)"));
    if (!OpenPrinterW((LPWSTR)kPrinter, &printer, NULL)) {
        printf("  no printer after printer add: %s\n", r.output.c_str());
        CHECK(false);
        return false;
    }
    DWORD needed = 0;
    GetPrinterW(printer, 2, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed + 1);
    CHECK(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    PRINTER_INFO_2W* info = (PRINTER_INFO_2W*)buffer.data();
    CHECK(info->pPortName && wcscmp(info->pPortName, L"VOLAX1") == 0);
    CHECK(info->pDriverName && wcscmp(info->pDriverName, L"Wine PostScript Driver") == 0);
    CHECK(info->pPrintProcessor && wcscmp(info->pPrintProcessor, L"WinPrint") == 0);
    ClosePrinter(printer);

    // A second printer of the same name is refused.
    r = RunProgram("volaxctl.exe", "printer add \"Volax NT test\" --port VOLAX1");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "a printer \"Volax NT test\" exists already"));
    return true;
}

// A RAW job of `size` bytes by WritePrinter; TRUE when EndDocPrinter succeeded.
static BOOL PrintRaw(const wchar_t* document, size_t size, std::string* sent) {
    sent->resize(size);
    for (size_t i = 0; i < size; ++i) (*sent)[i] = (char)((i * 131 + i / 977) & 0xFF);
    HANDLE printer = NULL;
    if (!OpenPrinterW((LPWSTR)kPrinter, &printer, NULL)) return FALSE;
    DOC_INFO_1W info = {(LPWSTR)document, NULL, (LPWSTR)L"RAW"};
    BOOL ok = StartDocPrinterW(printer, 1, (LPBYTE)&info) != 0;
    for (size_t at = 0; ok && at < size; at += 100000) {
        DWORD piece = (DWORD)(size - at < 100000 ? size - at : 100000), written = 0;
        ok = WritePrinter(printer, &(*sent)[at], piece, &written) && written == piece;
    }
    BOOL ended = EndDocPrinter(printer);
    if (!ended || !ok) printf("  RAW job: writes %s, EndDocPrinter %s, error %lu\n", ok ? "ok" : "failed", ended ? "ok" : "failed", GetLastError());
    ClosePrinter(printer);
    return ok && ended;
}

static void CheckArrived(const std::string& document, const std::string& sent) {
    spool::Record r = RecordOf(document);
    CHECK(!r.empty());
    if (r.empty()) return;
    CHECK_STREQ(r["port"].c_str(), "VOLAX1");
    std::string hex;
    unsigned long long size = 0;
    CHECK(spool::FileDigest(SpoolFile(r), &hex, &size));
    jobmanager::Sha256 digest;
    digest.Update((const BYTE*)sent.data(), sent.size());
    CHECK_EQ(size, (unsigned long long)sent.size());
    CHECK(hex == digest.HexDigest());
}

// The job as PostScript from the driver, carrying the document's name.
static void CheckPostScript(const std::string& document) {
    spool::Record r = RecordOf(document);
    CHECK(!r.empty());
    if (r.empty()) return;
    std::string data;
    CHECK(spool::ReadWhole(SpoolFile(r), &data));
    CHECK(data.compare(0, 4, "%!PS") == 0);
    CHECK(data.find("%%EOF") != std::string::npos);
}

static void PrintJobs() {
    std::string sent;
    CHECK(PrintRaw(L"nt raw job", 1234567, &sent));
    CHECK(!Loaded());
    CheckArrived("nt raw job", sent);
    // A second job after the DLL was unloaded: the port and its key are still found.
    CHECK(PrintRaw(L"nt raw job 2", 4096 * 3 + 1, &sent));
    CheckArrived("nt raw job 2", sent);

    // volaxctl printer print: the file's bytes as one RAW job.
    std::string file = bin + "nt_printer_print.prn";
    sent.assign(200001, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = (char)((i * 7 + i / 251) & 0xFF);
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(f, sent.data(), (DWORD)sent.size(), &n, NULL);
    CloseHandle(f);
    RunRESULT r = RunProgram("volaxctl.exe", "printer print \"Volax NT test\" " + Quoted(file) + " --document \"nt volaxctl job\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "\"nt volaxctl job\": 200001 bytes"));
    CheckArrived("nt volaxctl job", sent);
    size_t before = 0, after = 0;
    RecordOf("", &before);
    r = RunProgram("volaxctl.exe", "printer print \"No such printer\" " + Quoted(file));
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "cannot open the printer \"No such printer\""));
    r = RunProgram("volaxctl.exe", "printer print \"Volax NT test\" " + Quoted(bin + "no such file.prn"));
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "cannot open " + bin + "no such file.prn"));
    // An empty file is not sent, and volaxctl says so instead of "printed 0 bytes".
    std::string empty = bin + "empty job.prn";
    CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    r = RunProgram("volaxctl.exe", "printer print \"Volax NT test\" " + Quoted(empty));
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "printer print: nothing sent: " + empty + " is empty"));
    DeleteFileA(empty.c_str());
    RecordOf("", &after);
    CHECK_EQ(after, before);  // neither sent a job
    DeleteFileA(file.c_str());

    HDC dc = CreateDCW(L"WINSPOOL", kPrinter, NULL, NULL);
    CHECK(dc != NULL);
    if (dc) {
        DOCINFOW info = {sizeof info, L"nt gdi job", NULL, NULL, 0};
        CHECK(StartDocW(dc, &info) > 0);
        CHECK(StartPage(dc) > 0);
        TextOutW(dc, 100, 100, L"Printed through the NT face", 27);
        Rectangle(dc, 50, 50, 500, 300);
        CHECK(EndPage(dc) > 0);
        CHECK(EndDoc(dc) > 0);
        DeleteDC(dc);
    }
    CHECK(!Loaded());
    CheckPostScript("nt gdi job");
}

// ---- The entries called directly, as the local monitor's conformance tests call them ----

// volaxnt.dll loaded by this program and started as the spooler starts it; the entries are
// called with the arguments those tests give (a server name that does not exist, a write
// outside a job, a port that is not there, a handle closed twice).
static void MonitorEntries() {
    size_t recordsBefore = 0;
    RecordOf("", &recordsBefore);
    HMODULE dll = LoadLibraryA("volaxnt.dll");
    CHECK(dll != NULL);
    if (!dll) return;
    typedef LPMONITOR2(WINAPI * InitFN)(PMONITORINIT, PHANDLE);
    InitFN init = (InitFN)GetProcAddress(dll, "InitializePrintMonitor2");
    CHECK(init != NULL);
    MONITORINIT start = {};
    start.cbSize = sizeof start;
    start.bLocal = TRUE;
    HANDLE monitor = NULL;
    LPMONITOR2 table = init ? init(&start, &monitor) : NULL;
    CHECK(table != NULL);
    if (!table) {
        FreeLibrary(dll);
        return;
    }

    // A server name is passed on by a spooler that routed the call here: the ports are listed.
    WCHAR server[] = L"\\\\does_not_exist";
    for (DWORD level = 1; level <= 2; ++level) {
        DWORD needed = 0, returned = 0;
        SetLastError(0xdeadbeef);
        CHECK(!table->pfnEnumPorts(monitor, server, level, NULL, 0, &needed, &returned));
        CHECK_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        BOOL listed = table->pfnEnumPorts(monitor, server, level, buffer.data(), needed, &needed, &returned);
        CHECK(listed);
        if (!listed) printf("  EnumPorts level %lu with a server name: error %lu\n", level, GetLastError());
        bool found = false;
        for (DWORD i = 0; listed && i < returned; ++i)
            found = found || wcscmp(((PORT_INFO_1W*)buffer.data())[i].pName, L"VOLAX1") == 0;  // both levels start so
        CHECK(found);
    }

    // Bytes outside a job are refused and go nowhere; a handle closed twice is refused.
    WCHAR portName[] = L"VOLAX1";
    HANDLE port = NULL;
    CHECK(table->pfnOpenPort(monitor, portName, &port));
    BYTE bytes[100] = {1, 2, 3};
    for (int phase = 0; phase < 2; ++phase) {  // after OpenPort, then after a job's EndDocPort
        DWORD written = 0xdeadbeef;
        SetLastError(0xdeadbeef);
        CHECK(!table->pfnWritePort(port, bytes, sizeof bytes, &written));
        CHECK_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        CHECK_EQ(written, 0u);
        DOC_INFO_1W info = {(LPWSTR)L"nt stray bytes", NULL, NULL};
        if (phase == 0) CHECK(table->pfnStartDocPort(port, NULL, 0, 1, (LPBYTE)&info));
        if (phase == 0) CHECK(table->pfnEndDocPort(port));
    }
    CHECK(table->pfnClosePort(port));
    SetLastError(0xdeadbeef);
    CHECK(!table->pfnClosePort(port));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    size_t recordsAfter = 0;
    RecordOf("", &recordsAfter);
    CHECK_EQ(recordsAfter, recordsBefore);

    // Xcv: DeletePort of a port that is not there; a handle closed twice, and the one opened
    // since still answers.
    HANDLE xcv = NULL, next = NULL;
    CHECK(table->pfnXcvOpenPort(monitor, L"", SERVER_ACCESS_ADMINISTER, &xcv));
    WCHAR missing[] = L"VOLAX9";
    DWORD needed = 0;
    CHECK_EQ(table->pfnXcvDataPort(xcv, L"DeletePort", (PBYTE)missing, sizeof missing, NULL, 0, &needed),
             (DWORD)ERROR_FILE_NOT_FOUND);
    CHECK(table->pfnXcvClosePort(xcv));
    CHECK(table->pfnXcvOpenPort(monitor, L"", SERVER_ACCESS_ADMINISTER, &next));
    SetLastError(0xdeadbeef);
    CHECK(!table->pfnXcvClosePort(xcv));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    WCHAR answer[MAX_PATH];
    CHECK_EQ(table->pfnXcvDataPort(next, L"MonitorUI", NULL, 0, (PBYTE)answer, sizeof answer, &needed),
             (DWORD)ERROR_SUCCESS);
    CHECK(table->pfnXcvClosePort(next));
    CHECK(KeyExists(PortKey(kRoot, "VOLAX1")));

    if (table->pfnShutdown) table->pfnShutdown(monitor);
    FreeLibrary(dll);
    CHECK(!Loaded());
}

// notepad /p FILE shows a Print dialog first; the user presses Print.
static void PrintFromNotepad() {
    std::string file = bin + "nt_note.txt";
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    const char text[] = "A note printed by notepad through Wine's spooler to VOLAX1.\r\n";
    DWORD n;
    WriteFile(f, text, sizeof text - 1, &n, NULL);
    CloseHandle(f);
    CHECK(SetDefaultPrinterW(kPrinter));

    std::string line = "notepad.exe /p " + Quoted(file);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    // The user presses Print in its dialog; once the job has gone, closes notepad, which
    // stays open with the file after printing it.
    bool pressed = false;
    for (int waited = 0; waited < 20000 && WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT; waited += 100) {
        if (pressed) {
            if (!RecordOf("nt_note.txt").empty()) break;
            continue;
        }
        for (HWND w = FindWindowExA(NULL, NULL, "#32770", NULL); w; w = FindWindowExA(NULL, w, "#32770", NULL)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != process.dwProcessId || !IsWindowVisible(w)) continue;
            PostMessageA(w, WM_COMMAND, IDOK, 0);
            pressed = true;
        }
    }
    CHECK(pressed);
    for (HWND w = FindWindowExA(NULL, NULL, "Notepad", NULL); w; w = FindWindowExA(NULL, w, "Notepad", NULL)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == process.dwProcessId) PostMessageA(w, WM_CLOSE, 0, 0);
    }
    CHECK(WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0);
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CheckPostScript("nt_note.txt");
    DeleteFileA(file.c_str());
}

// ---- The job manager missing ----

static volatile LONG messageBoxes = 0;
static volatile bool watching = false;

// Counts and answers any message box of the monitor, which must show none inside the spooler.
static DWORD WINAPI AnswerBoxes(LPVOID) {
    while (watching) {
        HWND box = FindWindowA("#32770", "Velmora FWP Port");
        if (box && IsWindowVisible(box)) {
            InterlockedIncrement(&messageBoxes);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            while (IsWindow(box) && watching) Sleep(20);
        }
        Sleep(20);
    }
    return 0;
}

// Ends every process of the program named `exe` (a job manager stand-in that never made its
// window, left running by the monitor, as a real one would be).
static void EndProcesses(const char* exe) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, exe) != 0) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

// The job manager's service through the service control manager, as the test needs it.
static bool ServiceControl(DWORD control, DWORD access, bool remove = false) {
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, JOB_SERVICE_NAME, access) : NULL;
    bool done = service != NULL;
    if (service && control) {
        SERVICE_STATUS status = {};
        ControlService(service, control, &status);
        for (int i = 0; i < 300 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i)
            Sleep(100);
        done = status.dwCurrentState == SERVICE_STOPPED;
    }
    if (service && remove) done = DeleteService(service) != FALSE;
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return done;
}

static DWORD ServiceState() {
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, JOB_SERVICE_NAME, SERVICE_QUERY_STATUS) : NULL;
    SERVICE_STATUS status = {};
    if (!service || !QueryServiceStatus(service, &status)) status.dwCurrentState = 0;
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return status.dwCurrentState;
}

// The records of `document`: every job recorded once, none twice.
static size_t RecordsOf(const std::string& document) {
    size_t n = 0;
    for (const spool::Record& r : spool::ReadRecords(spoolFolder))
        if (r.count("document") && r.at("document") == document) ++n;
    return n;
}

// The spooler is a service (Wine's runs in the printing program): a job the job manager's
// service cannot take shows no box and holds the print no longer than ManagerTimeout; the job
// fails at its first write (the header's answer), nothing is recorded, and the reason is a line
// of monitor.log in the job manager's folder (and an event of the Application log).
static void PrintWhenTheServiceFails() {
    HKEY key;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::string logPath = spoolFolder + "\\monitor.log";
    DWORD timeout = 3000;
    RegSetValueExA(key, MONITOR_VALUE_MANAGER_TIMEOUT, 0, REG_DWORD, (const BYTE*)&timeout, sizeof timeout);
    std::string numberFile = spoolFolder + "\\next-job.txt", numberText;
    spool::ReadWhole(numberFile, &numberText);

    struct Case {
        const char* situation;
        const char* reason;  // in the log line
    };
    const Case cases[] = {
        {"the service not installed", "the job manager's service (VelmoraRunhaven) is not installed (error 1060)"},
        // The job's number cannot be stored: the folder takes no new job.
        {"a spool folder that takes no job", "its spool folder takes no new job file (error 82)"},
    };
    watching = true;
    HANDLE watcher = CreateThread(NULL, 0, AnswerBoxes, NULL, 0, NULL);
    for (const Case& c : cases) {
        printf("  %s\n", c.situation);
        bool uninstalled = &c == &cases[0];
        if (uninstalled) {
            CHECK(ServiceControl(SERVICE_CONTROL_STOP, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE, true));
        } else {
            DeleteFileA(numberFile.c_str());
            CHECK(CreateDirectoryA(numberFile.c_str(), NULL));
        }
        size_t before = 0, logLines = 0;
        RecordOf("", &before);
        std::string log;
        if (spool::ReadWhole(logPath, &log)) logLines = spool::Lines(log).size();
        std::string document = std::string("nt job: ") + c.situation;
        std::wstring wide(document.begin(), document.end());
        std::string sent;
        DWORD started = GetTickCount();
        CHECK(!PrintRaw(wide.c_str(), 5000, &sent));
        DWORD took = GetTickCount() - started;
        printf("    the job failed after %lu ms\n", took);
        CHECK(took < 15000);
        CHECK_EQ(messageBoxes, 0);
        size_t after = 0;
        CHECK(RecordOf(document, &after).empty());
        CHECK_EQ(after, before);
        CHECK(spool::ReadWhole(logPath, &log));
        std::vector<std::string> lines = spool::Lines(log);
        CHECK_EQ(lines.size(), logLines + 1);
        if (lines.size() == logLines + 1) {
            const std::string& line = lines.back();
            printf("    monitor.log: %s\n", line.c_str());
            CHECK(line.find("job \"" + document + "\" on port VOLAX1 failed") != std::string::npos);
            CHECK(line.find(c.reason) != std::string::npos);
        }
        if (uninstalled) {
            RunRESULT r = RunProgram("volaxctl.exe", "install --nt --job-manager " + Quoted(bin + "runhaven.exe"));
            CHECK_EQ(r.exitCode, 0u);
            CHECK(OutputHas(r, "created the service VelmoraRunhaven (\"Velmora Runhaven\")"));
        } else {
            CHECK(RemoveDirectoryA(numberFile.c_str()));
            if (!numberText.empty()) {
                HANDLE f = CreateFileA(numberFile.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
                DWORD written = 0;
                if (f != INVALID_HANDLE_VALUE) WriteFile(f, numberText.data(), (DWORD)numberText.size(), &written, NULL);
                if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
            }
        }
    }
    watching = false;
    WaitForSingleObject(watcher, 5000);
    CloseHandle(watcher);

    RegDeleteValueA(key, MONITOR_VALUE_MANAGER_TIMEOUT);
    RegCloseKey(key);
    // With the service back, the port prints again: the failure left nothing behind.
    std::string sent;
    CHECK(PrintRaw(L"nt job after the failure", 70000, &sent));
    CheckArrived("nt job after the failure", sent);
}

struct BigJOB {
    std::string sent;
    BOOL printed = FALSE;
};

static DWORD WINAPI PrintBig(LPVOID context) {
    BigJOB* job = (BigJOB*)context;
    job->printed = PrintRaw(L"nt job: killed service", 48u << 20, &job->sent);
    return 0;
}

// The service killed in the middle of a job (as a crash would end it), and started again by the
// next job: the job it was taking fails and leaves no record, every later job is recorded once.
static void KillTheServiceMidJob() {
    CHECK_EQ(ServiceState(), (DWORD)SERVICE_RUNNING);
    BigJOB big;
    HANDLE printing = CreateThread(NULL, 0, PrintBig, &big, 0, NULL);
    // Until the job's data file grows in the spool folder: the job is under way.
    bool underWay = false;
    for (int i = 0; i < 600 && !underWay; ++i) {
        Sleep(20);
        for (const std::string& name : spool::FileNames(spoolFolder, "job-*.prn")) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            std::string record = spoolFolder + "\\" + name.substr(0, name.size() - 4) + ".txt";
            if (GetFileAttributesExA((spoolFolder + "\\" + name).c_str(), GetFileExInfoStandard, &data) &&
                data.nFileSizeLow > 0 && GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES)
                underWay = true;
        }
    }
    CHECK(underWay);
    EndProcesses("runhaven.exe");
    CHECK_EQ(WaitForSingleObject(printing, 60000), (DWORD)WAIT_OBJECT_0);
    CloseHandle(printing);
    printf("  the job under way when the service was killed: %s\n", big.printed ? "printed" : "failed");
    CHECK(!big.printed);
    CHECK_EQ(RecordsOf("nt job: killed service"), 0u);
    // The next jobs start the service again; each is recorded once, whole.
    for (int i = 1; i <= 3; ++i) {
        std::string document = "nt job after the kill " + std::to_string(i);
        std::wstring wide(document.begin(), document.end());
        std::string sent;
        CHECK(PrintRaw(wide.c_str(), 20000 * i, &sent));
        CHECK_EQ(RecordsOf(document), 1u);
        CheckArrived(document, sent);
    }
    CHECK_EQ(ServiceState(), (DWORD)SERVICE_RUNNING);
}

// Data files in the spool folder that no record completes.
static size_t DataWithoutRecord() {
    size_t n = 0;
    for (const std::string& name : spool::FileNames(spoolFolder, "job-*.prn"))
        if (GetFileAttributesA((spoolFolder + "\\" + name.substr(0, name.size() - 4) + ".txt").c_str()) == INVALID_FILE_ATTRIBUTES)
            ++n;
    return n;
}

// Jobs whose connections stay open (a program that prints slowly keeps the spooler's job, and
// so its connection, open for as long as it prints) take no instance of the pipe from the next
// job: the service serves more connections at once as they come, and each held job is dropped
// when its connection ends.
static void ManyJobsAtOnce() {
    HKEY key;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD timeout = 3000;
    RegSetValueExA(key, MONITOR_VALUE_MANAGER_TIMEOUT, 0, REG_DWORD, (const BYTE*)&timeout, sizeof timeout);
    size_t before = 0;
    RecordOf("", &before);
    size_t orphans = DataWithoutRecord();  // the killed service's unfinished job left one
    std::vector<HANDLE> held;
    for (int i = 0; i < 10; ++i) {
        HANDLE pipe = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY && WaitNamedPipeA(JOB_PIPE_NAME, 5000))
            pipe = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        CHECK(pipe != INVALID_HANDLE_VALUE);
        if (pipe == INVALID_HANDLE_VALUE) break;
        DWORD mode = PIPE_READMODE_MESSAGE, done = 0;
        SetNamedPipeHandleState(pipe, &mode, NULL, NULL);
        PipeJobBEGIN begin = {};
        begin.kind = PIPE_JOB_BEGIN;
        begin.version = JOB_PIPE_VERSION;
        begin.header.magic = JOB_HEADER_MAGIC;
        lstrcpyA(begin.header.documentName, "held");
        lstrcpyA(begin.header.portName, "VOLAX1");
        PipeANSWER answer = {};
        CHECK(WriteFile(pipe, &begin, sizeof begin, &done, NULL));
        CHECK(ReadFile(pipe, &answer, sizeof answer, &done, NULL) && answer.code == 0);
        held.push_back(pipe);
    }
    printf("  %u jobs held open\n", (unsigned)held.size());
    std::string sent;
    DWORD started = GetTickCount();
    CHECK(PrintRaw(L"nt job beside ten open ones", 40000, &sent));
    printf("    the job beside them took %lu ms\n", (unsigned long)(GetTickCount() - started));
    CheckArrived("nt job beside ten open ones", sent);
    for (HANDLE pipe : held) CloseHandle(pipe);
    Sleep(500);
    size_t after = 0;
    CHECK(RecordOf("held", &after).empty());
    CHECK_EQ(after, before + 1);
    // The held jobs' data files went with them.
    CHECK_EQ(DataWithoutRecord(), orphans);
    RegDeleteValueA(key, MONITOR_VALUE_MANAGER_TIMEOUT);
    RegCloseKey(key);
}

// volaxctl steers the service: start, stop and status through the service control manager,
// control commands over the pipe (each answered by the job manager itself).
static void VolaxctlThroughTheService() {
    struct Step {
        const char* arguments;
        DWORD exitCode;
        const char* said;
        DWORD state;  // the service's state afterwards
    };
    const Step steps[] = {
        {"manager status", 0, "the job manager's service VelmoraRunhaven is running", SERVICE_RUNNING},
        {"destination list", 0, "pool (the job manager is running)", SERVICE_RUNNING},
        {"destination pause Nowhere", 1, "destination pause: no such destination", SERVICE_RUNNING},
        {"jobs retry 999999", 1, "jobs retry: no such job", SERVICE_RUNNING},
        {"manager stop", 0, "stopped the service VelmoraRunhaven", SERVICE_STOPPED},
        {"manager status", 0, "the job manager's service VelmoraRunhaven is stopped", SERVICE_STOPPED},
        {"destination pause Nowhere", 1, "the job manager's service is not running", SERVICE_STOPPED},
        {"manager start", 0, "started the service VelmoraRunhaven", SERVICE_RUNNING},
        {"manager start", 0, "the job manager's service is already running", SERVICE_RUNNING},
    };
    RunRESULT r0;
    for (const Step& step : steps) {
        RunRESULT r = RunProgram("volaxctl.exe", step.arguments);
        printf("  volaxctl %s: exit %lu\n", step.arguments, (unsigned long)r.exitCode);
        CHECK_EQ(r.exitCode, step.exitCode);
        CHECK(OutputHas(r, step.said));
        if (!OutputHas(r, step.said)) printf("    said: %s\n", r.output.c_str());
        CHECK_EQ(ServiceState(), step.state);
    }
    // An account for the service that needs a password is refused: volaxctl keeps none.
    SetString(kSettings, "ServiceAccount", "OFFICE\\clerk");
    r0 = RunProgram("volaxctl.exe", "install --nt --job-manager " + Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r0.exitCode, 1u);
    CHECK(OutputHas(r0, "names OFFICE\\clerk, which needs a password; volaxctl keeps none"));
    CHECK_EQ(ServiceState(), (DWORD)SERVICE_RUNNING);
    HKEY settings;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_ALL_ACCESS, &settings) == ERROR_SUCCESS) {
        RegDeleteValueA(settings, "ServiceAccount");
        RegCloseKey(settings);
    }
    // runhaven.exe -h started in the session beside the running service is no second job manager
    // working the same spool folder: it is the service's icon and window, and no window of the
    // job manager's class appears; its Exit ends it alone.
    std::string line = Quoted(bin + "runhaven.exe") + " -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    HWND view = NULL;
    for (int i = 0; i < 200 && !view; ++i) {
        view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        if (!view) Sleep(50);
    }
    CHECK(view != NULL);
    CHECK(view && !IsWindowVisible(view));
    CHECK(FindWindowA(kClass, NULL) == NULL);
    if (view) PostMessageA(view, WM_COMMAND, IDC_RH_EXIT, 0);
    if (process.hProcess) {
        CHECK(WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CHECK_EQ(ServiceState(), (DWORD)SERVICE_RUNNING);
    // The service started by hand takes jobs as before.
    std::string sent;
    CHECK(PrintRaw(L"nt job after manager start", 30000, &sent));
    CheckArrived("nt job after manager start", sent);
}

// ---- Xcv requests as any program may send them ----

static DWORD Xcv(DWORD access, const wchar_t* request, const std::wstring& data, std::wstring* answer = NULL) {
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = access;
    HANDLE xcv = NULL;
    if (!OpenPrinterW((LPWSTR)L"" XCV_MONITOR_NAME, &xcv, &defaults)) return GetLastError();
    WCHAR out[MAX_PATH] = {};
    DWORD needed = 0, status = 0xFFFFFFFF;
    BOOL called = XcvDataW(xcv, request, (PBYTE)data.data(), (DWORD)(data.size() * sizeof(WCHAR)), (PBYTE)out,
                           sizeof out, &needed, &status);
    ClosePrinter(xcv);
    if (answer) *answer = out;
    return called ? status : GetLastError();
}

static void XcvRequests() {
    std::wstring answer;
    CHECK_EQ(Xcv(SERVER_ACCESS_ADMINISTER, L"MonitorUI", L"", &answer), (DWORD)ERROR_SUCCESS);
    CHECK(answer == L"volaxui.dll");

    using namespace std::string_literals;
    struct CASE {
        DWORD access;
        const wchar_t* request;
        std::wstring data;
        DWORD status;
    } cases[] = {
        {SERVER_ACCESS_ENUMERATE, L"DeletePort", L"VOLAX1\0"s, ERROR_ACCESS_DENIED},
        {SERVER_ACCESS_ENUMERATE, L"AddPort", L"VOLAX5\0\0"s, ERROR_ACCESS_DENIED},
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"VOLAX1\0LPT1:\0\0"s, ERROR_ALREADY_EXISTS},
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"VOLAX1\\Ports\0\0"s, ERROR_INVALID_NAME},
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"\0\0"s, ERROR_INVALID_NAME},
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"VOLAX5\0LPT1:\0"s, ERROR_INVALID_PARAMETER},  // no final NUL
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"VOLAX5\0\0junk"s, ERROR_INVALID_PARAMETER},
        {SERVER_ACCESS_ADMINISTER, L"ConfigurePort", L"VOLAX5"s, ERROR_INVALID_PARAMETER},  // no NUL at all
        {SERVER_ACCESS_ADMINISTER, L"DeletePort", L"VOLAX1\0\0"s, ERROR_INVALID_PARAMETER},
        {SERVER_ACCESS_ADMINISTER, L"PortExists", L"VOLAX1\0"s, ERROR_INVALID_PARAMETER},
        // A name another monitor's port bears (Wine's spooler has LPT1:) is no new port.
        {SERVER_ACCESS_ADMINISTER, L"AddPort", L"LPT1:\0\0"s, ERROR_ALREADY_EXISTS},
        // Configuring a port that does not exist creates nothing; deleting one says it is not there.
        {SERVER_ACCESS_ADMINISTER, L"ConfigurePort", L"VOLAX9\0LPT1:\0\0"s, ERROR_FILE_NOT_FOUND},
        {SERVER_ACCESS_ADMINISTER, L"DeletePort", L"VOLAX9\0"s, ERROR_FILE_NOT_FOUND},
    };
    for (const CASE& c : cases) {
        DWORD status = Xcv(c.access, c.request, c.data);
        CHECK_EQ(status, c.status);
        if (status != c.status) printf("  %ls: status %lu\n", c.request, status);
    }
    CHECK(KeyExists(PortKey(kRoot, "VOLAX1")));
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX5")));
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX9")));
    CHECK(!KeyExists(PortKey(kRoot, "LPT1:")));
    std::string list;
    CHECK(ReadValue(PortKey(kRoot, "VOLAX1"), NULL, &list) && list.size() > 1);  // not replaced by "LPT1:"
    CHECK(list.compare(0, 6, std::string("LPT1:\0", 6)) != 0 || list.size() != 7);
}

static void DeletePort() {
    // A printer on the monitor's port stops an uninstall, which names it.
    RunRESULT r = RunProgram("volaxctl.exe", "uninstall");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "printer \"Volax NT test\" on VOLAX1"));
    CHECK(KeyExists(PortKey(kRoot, "VOLAX1")));
    r = RunProgram("volaxctl.exe", "printer delete \"Volax NT test\"");
    CHECK_EQ(r.exitCode, 0u);
    HANDLE printer = NULL;
    CHECK(!OpenPrinterW((LPWSTR)kPrinter, &printer, NULL));
    r = RunProgram("volaxctl.exe", "printer delete \"Volax NT test\"");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "cannot open the printer \"Volax NT test\""));
    CHECK(DeletePortW(NULL, OwnerWindow(), (LPWSTR)L"VOLAX1"));
    CHECK(!KeyExists(PortKey(kRoot, "VOLAX1")));
    // Once more: the port is gone, and the call fails (Wine's spooler answers itself, with
    // ERROR_NOT_SUPPORTED, for a port no monitor lists; the monitor's own answer is the Xcv one).
    CHECK(!DeletePortW(NULL, OwnerWindow(), (LPWSTR)L"VOLAX1"));
    CHECK(FindPort(EnumPorts(2), L"VOLAX1") == NULL);
    CHECK(!Loaded());
}

static void Uninstall() {
    // uninstall after install --nt: the NT face with its DLLs; --force deletes a printer left on
    // its port and says so.
    using namespace std::string_literals;
    CHECK_EQ(Xcv(SERVER_ACCESS_ADMINISTER, L"AddPort", L"VOLAX8\0\0"s), (DWORD)ERROR_SUCCESS);
    RunRESULT r = RunProgram("volaxctl.exe", "printer add \"Volax NT force\" --port VOLAX8");
    CHECK_EQ(r.exitCode, 0u);
    r = RunProgram("volaxctl.exe", "uninstall");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "printer \"Volax NT force\" on VOLAX8"));
    CHECK(KeyExists(kRoot));
    r = RunProgram("volaxctl.exe", "uninstall --force");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "removed the printer \"Volax NT force\" (port VOLAX8)"));
    CHECK(OutputHas(r, "kept: the job manager's destinations and settings"));
    HANDLE printer = NULL;
    CHECK(!OpenPrinterW((LPWSTR)L"Volax NT force", &printer, NULL));
    CHECK(!KeyExists(kRoot));
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxnt.dll").c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxui.dll").c_str()) == INVALID_FILE_ATTRIBUTES);
    r = RunProgram("volaxctl.exe", std::string("--root ") + Quoted(k9xRoot) + " uninstall");
    CHECK_EQ(r.exitCode, 0u);
    if (r.exitCode) printf("  output was: %s\n", r.output.c_str());
    // The spooler carries on without the monitor.
    CHECK(FindPort(EnumPorts(1), L"LPT1:") != NULL);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    spoolFolder = bin + "nt_spool";
    spool::StopJobManager(kClass);
    spool::DeleteFolder(spoolFolder);
    SetString(kSettings, "SpoolFolder", spoolFolder);

    Install();
    CHECK(FindPort(EnumPorts(1), L"VOLAX1") == NULL);
    AdministerPorts();
    if (AddPrinter()) {
        PrintJobs();
        MonitorEntries();
        PrintFromNotepad();
        PrintWhenTheServiceFails();
        KillTheServiceMidJob();
        ManyJobsAtOnce();
        VolaxctlThroughTheService();
        XcvRequests();
        DeletePort();
    }
    Uninstall();
    spool::StopJobManager(kClass);
    spool::DeleteFolder(spoolFolder);
    HKEY settings;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_ALL_ACCESS, &settings) == ERROR_SUCCESS) {
        RegDeleteValueA(settings, "SpoolFolder");
        RegCloseKey(settings);
    }

    return winecheck::Finish("nt_spooler_test");
}
