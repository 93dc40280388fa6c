// Files planted in runhaven.exe's spool folder by someone who may write there but nowhere
// else: records whose "file=" line names a path outside the folder or another job's file are
// no job's; runhaven neither prints, deletes nor overwrites what they name, reports them in
// runhaven.log and leaves them as they are, and volaxctl jobs says so too. Copies of records
// left by a replacement cut short ("job-NNNNN.txt.new") are only read by volaxctl jobs;
// runhaven at its start takes back the one whose job still has its data and removes a stale
// one, which would bring back a job done with. The folder's logs are rotated at their size.
#include "print_job.h"
#include "program_runner.h"
#include "registry_values.h"
#include "slow_sinks.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const size_t kLogSize = 4 << 20;  // where jobs.log and delivery.log are rotated

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

static bool Write(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    BOOL ok = WriteFile(f, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    CloseHandle(f);
    return ok != FALSE;
}

static std::string JobFile(unsigned number) {
    char name[32];
    snprintf(name, sizeof name, "job-%05u", number);
    return name;
}

static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

static std::string Read(const std::string& path) {
    std::string text;
    return spool::ReadWhole(path, &text) ? text : std::string("(missing)");
}

static std::string Digest(const std::string& data) {
    jobmanager::Sha256 h;
    h.Update(data.data(), data.size());
    return h.HexDigest() + " " + std::to_string(data.size());
}

// A record as runhaven writes one, queued for port VOLAX1 and its destination S1.
static std::string Record(const std::string& file, const std::string& document, size_t size, const char* state) {
    return "file=" + file + "\r\nport=VOLAX1\r\nprinter=Planted\r\ndocument=" + document + "\r\nsize=" +
           std::to_string(size) + "\r\ndestination=S1\r\nstate=" + state + "\r\nattempts=0\r\nrounds=0\r\n";
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    spool::StopJobManager(kClass);
    DeleteFileA((bin + "runhaven.log").c_str());
    // base\victim2.txt, base\inner\victim1.doc, base\inner\spool: "..\" from the folder is inner.
    std::string base = spool::PrivateFolder("volax-planted-"), inner = base + "\\inner", folder = inner + "\\spool";
    CreateDirectoryA(base.c_str(), NULL);
    CreateDirectoryA(inner.c_str(), NULL);
    CreateDirectoryA(folder.c_str(), NULL);

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SlowSinks sinks("planted-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    unsigned s1 = sinks.Start("S1", "sink 4194304");
    CHECK(s1 != 0);

    const std::string victim1 = "a user's document, not to be printed\r\n", victim2 = "a user's own text file\r\n",
                      victim4 = "another document of the user\r\n", data5 = "job five: the one real job\r\n",
                      data7 = "job seven, whose record a kill left as its fresh copy\r\n";
    CHECK(Write(inner + "\\victim1.doc", victim1));
    CHECK(Write(base + "\\victim2.txt", victim2));
    CHECK(Write(inner + "\\victim4.doc", victim4));
    // Queued records naming files outside the folder, and one naming another job's data file;
    // each with a data file of its own, so that runhaven finds it at its start.
    struct Planted {
        unsigned number;
        std::string record;
    } planted[] = {
        {1, Record("..\\victim1.doc", "Planted 1", victim1.size(), "queued")},
        {2, Record("..\\..\\victim2.txt", "Planted 2", victim2.size(), "queued")},
        {3, Record("job-00004.prn", "Planted 3", 9, "queued")},
        {4, Record("..\\victim4.doc", "Planted 4", victim4.size(), "delivered")},
    };
    for (const Planted& p : planted) {
        std::string name = folder + "\\" + JobFile(p.number);
        CHECK(Write(name + ".txt", p.record));
        CHECK(Write(name + ".prn", "data of " + std::to_string(p.number)));
    }
    CHECK(Write(folder + "\\job-00005.txt", Record("job-00005.prn", "Real 5", data5.size(), "queued")));
    CHECK(Write(folder + "\\job-00005.prn", data5));
    // Job 6 was removed by the janitor long ago; a fresh copy of its record stayed behind.
    CHECK(Write(folder + "\\job-00006.txt.new", Record("job-00006.prn", "Stale 6", 10, "queued")));
    // Job 7's record was cut between the two steps of its replacement: only the fresh copy is there.
    CHECK(Write(folder + "\\job-00007.txt.new", Record("job-00007.prn", "Real 7", data7.size(), "queued")));
    CHECK(Write(folder + "\\job-00007.prn", data7));

    // volaxctl jobs only reads: it names the planted records and moves no fresh copy.
    RunRESULT list = Volaxctl("jobs " + folder);
    CHECK_EQ(list.exitCode, 0u);
    CHECK(OutputHas(list, "job-00005.prn"));
    for (unsigned n : {1u, 2u, 3u, 4u}) CHECK(OutputHas(list, "not a job: " + JobFile(n) + ".txt names"));
    CHECK(OutputHas(list, "\"..\\victim1.doc\""));
    CHECK(list.output.find("Planted") == std::string::npos);  // no row for any of them
    CHECK(Exists(folder + "\\job-00006.txt.new") && !Exists(folder + "\\job-00006.txt"));
    CHECK(Exists(folder + "\\job-00007.txt.new") && !Exists(folder + "\\job-00007.txt"));

    std::string key = std::string(kManager) + "\\" CATEGORY_RAW "\\S1";
    SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(key, DEST_VALUE_PORT, s1);
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1", "", std::string("S1\0\0", 4));
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, SETTING_SPOOL_FOLDER, folder);
    SetDword(kSettings, SETTING_CONNECT_TIMEOUT, 1500);
    SetDword(kSettings, SETTING_IO_TIMEOUT, 2000);
    // Logs a line short of their size: the next line goes to a new log, the full one is kept.
    std::string fullLog;
    while (fullLog.size() < kLogSize - 40) fullLog += "an old line of the log, long ago\r\n";
    CHECK(Write(folder + "\\delivery.log", fullLog));
    CHECK(Write(folder + "\\jobs.log", fullLog));
    CHECK(Write(folder + "\\delivery.log.1", "the log before"));
    CHECK_EQ(Volaxctl("manager start").exitCode, 0u);
    // A new job, through the monitor: its number comes after the planted ones, its files are its own.
    MONITOR table;
    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    CHECK(init && init((LPSTR)kRoot, &table));
    Job fresh{"VOLAX1", "New 8", "a job printed now\r\n"};
    if (init) CHECK(PrintJob(table, fresh, "Planted", 4096));
    CHECK(spool::WaitForDocuments(folder, {"Real 5", "Real 7", "New 8"}, "delivered", 30));
    // What S1 got: the two real jobs, once each; nothing a planted record named.
    std::vector<std::string> got;
    for (int i = 0; i < 100 && got.size() < 3; ++i, Sleep(100)) got = sinks.Connections("S1");
    Sleep(1500);  // time for a (wrong) delivery of a planted record
    got = sinks.Connections("S1");
    CHECK_EQ(got.size(), 3u);
    const std::string* sent[] = {&data5, &data7, &fresh.data};
    for (const std::string* data : sent)
        CHECK(std::find(got.begin(), got.end(), Digest(*data)) != got.end());
    // Steering knows no job by such a record either: nothing of it is written or removed.
    for (const char* command : {"jobs cancel 2", "jobs retry 3", "jobs cancel 1"}) {
        RunRESULT r = Volaxctl(command);
        CHECK_EQ(r.exitCode, 1u);
        CHECK(OutputHas(r, "no such job"));
    }
    CHECK(spool::StopJobManager(kClass));
    if (dll) FreeLibrary(dll);

    // Each full log was moved whole to "<log>.1" (the one before it gone), and the new lines
    // began a new log.
    CHECK(Read(folder + "\\delivery.log.1") == fullLog);
    CHECK(Read(folder + "\\jobs.log.1") == fullLog);
    std::string deliveries = Read(folder + "\\delivery.log"), jobs = Read(folder + "\\jobs.log");
    CHECK(deliveries.size() < 1000 && deliveries.find("job-00005.prn delivered to S1") != std::string::npos);
    CHECK(jobs.size() < 1000 && jobs.find(" VOLAX1 -> S1 ") != std::string::npos && jobs.find("\"New 8\"") != std::string::npos);

    // What the planted records named is as it was, and nothing was written beside the folder.
    CHECK(Read(inner + "\\victim1.doc") == victim1);
    CHECK(Read(base + "\\victim2.txt") == victim2);
    CHECK(Read(inner + "\\victim4.doc") == victim4);
    CHECK(!Exists(inner + "\\victim1.txt"));
    CHECK(!Exists(inner + "\\victim4.txt"));
    // The planted records and their data are left as they were: the administrator's to look at.
    for (const Planted& p : planted) {
        std::string name = folder + "\\" + JobFile(p.number);
        CHECK(Read(name + ".txt") == p.record);
        CHECK(Read(name + ".prn") == "data of " + std::to_string(p.number));
    }
    // The stale copy went; the cut-short one became job 7's record.
    CHECK(!Exists(folder + "\\job-00006.txt.new") && !Exists(folder + "\\job-00006.txt"));
    CHECK(!Exists(folder + "\\job-00007.txt.new") && Exists(folder + "\\job-00007.txt"));
    std::string log = Read(bin + "runhaven.log");
    for (unsigned n : {1u, 2u, 3u, 4u}) {
        bool said = log.find(JobFile(n) + ".txt names the data file") != std::string::npos;
        CHECK(said);
        if (!said) printf("  runhaven.log: %s\n", log.c_str());
    }

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    sinks.StopAll();
    spool::DeleteFolder(folder);
    spool::DeleteFolder(inner);
    spool::DeleteFolder(base);
    return winecheck::Finish("planted_records_test");
}
