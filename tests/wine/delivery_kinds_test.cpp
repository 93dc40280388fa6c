// runhaven.exe's delivery to a device (Device Ports\<name>, what CreateFileA opens under its
// "Device" value) and to one of the machine's printer ports (a RAW document through Wine's own
// spooler to a printer on that port), with jobs printed through the built volaxmon.dll as the
// spooler would print them. The devices are files; the printer ports are ports of Wine's "Local
// Port" monitor named as file paths (added through its XcvData "AddPort"), with printers made by
// `volaxctl printer add`, so that what a port wrote can be read back and checked by SHA-256.
//
// - A file device takes each job whole and holds only the last one.
// - A device that cannot be opened (its folder is missing) hands the job to the port's next
//   destination; as a port's only destination, the job waits with the reason in its record and
//   in `volaxctl jobs`, and arrives once the folder is there.
// - A printer port with a printer: the job arrives there byte for byte. A printer port that no
//   printer uses: the job waits with "no printer uses the port ..." and arrives once a printer
//   is added on the port.
#include "registry_values.h"
#include "core/registry_layout.h"
#include "program_runner.h"
#include "spool_folder.h"
#include "wine_check.h"
#include "print_job.h"

#include "monitor/monitor_table.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/sha256.h"

#include <winspool.h>

#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const char* const kPorts[] = {"VOLAX1", "VOLAX2", "VOLAX3", "VOLAX4", "VOLAX5", "VOLAX6"};
static const char* const kSettingValues[] = {"SpoolFolder", "RetryPause", "RetryPauseMax", "RetryLimit"};

static MONITOR table;

// One job through the monitor as the spooler would print it, in writes of up to 64 KiB.
static bool Print(const Job& job) {
    return PrintJob(table, job, "Delivery kinds test", 1 << 16);
}

static std::string spoolFolder;

static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

static std::string Digest(const std::string& data) {
    jobmanager::Sha256 h;
    h.Update(data.data(), data.size());
    return h.HexDigest();
}

static bool KeyExists(const std::string& path) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}
// `names`: each destination name followed by its NUL.
static void SetDestinations(const std::string& port, const std::string& names) {
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", names + '\0');
}

static std::wstring Wide(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), (int)s.size(), &w[0], (int)w.size());
    w.resize(n > 0 ? n : 0);
    return w;
}

// A request to Wine's "Local Port" monitor through the spooler ("AddPort", "DeletePort" with
// the port's name); the monitor's answer.
static DWORD LocalPortRequest(const wchar_t* request, const std::string& port) {
    PRINTER_DEFAULTSW defaults = {NULL, NULL, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = NULL;
    if (!OpenPrinterW((LPWSTR)L",XcvMonitor Local Port", &xcv, &defaults)) return GetLastError();
    std::wstring name = Wide(port);
    DWORD needed = 0, status = ERROR_GEN_FAILURE;
    BOOL called = XcvDataW(xcv, request, (PBYTE)name.c_str(), (DWORD)((name.size() + 1) * sizeof(WCHAR)), NULL, 0, &needed,
                           &status);
    ClosePrinter(xcv);
    return called ? status : GetLastError();
}

// Whether the spooler lists `port` among its printer ports.
static bool SpoolerHasPort(const std::string& port) {
    DWORD needed = 0, count = 0;
    EnumPortsA(NULL, 1, NULL, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumPortsA(NULL, 1, buffer.data(), (DWORD)buffer.size(), &needed, &count)) return false;
    const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
    for (DWORD i = 0; i < count; ++i)
        if (ports[i].pName && lstrcmpiA(ports[i].pName, port.c_str()) == 0) return true;
    return false;
}

// The record of the job with this document name, its texts unescaped; empty when none.
static spool::Record RecordOf(const std::string& document) {
    for (spool::Record& r : spool::ReadRecords(spoolFolder))
        if (r["document"] == document) {
            for (auto& field : r) field.second = jobmanager::UnescapeText(field.second);
            return r;
        }
    return spool::Record();
}

// Waits until `done` holds for the records of all `jobs`; prints them and gives false after
// `seconds`.
template <typename Done>
static bool WaitFor(const std::vector<const Job*>& jobs, int seconds, Done done) {
    for (int i = 0; i < seconds * 20; ++i) {
        size_t n = 0;
        for (const Job* job : jobs) {
            spool::Record r = RecordOf(job->document);
            n += !r.empty() && done(r);
        }
        if (n == jobs.size()) return true;
        Sleep(50);
    }
    for (const Job* job : jobs) {
        spool::Record r = RecordOf(job->document);
        printf("  %s: state=%s attempts=%s error=%s\n", job->document.c_str(), r["state"].c_str(), r["attempts"].c_str(),
               r["error"].c_str());
    }
    return false;
}
static bool WaitDelivered(const std::vector<const Job*>& jobs) {
    return WaitFor(jobs, 30, [](spool::Record& r) { return r["state"] == "delivered"; });
}

// Checks that the file at `path` holds exactly the job's bytes.
static void CheckHolds(const std::string& path, const Job& job, const char* what) {
    std::string hex;
    unsigned long long size = 0;
    bool read = spool::FileDigest(path, &hex, &size);
    CHECK(read);
    CHECK_EQ(size, (unsigned long long)job.data.size());
    CHECK_STREQ(hex.c_str(), Digest(job.data).c_str());
    printf("  %s %s holds %llu bytes, sha256 %s (%s sent %u bytes)\n", what, path.c_str(), size, hex.c_str(),
           job.document.c_str(), (unsigned)job.data.size());
}

struct Places {
    std::string work;          // the test's folder, for the devices' and the ports' files
    std::string deviceFile;    // Device Ports\KDEVFILE
    std::string deviceFile2;   // Device Ports\KDEVFILE2
    std::string missing;       // a folder that is not there (yet)
    std::string missingFile;   // Device Ports\KDEVGONE, in that folder
    std::string printerPort;   // a Local Port with a printer on it
    std::string laterPort;     // a Local Port that gets its printer only while a job waits
};

// Jobs that arrive: each is printed, delivered, and found whole where its destination writes.
static void DeliveredJobs(const Places& at) {
    struct {
        const char* port;
        const char* document;
        size_t size;
        std::string turn;         // the job's destination in turn
        std::string deliveredTo;  // the destination that takes it
        const char* attempts;
        std::string output;  // the file the destination writes
        const char* what;
    } cases[] = {
        {"VOLAX1", "Device first", 300000, "KDEVFILE", "KDEVFILE", "1", at.deviceFile, "device"},
        // A file device holds only the last job: this shorter job replaces the first whole.
        {"VOLAX1", "Device second", 1000, "KDEVFILE", "KDEVFILE", "1", at.deviceFile, "device"},
        // The device in turn cannot be opened: the job goes on to the next destination.
        {"VOLAX2", "Failover", 5000, "KDEVGONE", "KDEVFILE2", "2", at.deviceFile2, "device"},
        {"VOLAX5", "Printer port", 300000, at.printerPort, at.printerPort, "1", at.printerPort, "printer port"},
    };
    unsigned seed = 100;
    for (auto& c : cases) {
        Job job{c.port, c.document, Pattern(c.size, ++seed)};
        CHECK(Print(job));
        CHECK(WaitDelivered({&job}));
        spool::Record r = RecordOf(job.document);
        CHECK_STREQ(r["destination"].c_str(), c.turn.c_str());
        CHECK_STREQ(r["delivered_to"].c_str(), c.deliveredTo.c_str());
        CHECK_STREQ(r["attempts"].c_str(), c.attempts);
        CHECK_STREQ(r["error"].c_str(), "");
        CheckHolds(c.output, job, c.what);
    }
}

// Jobs whose only destination cannot take them yet: they wait, tried again and again, with the
// reason in the record and in `volaxctl jobs`, and arrive once the cause is gone.
static void WaitingJobs(const Places& at) {
    struct {
        Job job;
        std::string destination;
        std::string error;   // the record's last error while the job waits
        std::string output;  // where the job arrives after the fix
    } cases[] = {
        {{"VOLAX3", "Missing folder", Pattern(20000, 7)}, "KDEVGONE",
         "KDEVGONE: cannot open the device " + at.missingFile + " (error 3)", at.missingFile},
        {{"VOLAX4", "No printer yet", Pattern(40000, 8)}, at.laterPort,
         at.laterPort + ": no printer uses the port " + at.laterPort, at.laterPort},
    };
    std::vector<const Job*> jobs;
    for (auto& c : cases) {
        CHECK(Print(c.job));
        jobs.push_back(&c.job);
    }
    // Two rounds or more, each a failed attempt at the one destination.
    CHECK(WaitFor(jobs, 20, [](spool::Record& r) { return strtoul(r["rounds"].c_str(), NULL, 10) >= 2; }));
    RunRESULT listing = RunProgram("volaxctl.exe", "jobs " + Quoted(spoolFolder));
    CHECK_EQ(listing.exitCode, 0u);
    for (auto& c : cases) {
        spool::Record r = RecordOf(c.job.document);
        CHECK_STREQ(r["state"].c_str(), "queued");
        CHECK_STREQ(r["destination"].c_str(), c.destination.c_str());
        CHECK_STREQ(r["error"].c_str(), c.error.c_str());
        CHECK(strtoul(r["attempts"].c_str(), NULL, 10) >= 2);
        // The spool file is kept while the job waits.
        std::string hex;
        unsigned long long size = 0;
        CHECK(spool::FileDigest(spoolFolder + "\\" + r["file"], &hex, &size) && hex == Digest(c.job.data));
        // volaxctl jobs: the job's line, queued, with the reason as the record has it.
        CHECK(OutputHas(listing, r["file"] + "  queued"));
        CHECK(OutputHas(listing, "\"" + c.job.document + "\": " + c.error));
        printf("  %s waits: %s attempts, last error: %s\n", c.job.document.c_str(), r["attempts"].c_str(),
               r["error"].c_str());
    }
    CHECK(OutputHas(listing, "2 queued"));

    // The causes go: the device's folder is made, and a printer is added on the port.
    CHECK(CreateDirectoryA(at.missing.c_str(), NULL));
    RunRESULT added = RunProgram("volaxctl.exe", "printer add \"Volax kinds later\" --port " + Quoted(at.laterPort));
    CHECK_EQ(added.exitCode, 0u);
    CHECK(OutputHas(added, "added the printer \"Volax kinds later\" on " + at.laterPort));
    CHECK(WaitDelivered(jobs));
    for (auto& c : cases) {
        spool::Record r = RecordOf(c.job.document);
        CHECK_STREQ(r["delivered_to"].c_str(), c.destination.c_str());
        CHECK_STREQ(r["error"].c_str(), "");
        CheckHolds(c.output, c.job, "arrived after the wait:");
    }
}

// A printer on FILE: would ask each job for a file name that nobody is there to give, and the
// spooler would write the job to a file named "FILE:" as if delivered: runhaven refuses it as a
// destination, and the job waits with the reason instead of passing as printed.
static void FileIsRefused() {
    Job job{"VOLAX6", "To FILE:", Pattern(5000, 9)};
    CHECK(Print(job));
    std::vector<const Job*> jobs{&job};
    CHECK(WaitFor(jobs, 20, [](spool::Record& r) { return strtoul(r["rounds"].c_str(), NULL, 10) >= 2; }));
    spool::Record r = RecordOf(job.document);
    CHECK_STREQ(r["state"].c_str(), "queued");
    CHECK_STREQ(r["delivered_to"].c_str(), "");
    CHECK(r["error"] == "FILE:: a printer on FILE: asks for a file name for every job; use a device destination to print to a file");
    printf("  %s waits: %s\n", job.document.c_str(), r["error"].c_str());
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    spoolFolder = spool::PrivateFolder("volax-kinds-spool-");
    Places at;
    at.work = spool::PrivateFolder("volax-kinds-");
    at.deviceFile = at.work + "\\device.prn";
    at.deviceFile2 = at.work + "\\device2.prn";
    at.missing = at.work + "\\not yet";
    at.missingFile = at.missing + "\\device.prn";
    at.printerPort = at.work + "\\printer port.prn";
    at.laterPort = at.work + "\\later port.prn";

    spool::StopJobManager(kClass);
    CHECK(CreateDirectoryA(at.work.c_str(), NULL));
    bool rootExisted = KeyExists(kRoot), portsExisted = KeyExists(std::string(kRoot) + "\\" PORTS_SUBKEY);
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, "SpoolFolder", spoolFolder);
    SetDword(kSettings, "RetryPause", 200);
    SetDword(kSettings, "RetryPauseMax", 400);
    SetDword(kSettings, "RetryLimit", 1000);  // the waiting jobs must not give up while they wait

    struct {
        const char* name;
        std::string device;
    } devices[] = {{"KDEVFILE", at.deviceFile}, {"KDEVFILE2", at.deviceFile2}, {"KDEVGONE", at.missingFile}};
    for (auto& d : devices) {
        RunRESULT r = RunProgram("volaxctl.exe", std::string("destination add device ") + d.name + " " + Quoted(d.device));
        CHECK_EQ(r.exitCode, 0u);
        CHECK(OutputHas(r, std::string("added device destination ") + d.name + ": " + d.device));
    }
    // The printer ports: Wine's local monitor takes a port named as a file path and writes
    // every job sent to it to that file.
    for (const std::string* port : {&at.printerPort, &at.laterPort}) {
        CHECK_EQ(LocalPortRequest(L"AddPort", *port), (DWORD)ERROR_SUCCESS);
        CHECK(SpoolerHasPort(*port));
    }
    RunRESULT added = RunProgram("volaxctl.exe", "printer add \"Volax kinds\" --port " + Quoted(at.printerPort));
    CHECK_EQ(added.exitCode, 0u);
    CHECK(OutputHas(added, "added the printer \"Volax kinds\" on " + at.printerPort));

    SetDestinations("VOLAX1", std::string("KDEVFILE\0", 9));
    SetDestinations("VOLAX2", std::string("KDEVGONE\0KDEVFILE2\0", 19));
    SetDestinations("VOLAX3", std::string("KDEVGONE\0", 9));
    SetDestinations("VOLAX4", at.laterPort + '\0');
    SetDestinations("VOLAX5", at.printerPort + '\0');
    SetDestinations("VOLAX6", std::string("FILE:\0", 6));

    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    bool ready = init && init((LPSTR)kRoot, &table);
    CHECK(ready);
    if (ready) {
        DeliveredJobs(at);
        WaitingJobs(at);
        FileIsRefused();
    }
    CHECK(spool::StopJobManager(kClass));
    if (dll) FreeLibrary(dll);

    // Everything put back: printers, ports, destinations, settings, files.
    for (const char* printer : {"Volax kinds", "Volax kinds later"})
        RunProgram("volaxctl.exe", std::string("printer delete \"") + printer + "\"");
    for (const std::string* port : {&at.printerPort, &at.laterPort}) {
        CHECK_EQ(LocalPortRequest(L"DeletePort", *port), (DWORD)ERROR_SUCCESS);
        CHECK(!SpoolerHasPort(*port));
    }
    for (auto& d : devices) CHECK_EQ(RunProgram("volaxctl.exe", std::string("destination delete ") + d.name).exitCode, 0u);
    for (const char* port : kPorts) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
    if (!portsExisted) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    DeleteValue(kRoot, MONITOR_VALUE_EXE_PATH);
    if (!rootExisted) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    for (const char* value : kSettingValues) DeleteValue(kSettings, value);
    spool::DeleteFolder(at.missing);
    spool::DeleteFolder(at.work);
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("delivery_kinds_test");
}
