// volaxctl's commands for the job manager's side: destination add, list and delete against the
// real registry, jobs over a spool folder of records, and uninstall ending a running runhaven.
#include <winsock2.h>

#include "program_runner.h"
#include "registry_values.h"
#include "core/registry_layout.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "jobmanager/core/job_record.h"

#include <string>

// Runs volaxctl.exe as a child process and checks its exit code and printed text against what it
// left in the registry and on disk. The checks share real HKEY_LOCAL_MACHINE keys: destinations
// and settings below the manager's keys, and monitor ports below kRoot, which is handed over with
// --root. Because of that shared state main runs them in a fixed order, and the destination checks
// delete what they added before the next one starts. The last two checks start a real
// runhaven.exe, so main first points the SpoolFolder setting at a folder of the test's own.
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
// A monitor key of this test's own. Commands that look at a monitor's ports get it through --root;
// destinations are stored below kManager whether or not --root is given.
static const char* kRoot = MONITORS_KEY "\\Volaxctl Delivery Port";

// The arguments go over as one command line, so callers put quotes around a path or name that
// holds blanks.
static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

// Returns false when the key or the value is missing. A value of another type than the one asked
// for still returns true and leaves the output untouched, so callers compare the content as well.
static bool ReadValue(const std::string& path, const char* name, std::string* text, DWORD* number) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    BYTE data[512];
    // The size goes in as the buffer's capacity; a value of more than 512 bytes makes the query
    // fail and so counts as not readable.
    DWORD type = 0, size = sizeof data;
    LONG r = RegQueryValueExA(key, name, NULL, &type, data, &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return false;
    if (type == REG_DWORD && number) *number = *(DWORD*)data;
    if (type == REG_SZ && text) *text = (const char*)data;
    return true;
}

// Expects a registry without destinations at the start: the last check here wants an empty list
// once Front, Office and Share are gone.
static void CheckDestinations() {
    // No port is given, so both the message and the stored DWORD must show the raw default of
    // 9100. The lpr destination below names its port, 1515, and must keep that one instead.
    RunRESULT r = Volaxctl("destination add raw Front 192.0.2.10");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "added RAW destination Front: 192.0.2.10 port 9100"));
    r = Volaxctl("destination add lpr Office printserver office 1515");
    CHECK_EQ(r.exitCode, 0u);
    r = Volaxctl("destination add device Share \\\\server\\printer");
    CHECK_EQ(r.exitCode, 0u);

    std::string text;
    DWORD number = 0;
    std::string raw = std::string(kManager) + "\\" CATEGORY_RAW "\\Front";
    // Reads the registry directly and not through volaxctl, so an error that add and list had in
    // common would still show.
    CHECK(ReadValue(raw, DEST_VALUE_ADDRESS, &text, NULL) && text == "192.0.2.10");
    CHECK(ReadValue(raw, DEST_VALUE_PORT, NULL, &number) && number == 9100);
    std::string lpr = std::string(kManager) + "\\" CATEGORY_LPR "\\Office";
    CHECK(ReadValue(lpr, DEST_VALUE_QUEUE, &text, NULL) && text == "office");
    CHECK(ReadValue(lpr, DEST_VALUE_PORT, NULL, &number) && number == 1515);
    CHECK(ReadValue(std::string(kManager) + "\\" CATEGORY_DEVICE "\\Share", DEST_VALUE_DEVICE, &text, NULL) && text == "\\\\server\\printer");

    r = Volaxctl("destination list");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "Front"));
    CHECK(OutputHas(r, "192.0.2.10 port 9100"));
    CHECK(OutputHas(r, "printserver port 1515, queue office"));
    CHECK(OutputHas(r, "\\\\server\\printer"));

    // In this table exit code 2 stands for a command line that cannot be used, and 1 for a
    // well-formed request that the stored destinations rule out. The first row needs Front to
    // exist still: "front" must clash with it regardless of case, and the message must give the
    // stored spelling.
    struct {
        const char* arguments;
        unsigned exitCode;
        const char* message;
    } bad[] = {
        {"destination add raw front 192.0.2.11", 1, "\"Front\" exists already (TcpIp RAW Port)"},
        {"destination add raw X", 2, "raw needs the server's host name or IPv4 address"},
        {"destination add raw X host 70000", 2, "the port number is 1 to 65535, not '70000'"},
        {"destination add lpr X host \"two words\"", 2, "the queue is printable characters without spaces"},
        {"destination add fax X", 2, "the kind is raw, lpr, ipp or device, not 'fax'"},
        {"destination add raw A\\B host", 2, "without '\\' or ','"},
        {"destination add device D dev extra", 2, "unexpected argument 'extra'"},
        {"destination add ipp X", 2, "ipp needs the printer's URI, ipp://host[:port]/path"},
        {"destination add ipp X ipp://h/p extra", 2, "unexpected argument 'extra'"},
        {"destination add ipp X ipp://h:0/p", 2, "has a port that is not a number from 1 to 65535"},
        {"destination delete Nobody", 1, "there is no destination \"Nobody\""},
        {"destination frob", 2, "destination: unknown subcommand 'frob' (add, list, delete, pause or resume)"},
    };
    for (auto& b : bad) {
        r = Volaxctl(b.arguments);
        CHECK_EQ(r.exitCode, b.exitCode);
        CHECK(OutputHas(r, b.message));
    }
    r = Volaxctl("destination --help");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "destination add lpr NAME HOST [QUEUE [PORT]]"));

    // Deleting a destination says what becomes of the ports that list it: one with others
    // sends its jobs there, one without has nowhere to send them.
    const std::string ports = std::string(kRoot) + "\\" PORTS_SUBKEY;
    // The length is passed because a std::string made from the bare literal would stop at the
    // first null. "Front", null, "Office", null and the closing null make 5+1+6+1+1 = 14 bytes;
    // the lists with one name take 7 and 8.
    SetMultiString(ports + "\\VOLAXD2", NULL, std::string("Front\0Office\0\0", 14));
    SetMultiString(ports + "\\VOLAXD3", NULL, std::string("Front\0\0", 7));
    SetMultiString(ports + "\\VOLAXD4", NULL, std::string("Office\0\0", 8));
    // The name is given in lower case again and must find Front. --root tells volaxctl which
    // monitor's ports to search for lists that hold it.
    r = Volaxctl(std::string("--root \"") + kRoot + "\" destination delete front");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "deleted TcpIp RAW Port destination Front"));
    // Three ports give three outcomes: VOLAXD2 still has Office and gets a note, VOLAXD3 has
    // nothing left and gets a warning, and VOLAXD4 never listed Front and must not be mentioned.
    CHECK(OutputHas(r, "note: port VOLAXD2 still lists Front; its jobs go to its other destinations (Office)"));
    CHECK(OutputHas(r, "volaxctl: warning: port VOLAXD3 listed only Front: its jobs cannot be delivered until it has a "
                       "destination again ('volaxctl port set VOLAXD3 --destinations ...')"));
    CHECK(r.output.find("VOLAXD4") == std::string::npos);
    CHECK(r.output.find("VOLAXD3 still lists") == std::string::npos);
    // These port keys have no subkeys, which RegDeleteKeyA needs. They go before Office is
    // deleted, so no port lists it by then.
    for (const char* port : {"VOLAXD2", "VOLAXD3", "VOLAXD4"}) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ports + "\\" + port).c_str());
    for (const char* name : {"Office", "Share"}) {
        r = Volaxctl(std::string("destination delete ") + name);
        CHECK_EQ(r.exitCode, 0u);
    }
    // The key itself must be gone, not only its values.
    HKEY key;
    CHECK(RegOpenKeyExA(HKEY_LOCAL_MACHINE, raw.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS);
    CHECK(OutputHas(Volaxctl("destination list"), "(none;"));
}

// Opens the key and does not create it, so asking leaves nothing behind. Any failure to open
// counts as absent.
static bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Names and hosts that would be stored wrong, shown twice in the port dialog, break a listing
// or could not be typed again to delete them are refused, and nothing is added.
static void CheckRefusedInput() {
    // Gives the monitor at kRoot a port VOLAXD1, so that adding a destination "volaxd1" with this
    // --root clashes with it, again regardless of case.
    std::string ownPort = std::string(kRoot) + "\\Ports\\VOLAXD1";
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, ownPort.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string root = std::string("--root \"") + kRoot + "\" ";
    // The name column is the key's path below kManager, category first, so that the loop can look
    // for exactly the key a wrongly accepted name would have made. In the row with a tab, the
    // message must show the tab as the four characters \x09 and not print it raw.
    struct {
        std::string arguments;
        unsigned exitCode;
        const char* message;
        const char* name;  // the name that must not have been stored, in its category
    } refused[] = {
        {"destination add raw X 127.0.0.1:9100", 2, "give the port after it (\"127.0.0.1 9100\")", "TcpIp RAW Port\\X"},
        {"destination add lpr X printserver:515 lp", 2, "without a port", "LPR Port\\X"},
        {"destination add raw X 300.1.1.1", 2, "'300.1.1.1' is no IPv4 address", "TcpIp RAW Port\\X"},
        {"destination add raw X 1.2.3", 2, "'1.2.3' is no IPv4 address", "TcpIp RAW Port\\X"},
        {"destination add raw X 192.168.010.1", 2, "is no IPv4 address", "TcpIp RAW Port\\X"},
        {"destination add raw X \"print server\"", 2, "a host is a host name", "TcpIp RAW Port\\X"},
        {"destination add raw \"Tab\tName\" host", 2, "no control characters (tabs, line ends); not 'Tab\\x09Name'",
         "TcpIp RAW Port\\Tab\tName"},
        {"destination add device \"Line\nName\" NUL", 2, "no control characters", "Device Ports\\Line\nName"},
        {"destination add raw \" Lead\" host", 2, "neither starts nor ends with a blank", "TcpIp RAW Port\\ Lead"},
        {"destination add device \"Trail \"", 2, "neither starts nor ends with a blank", "Device Ports\\Trail "},
        {"destination add raw LPT1: host", 1, "\"LPT1:\" is a port of the spooler or of this monitor already",
         "TcpIp RAW Port\\LPT1:"},
        {"destination add device lpt1:", 1, "is a port of the spooler or of this monitor already", "Device Ports\\lpt1:"},
        {root + "destination add device volaxd1", 1, "\"volaxd1\" is a port of the spooler or of this monitor already",
         "Device Ports\\volaxd1"},
        {"destination add raw RAWX 127.0.0.1 --user x", 2, "--user belongs to destination add ipp", "TcpIp RAW Port\\RAWX"},
    };
    for (auto& b : refused) {
        RunRESULT r = Volaxctl(b.arguments);
        CHECK_EQ(r.exitCode, b.exitCode);
        CHECK(OutputHas(r, b.message));
        // Exit code and message alone would not show a key written before the refusal, so the
        // registry is checked after each row.
        CHECK(!KeyExists(std::string(kManager) + "\\" + b.name));
    }
    // The same monitor port name is a destination's own below another monitor's key.
    RunRESULT r = Volaxctl("destination add device volaxd1 NUL");
    CHECK_EQ(r.exitCode, 0u);
    // The port at kRoot still exists while this destination is added without --root and deleted
    // again, which shows that only the chosen monitor's ports count.
    CHECK_EQ(Volaxctl("destination delete volaxd1").exitCode, 0u);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ownPort.c_str());

    // A character of the ANSI code page is taken; one it cannot hold is refused, whether it
    // would arrive as '?' or as a look-alike.
    r = RunProgramW("volaxctl.exe", L"destination add device Caf\u00e9 NUL");
    CHECK_EQ(r.exitCode, 0u);
    // U+00E9 is the single byte 0xE9 in code page 1252, so the ANSI registry call finds the key
    // under "Caf\xe9". The name was passed through RunProgramW so that it reached volaxctl as
    // Unicode.
    CHECK(KeyExists(std::string(kManager) + "\\Device Ports\\Caf\xe9"));
    CHECK_EQ(Volaxctl("destination delete Caf\xe9").exitCode, 0u);
    // Which characters cannot be held depends on the code page, and the message names 1252, so
    // these cases are tried only there.
    if (GetACP() == 1252) {
        for (const wchar_t* name : {L"Ko\u0142o", L"\u4e2d\u6587"}) {  // best fit "Kolo"; "??"
            r = RunProgramW("volaxctl.exe", std::wstring(L"destination add device ") + name + L" NUL");
            CHECK_EQ(r.exitCode, 2u);
            CHECK(OutputHas(r, "characters that the system's ANSI code page (1252) cannot hold"));
        }
        // Looks for the names that a lossy conversion would have stored: the look-alike for the
        // first, and one question mark per character for the second.
        CHECK(!KeyExists(std::string(kManager) + "\\Device Ports\\Kolo"));
        CHECK(!KeyExists(std::string(kManager) + "\\Device Ports\\??"));
    } else {
        printf("  the ANSI code page is %u, not 1252: the refusal of characters it lacks is not tried\n", GetACP());
    }
}

// A printer of our own: a listener on a free port of 127.0.0.1 whose connections the system
// accepts while nobody reads them. Its port, or 0 when it cannot listen.
static unsigned ListenOnFreePort(SOCKET* listener) {
    WSADATA data;
    *listener = INVALID_SOCKET;
    // Winsock must be started before the first socket call. The listener was set to INVALID_SOCKET
    // before this, so the caller can test it on each failure path.
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed address leaves sin_port at 0, which makes bind choose a free port; getsockname
    // below reads back which one it was.
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.1");
    int size = sizeof at;
    // The calls run left to right and stop at the first failure, so a socket may or may not exist
    // when the branch is entered. With listen active, the system completes up to a few connections
    // by itself, and no accept is needed.
    if (s == INVALID_SOCKET || bind(s, (sockaddr*)&at, sizeof at) != 0 || listen(s, 4) != 0 ||
        getsockname(s, (sockaddr*)&at, &size) != 0) {
        if (s != INVALID_SOCKET) closesocket(s);
        return 0;
    }
    *listener = s;
    // The port is kept in network byte order and has to be turned round before it can go on a
    // command line.
    return ntohs(at.sin_port);
}

// destination add looks for every kind's printer alike and says what it found; one it cannot
// reach is added with a warning, a device named by nothing that exists is refused.
static void CheckFindings() {
    // The listener stays open until the table has been run, since the Live rows need something
    // that answers on its port.
    SOCKET listener;
    unsigned port = ListenOnFreePort(&listener);
    CHECK(port != 0);
    std::string folder = spool::PrivateFolder("volax-devices-");
    CreateDirectoryA(folder.c_str(), NULL);
    // Only existing.prn is created, as an empty file; new.prn must stay absent so that the two
    // file rows get different findings.
    std::string existing = folder + "\\existing.prn", fresh = folder + "\\new.prn";
    CloseHandle(CreateFileA(existing.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    const std::string live = std::to_string(port);
    struct {
        std::string arguments;
        unsigned exitCode;
        const char* key;   // the destination's key, when it is added
        std::string says;  // what was found, or the warning, or the refusal
    } cases[] = {
        {"raw Live 127.0.0.1 " + live, 0, "TcpIp RAW Port\\Live", "a printer answers at 127.0.0.1 port " + live},
        {"lpr LiveName localhost lp " + live, 0, "LPR Port\\LiveName", "localhost resolves to 127.0.0.1"},
        {"raw Dead 127.0.0.1 9", 0, "TcpIp RAW Port\\Dead",
         "volaxctl: warning: no printer answers at 127.0.0.1 port 9 (cannot connect to 127.0.0.1 port 9: error "},
        {"raw Bad no.such.host.invalid", 0, "TcpIp RAW Port\\Bad",
         "volaxctl: warning: the host name no.such.host.invalid does not resolve (error "},
        {"lpr BadLpr no.such.host.invalid", 0, "LPR Port\\BadLpr", "it is added all the same"},
        {"device DevNul NUL", 0, "Device Ports\\DevNul", "the device NUL opens"},
        {"device DevFile \"" + existing + "\"", 0, "Device Ports\\DevFile", "the file " + existing + " exists; each job replaces it"},
        {"device DevNew \"" + fresh + "\"", 0, "Device Ports\\DevNew", "the file " + fresh + " does not exist yet; the first job makes it"},
        {"device DevGone \"" + folder + "\\no such folder\\x.prn\"", 0, "Device Ports\\DevGone",
         "cannot be opened now (error 3: "},
        {"device NoDevice", 2, NULL, "there is no device, printer share or file NoDevice to write to; give it after the name"},
    };
    for (auto& c : cases) {
        RunRESULT r = Volaxctl("destination add " + c.arguments);
        CHECK_EQ(r.exitCode, c.exitCode);
        CHECK(OutputHas(r, c.says));
        if (c.key) {
            CHECK(KeyExists(std::string(kManager) + "\\" + c.key));
            // The name follows the category's backslash: in "TcpIp RAW Port\Live" that is at index
            // 14, so substr(15) gives "Live". Deleting each destination at once leaves the
            // registry as the row found it.
            std::string name = c.key;
            CHECK_EQ(Volaxctl("destination delete " + name.substr(name.find('\\') + 1)).exitCode, 0u);
        }
    }
    CHECK(!KeyExists(std::string(kManager) + "\\Device Ports\\NoDevice"));
    CHECK(GetFileAttributesA(fresh.c_str()) == INVALID_FILE_ATTRIBUTES);  // looked for, not made
    // The folder must be empty before RemoveDirectoryA can remove it.
    DeleteFileA(existing.c_str());
    RemoveDirectoryA(folder.c_str());
    if (listener != INVALID_SOCKET) closesocket(listener);
}

// Writes three job records by hand, one each queued, delivered and failed, and lists them by
// folder argument, by setting and in German. No job manager has to run for this, and no .prn files
// are made: the records alone feed the listing.
static void CheckJobs() {
    std::string folder = spool::PrivateFolder("volax-jobs-");
    CreateDirectoryA(folder.c_str(), NULL);
    const jobmanager::JobState states[] = {jobmanager::JobState::kQueued, jobmanager::JobState::kDelivered,
                                           jobmanager::JobState::kFailed};
    for (int i = 0; i < 3; ++i) {
        jobmanager::JobRecord record;
        record.file = "job-0000" + std::to_string(i + 1) + ".prn";
        record.names.port = "VOLAX1";
        record.names.document = "Report " + std::to_string(i + 1);
        record.size = 1000u * (i + 1);
        record.destination = "Front";
        record.state = states[i];
        // The delivered job went to another destination than the one it was queued for, so the
        // listing must show Office and not Front.
        record.deliveredTo = i == 1 ? "Office" : "";
        record.attempts = 3 * i + 1;
        // The failed one as runhaven records a failure: its reason as codes beside the English.
        if (i == 2) {
            jobmanager::FailureREASON member, why;
            member.code = "on-member";
            member.details = {"Front"};
            why.code = "cannot-connect";
            why.details = {"10.0.0.5", "9100", "error 10061: refused"};
            jobmanager::SetJobError(&record, {member, why});
        }
        std::string text = jobmanager::FormatJobRecord(record);
        // The record has the job's name with .txt in place of .prn, so job-00001.txt describes
        // job-00001.prn.
        HANDLE f = CreateFileA((folder + "\\job-0000" + std::to_string(i + 1) + ".txt").c_str(), GENERIC_WRITE, 0, NULL,
                               CREATE_ALWAYS, 0, NULL);
        DWORD n;
        WriteFile(f, text.data(), (DWORD)text.size(), &n, NULL);
        CloseHandle(f);
    }
    // Run before the setting is written, so this result must come from the folder on the command
    // line.
    RunRESULT r = Volaxctl("jobs \"" + folder + "\"");
    CHECK_EQ(r.exitCode, 0u);
    // Without a folder: the job manager's own setting.
    HKEY settings;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &settings);
    // The size counts the terminating null, as REG_SZ data must include it.
    RegSetValueExA(settings, "SpoolFolder", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
    RegCloseKey(settings);
    RunRESULT byDefault = Volaxctl("jobs");
    CHECK(OutputHas(byDefault, "spool folder: " + folder));
    CHECK(OutputHas(byDefault, "1 queued, 0 printing, 1 delivered, 1 failed, 0 cancelled"));
    CHECK(OutputHas(r, "1 queued, 0 printing, 1 delivered, 1 failed, 0 cancelled"));
    CHECK(OutputHas(r, "job-00002.prn  delivered VOLAX1     Office"));
    CHECK(OutputHas(r, "\"Report 3\": Front: cannot connect to 10.0.0.5 port 9100: error 10061: refused"));
    // In German: the window's state words and the reason in the module's words; the system's
    // own message stays as it came.
    RunRESULT german = Volaxctl("/LANG=DEU jobs \"" + folder + "\"");
    CHECK(OutputHas(german, "1 wartend, 0 im Druck, 1 geliefert, 1 fehlgeschlagen, 0 abgebrochen"));
    CHECK(OutputHas(german, "job-00002.prn  geliefert"));
    CHECK(OutputHas(german, "job-00003.prn  fehlgeschlagen"));
    CHECK(OutputHas(german, "\"Report 3\": Front: keine Verbindung zu 10.0.0.5 Port 9100: error 10061: refused"));
    spool::DeleteFolder(folder);
    // The setting still names the folder just deleted, so the command must fail and say so. main
    // writes a new folder into the setting afterwards.
    r = Volaxctl("jobs");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "does not exist"));
}

// Needs that no job manager is running, or the wait below would take the other one's window for
// that of the process started here.
static void CheckUninstallEndsTheJobManager() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    RunRESULT r = Volaxctl(std::string("--root \"") + kRoot + "\" install --job-manager \"" + dir + "runhaven.exe\"");
    CHECK_EQ(r.exitCode, 0u);
    // The program's path is quoted because the directory may hold blanks, and CreateProcessA gets
    // no separate program name to go by.
    std::string line = std::string("\"") + dir + "runhaven.exe\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    // Waits until the window exists, up to 200 times 50 ms or about 10 seconds, since
    // CreateProcessA returns before the program has set itself up.
    for (int i = 0; i < 200 && !FindWindowA(MANAGER_WINDOW_CLASS, NULL); ++i) Sleep(50);
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL);
    r = Volaxctl(std::string("--root \"") + kRoot + "\" uninstall");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "ended the job manager (runhaven.exe)"));
    // The handle from CreateProcessA stays valid after the process ends, so this proves that the
    // process itself is gone and not just its window.
    CHECK(WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0);
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) == NULL);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// A job the running job manager is delivering to one of the monitor's ports stops an uninstall,
// which names it; --force goes on, stops the delivery and says so. Queued jobs stay in the
// spool folder and are named; both say what is kept.
static void CheckUninstallWithJobs(const std::string& spoolFolder) {
    // The folder passed in must be the one in the SpoolFolder setting, because uninstall is given
    // no folder and has to find these jobs through the job manager's settings.
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    const std::string root = std::string("--root \"") + kRoot + "\" ";
    CHECK_EQ(Volaxctl(root + "install --job-manager \"" + dir + "runhaven.exe\"").exitCode, 0u);
    HKEY port;
    // Uninstall counts only jobs on ports of this monitor, so VOLAX1 must exist below kRoot before
    // it runs.
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\Ports\\VOLAX1").c_str(), &port), ERROR_SUCCESS);
    RegCloseKey(port);
    std::string line = std::string("\"") + dir + "runhaven.exe\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    for (int i = 0; i < 200 && !FindWindowA(MANAGER_WINDOW_CLASS, NULL); ++i) Sleep(50);
    // Job 42 is being delivered through this monitor's port, 43 through a port it does not
    // have, 44 waits on this monitor's port.
    struct {
        int number;
        const char* port;
        jobmanager::JobState state;
    } jobs[] = {{42, "VOLAX1", jobmanager::JobState::kPrinting},
                {43, "OTHER9", jobmanager::JobState::kPrinting},
                {44, "VOLAX1", jobmanager::JobState::kQueued}};
    for (auto& j : jobs) {
        jobmanager::JobRecord record;
        std::string stem = "job-000" + std::to_string(j.number);
        record.file = stem + ".prn";
        record.names.port = j.port;
        record.state = j.state;
        // The data file is written before the record that names it, so a record never appears
        // without its data. The stem for 42 is "job-000" + "42", which is job-00042.
        for (const std::string& name : {stem + ".prn", stem + ".txt"}) {
            std::string text = name == stem + ".txt" ? jobmanager::FormatJobRecord(record) : "data";
            HANDLE f = CreateFileA((spoolFolder + "\\" + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            DWORD n;
            WriteFile(f, text.data(), (DWORD)text.size(), &n, NULL);
            CloseHandle(f);
        }
    }
    RunRESULT r = Volaxctl(root + "uninstall");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "uninstall: refused: the monitor's ports are in use"));
    CHECK(OutputHas(r, "job job-00042.prn (port VOLAX1), being delivered now"));
    // Job 43 is being printed too, but through a port of no concern to this monitor, so it must
    // not be given as a reason.
    CHECK(r.output.find("job-00043") == std::string::npos);
    // A refusal must change nothing: the monitor's key is still there and the job manager still
    // runs. The --force call below depends on both.
    CHECK(KeyExists(kRoot));
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) != NULL);
    r = Volaxctl(root + "uninstall --force");
    CHECK_EQ(r.exitCode, 0u);
    // Job 42 goes back to the queue and is not lost, while job 44, which had not started, is only
    // reported as kept.
    CHECK(OutputHas(r, "stopped the delivery of job job-00042.prn (port VOLAX1); it stays queued in " + spoolFolder));
    CHECK(OutputHas(r, "kept job job-00044.prn (port VOLAX1) in " + spoolFolder + ", not yet delivered"));
    CHECK(OutputHas(r, "kept: the job manager's destinations and settings (HKEY_LOCAL_MACHINE\\" MANAGER_KEY
                       ") and its spool folder " + spoolFolder));
    CHECK(!KeyExists(kRoot));
    CHECK(WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The message is not taken at its word: the queued job's data file must still be on disk after
    // the forced uninstall.
    CHECK(GetFileAttributesA((spoolFolder + "\\job-00044.prn").c_str()) != INVALID_FILE_ATTRIBUTES);
}

// runhaven's spool folder for this test: a temporary one, removed at the end.
static std::string TempSpool() {
    return spool::PrivateFolder("volax-ctl-spool-");
}

int main() {
    // A job manager left running would satisfy the window checks further down, so it is stopped
    // first.
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    CheckDestinations();
    CheckRefusedInput();
    CheckFindings();
    CheckJobs();
    // Comes after CheckJobs, which points the same setting at its own folder and then deletes that
    // folder.
    std::string spoolFolder = TempSpool();
    HKEY settings;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &settings);
    // Must be written before runhaven.exe is started, so that it works in the test's folder and
    // not in one set up on this machine.
    RegSetValueExA(settings, "SpoolFolder", 0, REG_SZ, (const BYTE*)spoolFolder.c_str(), (DWORD)spoolFolder.size() + 1);
    RegCloseKey(settings);
    CheckUninstallEndsTheJobManager();
    CheckUninstallWithJobs(spoolFolder);
    // By now the last job manager has ended, so it no longer uses the folder. The settings key
    // goes last, and with it the reference to the deleted folder.
    spool::DeleteFolder(spoolFolder);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    return winecheck::Finish("volaxctl_delivery_test");
}
