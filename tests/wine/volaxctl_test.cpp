// volaxctl against the real volaxmon.dll and the real registry: its commands, what it writes
// and how it reports the monitor's failures.
#include "wine_check.h"

#include <string>

static const char* kRoot = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Volaxctl Test Port";

struct RunRESULT {
    DWORD exitCode;
    std::string output;  // stdout and stderr together
};

// Runs volaxctl.exe (beside this program) with `arguments` and collects what it prints.
static RunRESULT Volaxctl(const std::string& arguments) {
    RunRESULT result = {0xFFFFFFFF, ""};
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string line = std::string("\"") + dir + "volaxctl.exe\" " + arguments;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, NULL) && got > 0) result.output.append(buffer, got);
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        result.output = "volaxctl.exe could not be started";
    }
    CloseHandle(readEnd);
    return result;
}

static bool Has(const RunRESULT& r, const std::string& text) {
    bool found = r.output.find(text) != std::string::npos;
    if (!found) printf("  output was: %s\n", r.output.c_str());
    return found;
}

static bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

static void CreateKey(const std::string& path) {
    HKEY key;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key) == ERROR_SUCCESS) RegCloseKey(key);
}

static std::string Root() { return std::string("--root \"") + kRoot + "\" "; }
static std::string Ports() { return std::string(kRoot) + "\\Ports"; }

static void CheckHelpAndUsage() {
    RunRESULT r = Volaxctl("--help");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "usage: volaxctl [GLOBAL OPTIONS] COMMAND"));
    CHECK(Has(r, "install --job-manager PATH"));
    r = Volaxctl("delete --help");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "usage: volaxctl [GLOBAL OPTIONS] delete PORT"));
    r = Volaxctl("help print");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "--chunk BYTES"));

    // Bad usage: a clear message, exit code 2, and the monitor is not even loaded.
    struct {
        const char* arguments;
        const char* message;
    } bad[] = {
        {"frobnicate", "unknown command 'frobnicate'"},
        {"", "no command given"},
        {"delete", "delete: needs a port name"},
        {"delete A B", "unexpected argument 'B'"},
        {"enum 3", "the level is 1 or 2"},
        {"print VOLAX1", "needs a port and a file"},
        {"print VOLAX1 x.prn --chunk 17M", "--chunk takes a size"},
        {"print VOLAX1 x.prn --chunk", "option --chunk needs a value"},
        {"install", "needs --job-manager PATH"},
        {"delete VOLAX1 --printer P", "belong to print"},
        {"enum --colour", "unknown option '--colour'"},
        {"--root \\Leading enum", "--root takes a registry path"},
    };
    for (auto& b : bad) {
        r = Volaxctl(b.arguments);
        CHECK_EQ(r.exitCode, 2u);
        CHECK(Has(r, b.message));
    }
    r = Volaxctl("--root " + std::string(256, 'r') + " enum");
    CHECK_EQ(r.exitCode, 2u);
    CHECK(Has(r, "at most 255"));

    r = Volaxctl("--dll C:\\no\\such.dll enum");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "monitor DLL not found: C:\\no\\such.dll"));
}

static void CheckInstall() {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);

    // A job manager that does not exist installs nothing.
    RunRESULT r = Volaxctl(Root() + "install --job-manager C:\\missing\\runhaven.exe");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "job manager's program was not found"));
    CHECK(!KeyExists(kRoot));

    r = Volaxctl(Root() + "install --job-manager \"" + self + "\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "Wine"));  // and so the spooler is not told
    CHECK(KeyExists(Ports()));
    HKEY key;
    char value[MAX_PATH + 1] = {};
    DWORD type = 0, size = sizeof value;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ, &key), ERROR_SUCCESS);
    CHECK_EQ(RegQueryValueExA(key, "ExePath", NULL, &type, (LPBYTE)value, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    CHECK_EQ(type, (DWORD)REG_SZ);
    CHECK_STREQ(value, self);
    CHECK_EQ(size, (DWORD)strlen(self) + 1);
}

// Runs after CheckInstall: the monitor key and its ports key exist.
static void CheckPortCommands() {
    RunRESULT r = Volaxctl(Root() + "delete VOLAX9");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port VOLAX9 deleted"));

    // A port key with keys below it goes as a whole, and only it.
    CreateKey(Ports() + "\\VOLAX1\\Deep\\Deeper");
    CreateKey(Ports() + "\\VOLAX1\\Other");
    CreateKey(Ports() + "\\VOLAX2\\Sub");
    r = Volaxctl(Root() + "delete volax1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(!KeyExists(Ports() + "\\VOLAX1"));
    CHECK(KeyExists(Ports() + "\\VOLAX2\\Sub"));

    // A name that reaches below another port is refused and reported.
    r = Volaxctl(Root() + "delete VOLAX2\\Sub");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "DeletePort failed: error 123: "));
    CHECK(KeyExists(Ports() + "\\VOLAX2\\Sub"));

    // With an empty ports key, enum lists nothing; while EnumPorts is not built it must be
    // reported by name with its code.
    r = Volaxctl(Root() + "delete VOLAX2");
    CHECK_EQ(r.exitCode, 0u);
    r = Volaxctl(Root() + "enum 2");
    CHECK((r.exitCode == 0 && Has(r, "no ports")) || (r.exitCode == 1 && Has(r, "EnumPorts failed: error 120: ")));

    // Printing to a port without a key fails at OpenPort, after the file was found.
    r = Volaxctl(Root() + "print VOLAX77 C:\\no\\such.prn");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "cannot open C:\\no\\such.prn: error 3: "));
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    r = Volaxctl(Root() + "print VOLAX77 \"" + self + "\"");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "OpenPort failed: error "));

    // Without the ports key DeletePort fails with 0x80040152, which has a text of its own.
    CHECK_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, Ports().c_str()), ERROR_SUCCESS);
    r = Volaxctl(Root() + "delete VOLAX1");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: DeletePort failed: error 0x80040152: The registry key could not be found"));
}

static void CheckUninstall() {
    CreateKey(Ports() + "\\VOLAX3");
    RunRESULT r = Volaxctl(Root() + "uninstall");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(!KeyExists(kRoot));
    r = Volaxctl(Root() + "uninstall");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "nothing to remove"));

    // A key that is not a monitor's is left alone.
    const char* other = "Software\\Volaxctl Test\\Not A Monitor";
    CreateKey(std::string(other) + "\\Child");
    r = Volaxctl(std::string("--root \"") + other + "\" uninstall");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "it is not removed"));
    CHECK(KeyExists(std::string(other) + "\\Child"));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Volaxctl Test\\Not A Monitor\\Child");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Volaxctl Test\\Not A Monitor");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Volaxctl Test");
}

int main() {
    CheckHelpAndUsage();
    CheckInstall();
    CheckPortCommands();
    CheckUninstall();
    return winecheck::Finish("volaxctl_test");
}
