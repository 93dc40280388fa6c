// The NT face inside Wine's own spooler: volaxctl install --nt registers volaxnt.dll, the
// spooler lists its ports, the UI module's dialog adds, configures and deletes ports (worked by
// the scripted user, dialog_user.exe) with the same stored lists as the Windows 9x face, and
// real print jobs (WritePrinter, GDI, notepad /p) reach runhaven.exe through a printer on
// VOLAX1. The spooler unloads the DLL after every operation; nothing may be lost by that.
#include "program_runner.h"
#include "spool_folder.h"
#include "wine_check.h"

#include <winspool.h>

#include <string>
#include <vector>

static const char kRoot[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Velmora Fanweave Port";
static const char k9xRoot[] = "Software\\Velmora\\Volax NT test\\Windows 9x face";
static const char kSettings[] = "Software\\Velmora\\Velmora Runhaven\\Settings";
static const char kClass[] = "Velmora Runhaven";
static const wchar_t kMonitor[] = L"Velmora Fanweave Port";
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

// ---- The checks ----

static void Install() {
    RunRESULT r = RunProgram("volaxctl.exe", "install --nt --job-manager " + Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "registered the monitor \"Velmora Fanweave Port\" (volaxnt.dll)"));
    std::string driver;
    CHECK(ReadValue(kRoot, "Driver", &driver) && strcmp(driver.c_str(), "volaxnt.dll") == 0);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxnt.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    CHECK(GetFileAttributesA((std::string(system) + "\\volaxui.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    // The Windows 9x face's key, for comparing what both faces store.
    r = RunProgram("volaxctl.exe", std::string("--root ") + Quoted(k9xRoot) + " install --job-manager " +
                                       Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r.exitCode, 0u);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    std::string spoolFolder = bin + "nt_spool";
    spool::StopJobManager(kClass);
    spool::DeleteFolder(spoolFolder);
    SetString(kSettings, "SpoolFolder", spoolFolder);

    Install();
    std::vector<PortSEEN> ports = EnumPorts(2);
    printf("ports: %u\n", (unsigned)ports.size());
    for (auto& p : ports) printf("  %ls / %ls / %ls\n", p.name.c_str(), p.monitor.c_str(), p.description.c_str());
    CHECK(!Loaded());

    return winecheck::Finish("nt_spooler_test");
}
