// The printer pool under Wine, against slow printers of the tests' own (2 MiB/s, one
// connection at a time; tests/wine/slow_sink.py): jobs printed through volaxmon.dll to
// runhaven.exe, timed until the printers have read them whole. Not a test: it prints lines
// "pool: <row>\t<seconds>\t<seconds of the reference>" for scripts/bench.
//   - 2 and 4 members, 4 jobs of 1 MiB each: the wall time against the ideal of every member
//     printing its 4 jobs at once;
//   - a 10 KB job printed right after a 16 MiB one, a member idle: its latency, against the same
//     job alone;
//   - 20 jobs of 512 KiB on two members and one that never answers, against the same jobs on
//     the two alone;
//   - 8 jobs of 512 KiB on a slow member (256 KiB/s) and a fast one (8 MiB/s), each measured
//     by one job before, against the fast one alone;
//   - EndJob answered (the whole job printed through the monitor, the slowest of 20) while
//     5,000 jobs are queued for a printer that never answers and retried every 100 ms,
//     against the same with none queued;
//   - runhaven's start (until its window is there) with 100,000 records of delivered jobs in its
//     spool folder, against an empty folder;
//   - runhaven's own window opened on 10,000 records (until its jobs list shows its first
//     screen, and until it holds them all), against the same window on an empty folder.
#include <windows.h>

#include "print_job.h"
#include "registry_values.h"
#include "slow_sinks.h"
#include "spool_folder.h"

#include "core/registry_layout.h"
#include "resources/resource_ids.h"

#include <commctrl.h>
#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const unsigned kRate = 2 << 20;
static MONITOR table;
static SlowSinks* sinks;
static std::string bin;

static double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

static Job MakeJob(const std::string& port, size_t size) {
    static unsigned seed = 99;
    Job job{port, "Pool bench " + std::to_string(++seed), std::string(size, '\0')};
    unsigned x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        job.data[i] = (char)(x >> 16);
    }
    return job;
}

// Waits until every job arrived whole at one of `members`; the time then, or -1 after 120 s.
static double WaitArrived(const std::vector<Job>& jobs, const std::vector<std::string>& members) {
    std::vector<std::string> wanted;
    for (const Job& j : jobs) wanted.push_back(Whole(j));
    for (int i = 0; i < 12000; ++i) {
        size_t found = 0;
        std::vector<std::string> seen;
        for (const std::string& m : members)
            for (const std::string& c : sinks->Connections(m)) seen.push_back(c);
        for (const std::string& w : wanted)
            for (const std::string& c : seen)
                if (c == w) {
                    ++found;
                    break;
                }
        if (found == wanted.size()) return Now();
        Sleep(10);
    }
    return -1;
}

static void SetDestinations(const std::string& port, const std::vector<std::string>& names) {
    std::string multi;
    for (const std::string& n : names) multi += n + std::string(1, '\0');
    SetMultiString(std::string(MONITOR_KEY "\\" PORTS_SUBKEY "\\") + port, "", multi + std::string(1, '\0'));
}

// The sinks are all started before the monitor is loaded (see main).
static std::map<std::string, unsigned> sinkPorts;

static std::vector<std::string> Members(const std::string& stem, int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
        std::string name = stem + std::to_string(i);
        unsigned port = sinkPorts[name];
        std::string key = std::string(MANAGER_KEY "\\" CATEGORY_RAW "\\") + name;
        SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(key, DEST_VALUE_PORT, port);
        names.push_back(name);
    }
    return names;
}

static void Row(const char* name, double system, double reference) {
    printf("pool: %s\t%.4f\t%.4f\n", name, system, reference);
    fflush(stdout);
}

static double PrintAll(const std::vector<Job>& jobs, const std::vector<std::string>& members) {
    double start = Now();
    for (const Job& j : jobs)
        if (!PrintJob(table, j, "Pool bench", 1 << 20)) return -1;
    double end = WaitArrived(jobs, members);
    return end < 0 ? -1 : end - start;
}

static void AllAtOnce(int n) {
    std::vector<std::string> members = Members("A" + std::to_string(n) + "-", n);
    std::string port = "VOLAXA" + std::to_string(n);
    SetDestinations(port, members);
    std::vector<Job> jobs;
    for (int i = 0; i < 4 * n; ++i) jobs.push_back(MakeJob(port, 1 << 20));
    double wall = PrintAll(jobs, members);
    double ideal = 4.0 * (1 << 20) / kRate;
    Row(n == 2 ? "Pool, 2 slow members x 4 jobs, over ideal" : "Pool, 4 slow members x 4 jobs, over ideal",
        wall, ideal);
}

static void SmallBehindBig() {
    std::vector<std::string> members = Members("B", 2);
    SetDestinations("VOLAXB", members);
    Job big = MakeJob("VOLAXB", 16 << 20), small = MakeJob("VOLAXB", 10000), alone = MakeJob("VOLAXB", 10000);
    if (!PrintJob(table, big, "Pool bench", 1 << 20)) return;
    double start = Now();
    if (!PrintJob(table, small, "Pool bench", 1 << 20)) return;
    double behind = WaitArrived({small}, members) - start;
    WaitArrived({big}, members);
    start = Now();
    if (!PrintJob(table, alone, "Pool bench", 1 << 20)) return;
    double idle = WaitArrived({alone}, members) - start;
    Row("Pool, 10 KB after 16 MiB, over alone", behind, idle);
}

static void OneDead() {
    std::vector<std::string> members = Members("C", 2);
    unsigned dead = sinkPorts["CDEAD"];
    std::string key = MANAGER_KEY "\\" CATEGORY_RAW "\\CDEAD";
    SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(key, DEST_VALUE_PORT, dead);
    SetDestinations("VOLAXC", {members[0], "CDEAD", members[1]});
    SetDestinations("VOLAXD", members);
    std::vector<Job> withDead, without;
    for (int i = 0; i < 20; ++i) withDead.push_back(MakeJob("VOLAXC", 512 << 10));
    for (int i = 0; i < 20; ++i) without.push_back(MakeJob("VOLAXD", 512 << 10));
    double a = PrintAll(withDead, members);
    double b = PrintAll(without, members);
    Row("Pool, 20 jobs, 1 of 3 dead, over 2 alone", a, b);
}

static void SlowAndFast() {
    std::string slow = "S1", fast = "F1";
    for (const std::string& name : {slow, fast}) {
        std::string key = std::string(MANAGER_KEY "\\" CATEGORY_RAW "\\") + name;
        SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(key, DEST_VALUE_PORT, sinkPorts[name]);
    }
    SetDestinations("VOLAXG", {slow, fast});
    SetDestinations("VOLAXH", {fast});
    SetDestinations("VOLAXI", {slow});
    // One job each first, as a pool in use has printed before: the rates are measured.
    if (PrintAll({MakeJob("VOLAXH", 256 << 10)}, {fast}) < 0 || PrintAll({MakeJob("VOLAXI", 64 << 10)}, {slow}) < 0) return;
    std::vector<Job> both, alone;
    for (int i = 0; i < 8; ++i) both.push_back(MakeJob("VOLAXG", 512 << 10));
    for (int i = 0; i < 8; ++i) alone.push_back(MakeJob("VOLAXH", 512 << 10));
    double a = PrintAll(both, {slow, fast});
    double b = PrintAll(alone, {fast});
    Row("Pool, 8 x 512 KiB, slow + fast member, over the fast member alone", a, b);
}

static double StartTime(const std::string& folder);
static bool RunUnix(std::string line, const std::string& folder);

// The slowest of `n` small jobs printed to `port` one after another, in seconds: what the
// monitor waits for at EndJob is runhaven taking the job.
static double SlowestJob(const std::string& port, int n) {
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        Job job = MakeJob(port, 100);
        double start = Now();
        if (!PrintJob(table, job, "Pool bench", 1 << 20)) return -1;
        double spent = Now() - start;
        if (spent > worst) worst = spent;
        Sleep(200);
    }
    return worst;
}

static void EndJobBehindADeadQueue(const std::string& base) {
    std::string full = base + "-dead", empty = base + "-dead-empty";
    CreateDirectoryA(empty.c_str(), NULL);
    // 5,000 queued jobs (records and data) for VOLAXE, whose one member never answers.
    std::string write = "/usr/bin/python3 -c \"import os; d='" + RealServers::UnixPath(full) +
                        "'; os.makedirs(d, exist_ok=True)\n"
                        "for n in range(1, 5001):\n"
                        " open(os.path.join(d, 'job-%05d.prn' % n), 'w').write('0123456789')\n"
                        " open(os.path.join(d, 'job-%05d.txt' % n), 'w').write("
                        "'file=job-%05d.prn\\r\\nport=VOLAXE\\r\\nsize=10\\r\\ndestination=EDEAD\\r\\nstate=queued\\r\\n' % n)\n"
                        "open(os.path.join(d, 'next-job.txt'), 'w').write('5001\\r\\n')\n"
                        "open(os.path.join(d, 'made'), 'w').write('ok')\"";
    if (!RunUnix(write, full)) {
        printf("pool bench: the 5,000 queued jobs were not written\n");
        return;
    }
    std::string dead = MANAGER_KEY "\\" CATEGORY_RAW "\\EDEAD";
    SetString(dead, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(dead, DEST_VALUE_PORT, sinkPorts["CDEAD"]);
    SetDestinations("VOLAXE", {"EDEAD"});
    std::vector<std::string> live = Members("B", 1);
    SetDestinations("VOLAXF", live);
    SetDword(MANAGER_SETTINGS_KEY, SETTING_RETRY_PAUSE, 100);
    SetDword(MANAGER_SETTINGS_KEY, SETTING_RETRY_PAUSE_MAX, 100);
    SetDword(MANAGER_SETTINGS_KEY, SETTING_RETRY_LIMIT, 1000000);
    double queued = -1, bare = -1;
    if (StartTime(full) >= 0) {
        Sleep(3000);  // the dead member's first failures are under way
        queued = SlowestJob("VOLAXF", 20);
    }
    if (StartTime(empty) >= 0) bare = SlowestJob("VOLAXF", 20);
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    DeleteValue(MANAGER_SETTINGS_KEY, SETTING_RETRY_PAUSE);
    DeleteValue(MANAGER_SETTINGS_KEY, SETTING_RETRY_PAUSE_MAX);
    DeleteValue(MANAGER_SETTINGS_KEY, SETTING_RETRY_LIMIT);
    Row("EndJob, 5,000 jobs queued for a dead printer, slowest of 20, over none queued", queued, bare);
    spool::DeleteFolder(empty);
    RunUnix("/bin/rm -rf " + RealServers::UnixPath(full), "");
}

// Runs a Unix command line; with a folder, waits (up to 2 minutes) until the command made
// its "made" file there.
static bool RunUnix(std::string line, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    if (folder.empty()) return true;
    for (int i = 0; i < 1200 && GetFileAttributesA((folder + "\\made").c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return GetFileAttributesA((folder + "\\made").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Seconds from the start of runhaven.exe to its window, with `folder` as its spool folder.
static double StartTime(const std::string& folder) {
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    SetString(MANAGER_SETTINGS_KEY, SETTING_SPOOL_FOLDER, folder);
    std::string line = "\"" + bin + "runhaven.exe\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    double start = Now();
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    while (!FindWindowA(MANAGER_WINDOW_CLASS, NULL) && Now() - start < 60) Sleep(1);
    return Now() - start;
}

// Seconds from the start of runhaven.exe with its window (no -h) until its jobs list holds
// `rows` rows, with `folder` as its spool folder.
static double WindowTime(const std::string& folder, int rows) {
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    SetString(MANAGER_SETTINGS_KEY, SETTING_SPOOL_FOLDER, folder);
    std::string line = "\"" + bin + "runhaven.exe\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    double start = Now();
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    HWND list = NULL;
    while (Now() - start < 60) {
        HWND view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        list = view ? GetDlgItem(view, IDC_RH_JOBS) : NULL;
        if (list && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) >= rows) break;
        Sleep(1);
    }
    double seconds = Now() - start;
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    return seconds;
}

// Writes `count` records of delivered jobs into `folder` from the Unix side (thousands of
// files through Wine would take minutes); waits until they are there.
static bool WriteRecords(const std::string& folder, unsigned count) {
    CreateDirectoryA(folder.c_str(), NULL);
    std::string line = "/usr/bin/python3 -c \"import os; d='" + RealServers::UnixPath(folder) +
                       "'; os.makedirs(d, exist_ok=True)\n"
                       "for n in range(1, " + std::to_string(count + 1) +
                       "): open(os.path.join(d, 'job-%05d.txt' % n), 'w').write("
                       "'file=job-%05d.prn\\r\\nport=VOLAX1\\r\\ndocument=Document %d\\r\\nsize=10\\r\\n"
                       "state=delivered\\r\\n' % (n, n))\n"
                       "open(os.path.join(d, 'next-job.txt'), 'w').write('" + std::to_string(count + 1) + "\\r\\n')\n"
                       "open(os.path.join(d, 'made'), 'w').write('ok')\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    for (int i = 0; i < 1200 && GetFileAttributesA((folder + "\\made").c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return GetFileAttributesA((folder + "\\made").c_str()) != INVALID_FILE_ATTRIBUTES;
}

static void WindowOnManyRecords(const std::string& base) {
    std::string full = base + "-window", empty = base + "-window-empty";
    CreateDirectoryA(empty.c_str(), NULL);
    if (!WriteRecords(full, 10000)) {
        printf("pool bench: the 10,000 records were not written\n");
        return;
    }
    // Kept, not cleaned away at the start (KeepRecords is 1000 by default).
    SetDword(MANAGER_SETTINGS_KEY, SETTING_KEEP_RECORDS, 100000);
    double firstScreen = WindowTime(full, 30), withRecords = WindowTime(full, 10000), bare = WindowTime(empty, 0);
    DeleteValue(MANAGER_SETTINGS_KEY, SETTING_KEEP_RECORDS);
    Row("runhaven's window on 10,000 records, first 30 rows, over 0", firstScreen, bare);
    Row("runhaven's window on 10,000 records, all rows, over 0", withRecords, bare);
    spool::DeleteFolder(empty);
    spool::DeleteFolder(full);
}

static void ManyRecords(const std::string& base) {
    std::string full = base + "-full", empty = base + "-empty";
    CreateDirectoryA(empty.c_str(), NULL);
    std::string unixFull = RealServers::UnixPath(base) + "-full";
    // Written from the Unix side: 100,000 files through Wine would take minutes.
    std::string line = "/usr/bin/python3 -c \"import os; d='" + unixFull +
                       "'; os.makedirs(d, exist_ok=True)\n"
                       "for n in range(1, 100001): open(os.path.join(d, 'job-%05d.txt' % n), 'w').write("
                       "'file=job-%05d.prn\\r\\nport=VOLAX1\\r\\nsize=10\\r\\nstate=delivered\\r\\n' % n)\n"
                       "open(os.path.join(d, 'next-job.txt'), 'w').write('100001\\r\\n')\n"
                       "open(os.path.join(d, 'made'), 'w').write('ok')\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
    }
    for (int i = 0; i < 1200 && GetFileAttributesA((full + "\\made").c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    double withRecords = StartTime(full), bare = StartTime(empty);
    Row("runhaven start, 100,000 records, over 0", withRecords, bare);
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    spool::DeleteFolder(empty);
    std::string remove = "/bin/rm -rf " + unixFull;
    if (CreateProcessA(NULL, &remove[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
    }
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    std::string folder = spool::PrivateFolder("volax-pool-bench-");
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    SlowSinks servers("pool-bench-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string((unsigned)GetTickCount()));
    sinks = &servers;
    std::vector<std::string> names = {"A2-1", "A2-2", "A4-1", "A4-2", "A4-3", "A4-4", "B1", "B2", "C1", "C2"};
    for (const std::string& name : names) sinkPorts[name] = servers.Start(name, "sink " + std::to_string(kRate));
    sinkPorts["CDEAD"] = servers.Start("CDEAD", "dead");
    sinkPorts["S1"] = servers.Start("S1", "sink " + std::to_string(256 << 10));
    sinkPorts["F1"] = servers.Start("F1", "sink " + std::to_string(8 << 20));
    for (const auto& sink : sinkPorts)
        if (!sink.second) {
            printf("pool bench: the sink %s did not start\n", sink.first.c_str());
            return 1;
        }
    SetString(MONITOR_KEY, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(MANAGER_SETTINGS_KEY, SETTING_SPOOL_FOLDER, folder);
    SetDword(MANAGER_SETTINGS_KEY, SETTING_CONNECT_TIMEOUT, 1000);
    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    if (!init || !init((LPSTR)MONITOR_KEY, &table)) {
        printf("pool bench: the monitor does not load\n");
        return 1;
    }
    // runhaven running before the first figure: its start is timed on its own below.
    if (StartTime(folder) < 0) return 1;
    AllAtOnce(2);
    AllAtOnce(4);
    SmallBehindBig();
    OneDead();
    SlowAndFast();
    EndJobBehindADeadQueue(folder);
    ManyRecords(folder);
    WindowOnManyRecords(folder);
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    FreeLibrary(dll);
    servers.StopAll();
    spool::DeleteFolder(folder);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_SETTINGS_KEY);
    return 0;
}
