// volaxctl against the real volaxmon.dll and the real registry: its commands, what it writes
// and how it reports the monitor's failures.
#include "program_runner.h"
#include "core/registry_layout.h"
#include "registry_values.h"
#include "wine_check.h"

#include <string>

static const char* kRoot = MONITORS_KEY "\\Volaxctl Test Port";

// Runs volaxctl.exe (beside this program) with `arguments` and collects what it prints.
static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

static bool Has(const RunRESULT& r, const std::string& text) { return OutputHas(r, text); }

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
static std::string Ports() { return std::string(kRoot) + "\\" PORTS_SUBKEY; }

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
    r = Volaxctl("printer --help");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "usage: volaxctl printer add NAME --port PORT"));
    CHECK(Has(r, "volaxctl printer print NAME FILE"));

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
        {"delete VOLAX1 --printer P", "delete: --printer belongs to print"},
        {"enum --colour", "unknown option '--colour'"},
        {"--root \\Leading enum", "--root takes a registry path"},
        {"enum --nt", "enum: --nt belongs to add, configure, delete, install and uninstall"},
        {"add --nt --dll C:\\x.dll", "--dll does not apply"},
        {"delete VOLAX1 --port VOLAX1", "delete: --port belongs to printer add"},
        {"printer", "printer: needs add, delete, remove-driver or print"},
        {"printer rename A", "unknown subcommand 'rename'"},
        {"printer add Office", "printer add: needs --port PORT"},
        {"printer add --port VOLAX1", "usage: volaxctl printer add NAME --port PORT"},
        {"printer add A,B --port VOLAX1", "holds no comma or backslash"},
        {"printer add Office --port VOLAX1 --document D", "--document belongs to print and printer print"},
        {"printer add Office --port VOLAX1 --driver=", "the driver name is empty"},
        {"printer delete Office --port VOLAX1", "--port belongs to printer add"},
        {"printer delete Office Extra", "unexpected argument 'Extra'"},
        {"printer print Office", "usage: volaxctl printer print NAME FILE"},
        {"printer print Office x.prn --chunk 4K", "printer print: --chunk belongs to print"},
        {"--root Other printer delete Office", "--root does not apply to printer delete"},
        {"--dll x.dll jobs", "--dll does not apply to jobs"},
        {"add --nt=yes", "option --nt takes no value"},
        {"install --job-manager", "option --job-manager needs a value"},
        {"destination", "destination: needs add, list, delete, pause or resume"},
    };
    for (auto& b : bad) {
        r = Volaxctl(b.arguments);
        CHECK_EQ(r.exitCode, 2u);
        CHECK(Has(r, b.message));
    }
    // /LANG picks the language module over the system's (English here); anywhere on the line.
    r = Volaxctl("/LANG=DEU destination delete Nobody");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "destination delete: es gibt kein Ziel \"Nobody\""));
    r = Volaxctl("destination delete Nobody /LANG:fra");  // no VOLAX.FRA: the system's language
    CHECK(Has(r, "destination delete: there is no destination \"Nobody\""));
    // Every command's refusals and reports are German with the German module (1252 text).
    struct GERMAN {
        const char* arguments;
        unsigned exitCode;
        const char* message;
    } german[] = {
        {"printer add P", 2, "printer add: braucht --port PORT"},
        {"printer print P \"\"", 2, "printer print: der Dateiname ist leer"},
        {"install", 2, "install: braucht --job-manager PATH"},
        {"install --job-manager C:\\no\\runhaven.exe", 1, "install: das Programm der Auftragsverwaltung wurde nicht gefunden"},
        {"jobs retry x", 2, "jobs retry: braucht eine Auftragsnummer"},
        {"configure", 2, "configure: braucht einen Anschlussnamen"},
        {"destination add raw X 1.2.3", 2, "'1.2.3' ist keine IPv4-Adresse"},
        {"--dll C:\\no\\such.dll enum", 1, "Monitor-DLL nicht gefunden: C:\\no\\such.dll"},
        {"manager status", 0, "Programm: "},
    };
    for (const GERMAN& g : german) {
        r = Volaxctl(std::string("/LANG=DEU ") + g.arguments);
        CHECK_EQ(r.exitCode, g.exitCode);
        CHECK(Has(r, g.message));
    }

    r = Volaxctl("--root " + std::string(256, 'r') + " enum");
    CHECK_EQ(r.exitCode, 2u);
    CHECK(Has(r, "at most 255"));

    r = Volaxctl("--dll C:\\no\\such.dll enum");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "monitor DLL not found: C:\\no\\such.dll"));
}

static void CheckInstall() {
    // Only a job manager is installed: the program must answer the version switch as one.
    char stub[MAX_PATH], dir[MAX_PATH];
    GetTempPathA(sizeof stub, stub);
    lstrcatA(stub, "volaxctl test runhaven.exe");
    CloseHandle(CreateFileA(stub, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));  // not a program
    ProgramDirectory(dir, sizeof dir);
    const std::string bin = dir;
    struct {
        std::string program;
        const char* message;
    } refused[] = {
        {"C:\\missing\\runhaven.exe", "job manager's program was not found"},
        {stub, "is not a job manager: it cannot be started (error "},
        {bin + "volaxctl.exe", "volaxctl.exe is not a job manager: started with --version it ended with code 0, not the job manager's answer"},
    };
    for (auto& b : refused) {
        RunRESULT r = Volaxctl(Root() + "install --job-manager \"" + b.program + "\"");
        CHECK_EQ(r.exitCode, 1u);
        CHECK(Has(r, b.message));
        CHECK(!KeyExists(kRoot));
    }
    DeleteFileA(stub);
    // Nothing installed yet: a port has no place, and the refusal says why.
    RunRESULT early = Volaxctl(Root() + "port add VOLAX7 --destinations \"\"");
    CHECK_EQ(early.exitCode, 1u);
    CHECK(Has(early, "port add failed: the monitor is not installed (no ExePath)"));
    CHECK(!KeyExists(kRoot));

    std::string self = bin + "runhaven.exe";
    RunRESULT r = Volaxctl(Root() + "install --job-manager \"" + self + "\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "Wine"));  // and so the spooler is not told
    CHECK(KeyExists(Ports()));
    HKEY key;
    char value[MAX_PATH + 1] = {};
    DWORD type = 0, size = sizeof value;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ, &key), ERROR_SUCCESS);
    CHECK_EQ(RegQueryValueExA(key, MONITOR_VALUE_EXE_PATH, NULL, &type, (LPBYTE)value, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    CHECK_EQ(type, (DWORD)REG_SZ);
    CHECK_STREQ(value, self.c_str());
    CHECK_EQ(size, (DWORD)self.size() + 1);
}

// The default value of a port's key as bytes; "missing" without one.
static std::string StoredList(const std::string& port) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (Ports() + "\\" + port).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "no key";
    char data[256];
    DWORD size = sizeof data, type = 0;
    LONG r = RegQueryValueExA(key, NULL, NULL, &type, (LPBYTE)data, &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_MULTI_SZ ? std::string(data, size) : "missing";
}

// Runs after CheckInstall: port set and port show store and read a port's list as the dialog
// does, and refuse what the dialog could not have ticked.
static void CheckPortLists() {
    CreateKey(Ports() + "\\VOLAX5");
    CHECK_EQ(Volaxctl("destination add raw PL1 192.0.2.1").exitCode, 0u);
    CHECK_EQ(Volaxctl("destination add device PL2 NUL").exitCode, 0u);

    RunRESULT r = Volaxctl(Root() + "port set VOLAX5 --destinations pl2,LPT1:,PL1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port VOLAX5: destinations PL2, LPT1:, PL1"));
    const std::string stored = std::string("PL2\0LPT1:\0PL1\0\0", 15);  // as the dialog spells them
    CHECK(StoredList("VOLAX5") == stored);
    r = Volaxctl(Root() + "port show volax5");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port volax5: 3 destinations"));
    CHECK(Has(r, "  PL2\r\n  LPT1:\r\n  PL1\r\n") || Has(r, "  PL2\n  LPT1:\n  PL1\n"));
    r = Volaxctl(Root() + "enum 2");
    CHECK(Has(r, "PL2, LPT1:, PL1"));

    struct {
        const char* arguments;
        unsigned exitCode;
        const char* message;
    } refused[] = {
        {"port set VOLAX5 --destinations PL1,NOSUCH", 1, "the port dialog offers no destination NOSUCH (it offers: "},
        {"port set VOLAX5 --destinations PL1,pl1", 2, "pl1 is listed twice"},
        {"port set VOLAX5 --destinations PL1,,PL2", 2, "--destinations holds an empty name"},
        {"port set VOLAX5", 2, "port set: needs --destinations A,B,..."},
        {"port set VOLAX5 --destinations", 2, "option --destinations needs a value"},
        {"port set NOPORT --destinations PL1", 1, "port NOPORT does not exist"},
        {"port show NOPORT", 1, "port NOPORT does not exist"},
        {"port set VOLAX5\\Sub --destinations PL1", 2, "holds no backslash"},
        {"port show VOLAX5 --destinations PL1", 2, "port show: --destinations belongs to port add and port set"},
    };
    for (auto& b : refused) {
        r = Volaxctl(Root() + b.arguments);
        CHECK_EQ(r.exitCode, b.exitCode);
        CHECK(Has(r, b.message));
        CHECK(StoredList("VOLAX5") == stored);  // unchanged
    }
    CHECK(!KeyExists(Ports() + "\\NOPORT"));
    CHECK(!KeyExists(Ports() + "\\VOLAX5\\Sub"));

    // A destination deleted since is shown as not found; an empty list is stored as the dialog
    // stores one.
    CHECK_EQ(Volaxctl("destination delete PL1").exitCode, 0u);
    r = Volaxctl(Root() + "port show VOLAX5");
    CHECK(Has(r, "PL1  (not found: the port dialog does not offer it)"));
    CHECK(r.output.find("PL2  (not found") == std::string::npos);
    r = Volaxctl(Root() + "port set VOLAX5 --destinations \"\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(StoredList("VOLAX5") == std::string("\0", 1));
    CHECK(Has(Volaxctl(Root() + "port show VOLAX5"), "port VOLAX5: 0 destinations (its jobs are not delivered)"));
    CHECK_EQ(Volaxctl("destination delete PL2").exitCode, 0u);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (Ports() + "\\VOLAX5").c_str());
}

// The policy runhaven reads for `port`; "missing" without one.
static std::string StoredPolicy(const std::string& port) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (MANAGER_PORTS_KEY "\\" + port).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "missing";
    char text[64] = {};
    DWORD size = sizeof text - 1, type = 0;
    LONG r = RegQueryValueExA(key, MANAGER_PORT_VALUE_POLICY, NULL, &type, (LPBYTE)text, &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_SZ ? text : "missing";
}

// Runs after CheckInstall: port add and port delete make and remove ports by script as the
// dialog would, with the dialog's name checks; --policy is stored where runhaven reads it.
static void CheckPortScripts() {
    CHECK_EQ(Volaxctl("destination add device PS1 NUL").exitCode, 0u);
    CreateKey(Ports() + "\\VOLAX1");
    CreateKey(Ports() + "\\VOLAX2");

    // Without a name: the lowest name no port bears, as the dialog proposes it.
    RunRESULT r = Volaxctl(Root() + "port add --destinations ps1,LPT1:");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port VOLAX3 added: destinations PS1, LPT1:"));
    CHECK(StoredList("VOLAX3") == std::string("PS1\0LPT1:\0\0", 11));
    CHECK(StoredPolicy("VOLAX3") == "missing");
    r = Volaxctl(Root() + "port show VOLAX3");
    CHECK(Has(r, "port VOLAX3: policy round robin (the default)"));

    r = Volaxctl(Root() + "port add Script1 --destinations \"\" --policy FailOver");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port Script1 added: destinations (none)"));
    CHECK(Has(r, "port Script1: policy failover"));
    CHECK(StoredList("Script1") == std::string("\0", 1));
    CHECK(StoredPolicy("Script1") == "failover");

    // Each refusal adds nothing: no port key, no policy.
    const std::string tooLong(64, 'n');
    struct {
        std::string arguments;
        unsigned exitCode;
        const char* message;
    } refused[] = {
        {"port add Script2", 2, "port add: needs --destinations A,B,..."},
        {"port add Script2 --destinations PS1 --policy random", 2,
         "port add: the policy is round robin, failover or copies, not 'random'"},
        {"port add Script2 --destinations PS1,,LPT1:", 2, "--destinations holds an empty name"},
        {"port add Script2 --destinations PS1,ps1", 2, "ps1 is listed twice"},
        {"port add Script2 --destinations NOSUCH", 1, "the port dialog offers no destination NOSUCH"},
        {"port add Script2 A --destinations PS1", 2, "unexpected argument 'A'"},
        {"port add \"\" --destinations PS1", 1, "the port's name is empty; no port added"},
        {"port add " + tooLong + " --destinations PS1", 1, "a port's name has at most 63 characters"},
        {"port add Script,2 --destinations PS1", 1, "a port's name holds no \\ and no comma, not 'Script,2'"},
        {"port add Script\\2 --destinations PS1", 1, "a port's name holds no \\ and no comma"},
        {"port add volax1 --destinations PS1", 1, "the name volax1 is in use already"},
        {"port add ps1 --destinations PS1", 1, "the name ps1 is in use already"},     // a destination
        {"port add LPT1: --destinations PS1", 1, "the name LPT1: is in use already"}, // the spooler's
        {"port delete Script2", 1, "port Script2 does not exist (add it with 'volaxctl port add Script2"},
        {"port set Script2 --policy failover", 1, "port Script2 does not exist"},
        {"port set Script1 --policy bogus", 2, "the policy is round robin, failover or copies, not 'bogus'"},
        {"port set Script1", 2, "needs --destinations A,B,... (--destinations \"\" empties the list) or --policy"},
    };
    for (auto& b : refused) {
        r = Volaxctl(Root() + b.arguments);
        CHECK_EQ(r.exitCode, b.exitCode);
        CHECK(Has(r, b.message));
        CHECK(!KeyExists(Ports() + "\\Script2") && StoredPolicy("Script2") == "missing");
        CHECK(StoredPolicy("Script1") == "failover");
    }
    CHECK(!KeyExists(Ports() + "\\" + tooLong));
    CHECK(StoredList("VOLAX1") == "missing");  // the taken port's key as it was

    // port set: the policy alone, or with the list; port show names what runhaven will use.
    r = Volaxctl(Root() + "port set Script1 --policy COPIES");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port Script1: policy copies"));
    CHECK(r.output.find("destinations") == std::string::npos);
    CHECK(StoredList("Script1") == std::string("\0", 1));
    CHECK(StoredPolicy("Script1") == "copies");
    r = Volaxctl(Root() + "port set Script1 --destinations PS1 --policy \"round robin\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port Script1: destinations PS1"));
    CHECK(StoredPolicy("Script1") == "round robin");
    SetString(MANAGER_PORTS_KEY "\\Script1", MANAGER_PORT_VALUE_POLICY, "fastest");
    r = Volaxctl(Root() + "port show Script1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port Script1: policy round robin (the stored \"fastest\" is no policy; valid: round robin, failover or copies)"));
    CHECK(Has(r, "port Script1: 1 destination"));

    // port delete: the key with its list, and the policy, so that a port made later under the
    // name starts with the default.
    r = Volaxctl(Root() + "port delete script1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port script1 deleted"));
    CHECK(!KeyExists(Ports() + "\\Script1"));
    CHECK(!KeyExists(MANAGER_PORTS_KEY "\\Script1"));
    CHECK(Volaxctl(Root() + "port add Script1 --destinations PS1").exitCode == 0u);
    CHECK(Has(Volaxctl(Root() + "port show Script1"), "policy round robin (the default)"));

    for (const char* port : {"Script1", "VOLAX3"}) CHECK_EQ(Volaxctl(Root() + "port delete " + port).exitCode, 0u);
    CHECK(!KeyExists(Ports() + "\\VOLAX3"));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (Ports() + "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (Ports() + "\\VOLAX2").c_str());
    CHECK_EQ(Volaxctl("destination delete PS1").exitCode, 0u);
}

// Runs after CheckInstall: the monitor key and its ports key exist.
static void CheckPortCommands() {
    RunRESULT r = Volaxctl(Root() + "delete VOLAX9");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: port VOLAX9 does not exist"));

    // A port key with keys below it goes as a whole, and only it.
    CreateKey(Ports() + "\\VOLAX1\\Deep\\Deeper");
    CreateKey(Ports() + "\\VOLAX1\\Other");
    CreateKey(Ports() + "\\VOLAX2\\Sub");
    r = Volaxctl(Root() + "delete volax1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "port volax1 deleted"));
    CHECK(!KeyExists(Ports() + "\\VOLAX1"));
    CHECK(KeyExists(Ports() + "\\VOLAX2\\Sub"));

    // A port key that cannot be removed (here: keys nested deeper than the monitor follows) is
    // a failure, with the registry's code; it is not reported as deleted.
    std::string deep = Ports() + "\\VOLAX3";
    for (int i = 0; i < 34; ++i) deep += "\\D";
    CreateKey(deep);
    r = Volaxctl(Root() + "delete VOLAX3");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: DeletePort failed: error 5: "));
    CHECK(KeyExists(Ports() + "\\VOLAX3"));
    for (std::string key = deep; key.size() > Ports().size(); key.resize(key.rfind('\\')))
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    CHECK(!KeyExists(Ports() + "\\VOLAX3"));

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
    CHECK(Has(r, "volaxctl: port VOLAX77 does not exist"));  // the monitor's ERROR_UNKNOWN_PORT, in words

    // Without the ports key there is no port to delete or configure, and volaxctl says where it
    // looked (the monitor itself would answer DeletePort with 0x80040152).
    CHECK_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, Ports().c_str()), ERROR_SUCCESS);
    for (const char* command : {"delete VOLAX1", "configure VOLAX1"}) {
        r = Volaxctl(Root() + command);
        CHECK_EQ(r.exitCode, 1u);
        CHECK(Has(r, "volaxctl: port VOLAX1 does not exist (the monitor lists no ports: is it installed?)"));
    }
    CHECK(!KeyExists(Ports()));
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

// ---- volaxctl's own logic, against fake_monitor.dll ----

static std::string FakeLogPath() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "volaxctl_fake.log";
}

static std::string ReadFileText(const std::string& path) {
    std::string text;
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE) return text;
    char buffer[65536];
    DWORD got;
    while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0) text.append(buffer, got);
    CloseHandle(in);
    return text;
}

// Runs volaxctl on the fake monitor; `log` receives the calls the monitor saw.
static RunRESULT Fake(const std::string& arguments, std::string* log) {
    std::string path = FakeLogPath();
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("VOLAX_FAKE_LOG", path.c_str());
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    RunRESULT r = Volaxctl(std::string("--dll \"") + dir + "fake_monitor.dll\" " + arguments);
    *log = ReadFileText(path);
    return r;
}

static bool Logged(const std::string& log, const std::string& text) {
    bool found = log.find(text) != std::string::npos;
    if (!found) printf("  the monitor saw: %s\n", log.c_str());
    return found;
}

static unsigned Fnv(const std::string& data, size_t n) {
    unsigned h = 2166136261u;
    for (size_t i = 0; i < n && i < data.size(); ++i) h = (h ^ (unsigned char)data[i]) * 16777619u;
    return h;
}

static void CheckPrintAndEnumOnFakeMonitor() {
    // A 1.5 MiB sample: large enough for the progress line, not a whole number of chunks.
    std::string data(1536 * 1024 + 123, 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)((i * 7919u) >> 5);
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string sample = std::string(dir) + "volaxctl sample.prn";
    HANDLE out = CreateFileA(sample.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD wrote = 0;
    WriteFile(out, data.data(), (DWORD)data.size(), &wrote, NULL);
    CloseHandle(out);
    char fnv[16];
    wsprintfA(fnv, "fnv=%08x", Fnv(data, data.size()));
    std::string size = std::to_string(data.size());

    std::string log;
    RunRESULT r = Fake("print FAKE1 \"" + sample + "\" --chunk 100000 --printer \"Office printer\" --document Memo", &log);
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Logged(log, "OpenPort FAKE1\nStartDocPort printer=Office printer job=1 level=1 document=Memo datatype=RAW\n"));
    CHECK(Logged(log, "EndDocPort bytes=" + size + " " + fnv + "\nClosePort"));
    size_t writes = 0;
    for (size_t at = log.find("WritePort 100000\n"); at != std::string::npos; at = log.find("WritePort 100000\n", at + 1))
        ++writes;
    CHECK_EQ(writes, data.size() / 100000);
    CHECK(Logged(log, "WritePort " + std::to_string(data.size() % 100000) + "\nEndDocPort"));
    CHECK(Has(r, "100%"));  // the progress line of a large file
    CHECK(Has(r, "printed " + size + " bytes of "));
    CHECK(Has(r, " writes of up to 100000 bytes"));

    // A port that takes less than it is given gets the rest again; the document is named after
    // the file by default.
    r = Fake("print SHORT \"" + sample + "\"", &log);
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Logged(log, "document=volaxctl sample.prn datatype=RAW"));
    CHECK(Logged(log, "EndDocPort bytes=" + size + " " + fnv));

    // A failed write ends the job as the spooler does: EndDocPort and ClosePort all the same.
    r = Fake("print FAILWRITE \"" + sample + "\" --chunk 64K", &log);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: WritePort failed: error 63: "));
    CHECK(Has(r, "failed after 131072 bytes"));
    CHECK(Logged(log, "EndDocPort bytes=131072"));
    CHECK(Logged(log, "ClosePort"));

    // An empty file: nothing reaches the monitor, and volaxctl says it sent nothing.
    std::string empty = std::string(dir) + "volaxctl empty.prn";
    CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    r = Fake("print FAKE1 \"" + empty + "\"", &log);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: print: nothing sent: " + empty + " is empty"));
    CHECK(log.find("OpenPort") == std::string::npos);
    CHECK(r.output.find("printed 0 bytes") == std::string::npos);
    DeleteFileA(empty.c_str());

    r = Fake("print NOPORT \"" + sample + "\"", &log);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "volaxctl: port NOPORT does not exist"));  // OpenPort said error 2: no such key
    CHECK(log.find("StartDocPort") == std::string::npos);
    DeleteFileA(sample.c_str());

    r = Fake("enum 2", &log);
    CHECK_EQ(r.exitCode, 0u);
    // Each column as wide as its longest entry (here the heading "description"), two spaces apart.
    CHECK(Has(r, "FAKE2  Fake Monitor  Fake port    write+read (0x3)"));
    CHECK(Has(r, "2 ports, "));
    r = Fake("--root Some\\Root enum", &log);
    CHECK_EQ(r.exitCode, 0u);
    CHECK(Has(r, "FAKE1\r\nFAKE2\r\n") || Has(r, "FAKE1\nFAKE2\n"));
    CHECK(Logged(log, "InitializeMonitorEx Some\\Root"));

    // FALSE without a code, and an entry the monitor does not offer.
    r = Fake("add", &log);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "AddPort failed (the monitor gave no error code)"));
    CHECK(Logged(log, "AddPort Velmora Fanweave Port"));
    r = Fake("configure FAKE1", &log);
    CHECK_EQ(r.exitCode, 1u);
    CHECK(Has(r, "the monitor offers no ConfigurePort"));
    SetEnvironmentVariableA("VOLAX_FAKE_LOG", NULL);
    DeleteFileA(FakeLogPath().c_str());
}

int main() {
    CheckHelpAndUsage();
    CheckInstall();
    CheckPortLists();
    CheckPortScripts();
    CheckPortCommands();
    CheckUninstall();
    CheckPrintAndEnumOnFakeMonitor();
    return winecheck::Finish("volaxctl_test");
}
