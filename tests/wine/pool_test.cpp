// The printer pool, through the built volaxmon.dll to runhaven.exe and on to slow printers of
// the tests' own (2 MiB/s, one connection at a time), one that never answers and one that
// stalls mid-job: the members print at the same time; a dead member costs one time-out and is
// passed over; a stalled job goes whole to the next member; pause, resume, cancel and retry
// through volaxctl; a restart with jobs in flight on three members delivers every job, none
// whole twice; job numbers start past 99999 (set by FirstJobNumber); a record that cannot be
// read is reported, its data kept; settings that cannot be used are said once each; a
// delivery stuck in a write is waited for once at the end.
#include "print_job.h"
#include "program_runner.h"
#include "registry_values.h"
#include "slow_sinks.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/job_protocol.h"
#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const unsigned kRate = 2 << 20;

static MONITOR table;
static std::string spoolFolder, bin;
static SlowSinks* sinks;

static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

static Job MakeJob(const std::string& port, const std::string& document, size_t size) {
    static unsigned seed = 7;
    return Job{port, document, Pattern(size, ++seed)};
}

static void SetDestinations(const std::string& port, const std::vector<std::string>& names) {
    std::string multi;
    for (const std::string& n : names) multi += n + std::string(1, '\0');
    multi += std::string(1, '\0');
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", multi);
}

static void AddRaw(const std::string& name, unsigned port) {
    std::string key = std::string(kManager) + "\\" CATEGORY_RAW "\\" + name;
    SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(key, DEST_VALUE_PORT, port);
}

static std::map<std::string, spool::Record> Records() { return spool::RecordsByDocument(spoolFolder); }

static bool WaitDelivered(const std::vector<const Job*>& jobs, int seconds, const char* state = "delivered") {
    std::vector<std::string> documents;
    for (const Job* job : jobs) documents.push_back(job->document);
    return spool::WaitForDocuments(spoolFolder, documents, state, seconds);
}

// How often each job arrived whole at the sinks named.
static std::vector<int> Arrivals(const std::vector<const Job*>& jobs, const std::vector<std::string>& at) {
    std::vector<int> count(jobs.size(), 0);
    for (const std::string& sink : at)
        for (const std::string& c : sinks->Connections(sink))
            for (size_t j = 0; j < jobs.size(); ++j) count[j] += c == Whole(*jobs[j]);
    return count;
}

// Every attempt of the job, as its record lists them.
static std::vector<std::string> Tried(const spool::Record& r) {
    std::string text;
    jobmanager::JobRecord record;
    if (!r.count("record") || !spool::ReadWhole(spoolFolder + "\\" + r.at("record"), &text) ||
        !jobmanager::ParseJobRecord(text, &record))
        return {};
    return record.tried;
}

static bool FirstTried(const spool::Record& r, const std::string& start) {
    std::vector<std::string> tried = Tried(r);
    return !tried.empty() && tried[0].compare(0, start.size(), start) == 0;
}

// A record says delivered once every byte and the end of the stream went out; the slow
// printer may still be reading. Waits until each job arrived whole somewhere in `at` (or 60 s
// passed), then counts.
static std::vector<int> Arrived(const std::vector<const Job*>& jobs, const std::vector<std::string>& at) {
    std::vector<int> count;
    for (int i = 0; i < 600; ++i) {
        count = Arrivals(jobs, at);
        if (std::find(count.begin(), count.end(), 0) == count.end()) break;
        Sleep(100);
    }
    Sleep(300);
    return Arrivals(jobs, at);
}

// Waits until the pool's state shows no member printing.
static bool WaitAllIdle(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        std::string text;
        spool::ReadWhole(spoolFolder + "\\destinations.txt", &text);
        if (!text.empty() && text.find("state=printing") == std::string::npos) return true;
        Sleep(50);
    }
    return false;
}

static std::vector<std::string> PoolStates() {
    std::string text;
    spool::ReadWhole(spoolFolder + "\\destinations.txt", &text);
    return spool::Lines(text);
}

// Two slow members print at once: while four 1 MiB jobs go out, both show as printing at the
// same moment, and each takes two.
static void CheckMembersPrintAtOnce() {
    SetDestinations("VOLAX1", {"S1", "S2"});
    std::vector<Job> jobs;
    for (int i = 0; i < 4; ++i) jobs.push_back(MakeJob("VOLAX1", "Together " + std::to_string(i), 1 << 20));
    for (const Job& j : jobs) CHECK(PrintJob(table, j, "Pool test", 1 << 20));
    bool both = false;
    for (int i = 0; i < 200 && !both; ++i) {
        int printing = 0;
        for (const std::string& line : PoolStates()) printing += line == "state=printing";
        both = printing >= 2;
        Sleep(20);
    }
    CHECK(both);
    std::vector<const Job*> all = {&jobs[0], &jobs[1], &jobs[2], &jobs[3]};
    CHECK(WaitDelivered(all, 30));
    Arrived(all, {"S1", "S2"});
    std::vector<int> s1 = Arrivals(all, {"S1"}), s2 = Arrivals(all, {"S2"});
    int onS1 = 0, onS2 = 0;
    for (size_t j = 0; j < all.size(); ++j) {
        CHECK_EQ(s1[j] + s2[j], 1);
        onS1 += s1[j];
        onS2 += s2[j];
    }
    CHECK_EQ(onS1, 2);
    CHECK_EQ(onS2, 2);
    std::map<std::string, spool::Record> records = Records();
    CHECK(records["Together 0"]["file"].compare(0, 10, "job-100000") == 0);  // FirstJobNumber
    CHECK(records["Together 3"]["file"] == "job-100003.prn");
    CHECK(WaitAllIdle(30));
    RunRESULT list = Volaxctl("destination list");
    CHECK(OutputHas(list, "S1                       idle"));
}

// A member that never answers costs one connect time-out; the jobs go to the other member and
// every failed attempt is in the record and in delivery.log with the member and the reason.
static void CheckDeadMemberIsPassedOver() {
    SetDestinations("VOLAX2", {"DEAD", "S3"});
    std::vector<Job> jobs;
    std::vector<const Job*> all;
    for (int i = 0; i < 6; ++i) jobs.push_back(MakeJob("VOLAX2", "Dead " + std::to_string(i), 20000));
    for (const Job& j : jobs) all.push_back(&j);
    for (const Job& j : jobs) CHECK(PrintJob(table, j, "Pool test", 1 << 20));
    CHECK(WaitDelivered(all, 30));
    std::vector<int> s3 = Arrived(all, {"S3"});
    int triedDead = 0;
    std::map<std::string, spool::Record> records = Records();
    for (size_t j = 0; j < all.size(); ++j) {
        CHECK_EQ(s3[j], 1);
        triedDead += FirstTried(records[all[j]->document], "DEAD failed");
    }
    CHECK_EQ(triedDead, 1);  // the one job that found it down; the others passed it over
    std::string log;
    spool::ReadWhole(spoolFolder + "\\delivery.log", &log);
    CHECK(log.find(" on DEAD failed: no answer from 127.0.0.1") != std::string::npos);
    bool down = false;
    for (const std::string& line : PoolStates()) down = down || line == "state=down";
    CHECK(down);
}

// A member that stops reading mid-job is given up after IoTimeout; the job goes whole to the
// next member, leaving one partial copy.
static void CheckStalledJobGoesOn() {
    SetDestinations("VOLAX3", {"STALL", "S3"});
    Job job = MakeJob("VOLAX3", "Stalled", 6 << 20);
    CHECK(PrintJob(table, job, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&job}, 40));
    CHECK_EQ(Arrived({&job}, {"S3"})[0], 1);
    spool::Record r = Records()["Stalled"];
    CHECK(FirstTried(r, "STALL failed"));
    CHECK_STREQ(r["delivered_to"].c_str(), "S3");
}

static unsigned long Number(const spool::Record& r) { return strtoul(r.at("file").c_str() + 4, NULL, 10); }

// Pause and resume, cancel and retry, through volaxctl and the control message.
static void CheckSteering() {
    SetDestinations("VOLAX1", {"S1", "S2"});
    RunRESULT r = Volaxctl("destination pause S1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "paused S1"));
    CHECK(OutputHas(Volaxctl("destination list"), "yes"));
    // A second pause, or a resume of a member that is not paused, changes nothing and says so.
    r = Volaxctl("destination pause s1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "s1 was paused already"));
    r = Volaxctl("destination resume S2");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "S2 was not paused"));
    Job a = MakeJob("VOLAX1", "Paused 1", 300000), b = MakeJob("VOLAX1", "Paused 2", 300000);
    CHECK(PrintJob(table, a, "Pool test", 1 << 20));
    CHECK(PrintJob(table, b, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&a, &b}, 30));
    std::vector<int> onS2 = Arrived({&a, &b}, {"S2"});
    CHECK_EQ(onS2[0] + onS2[1], 2);  // the paused member took none
    CHECK_EQ(Volaxctl("destination pause NOBODY").exitCode, 1u);
    r = Volaxctl("destination resume S1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "resumed S1"));

    // Both paused: the job waits; cancel takes it away, and its data is gone.
    CHECK_EQ(Volaxctl("destination pause S1").exitCode, 0u);
    CHECK_EQ(Volaxctl("destination pause S2").exitCode, 0u);
    Job c = MakeJob("VOLAX1", "Cancelled", 1000);
    CHECK(PrintJob(table, c, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&c}, 10, "queued"));
    spool::Record rc = Records()["Cancelled"];
    r = Volaxctl("jobs cancel " + std::to_string(Number(rc)));
    CHECK_EQ(r.exitCode, 0u);
    CHECK(WaitDelivered({&c}, 10, "cancelled"));
    CHECK(GetFileAttributesA((spoolFolder + "\\" + rc["file"]).c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK_EQ(Volaxctl("jobs cancel " + std::to_string(Number(rc))).exitCode, 1u);  // not queued any more
    CHECK_EQ(Volaxctl("jobs retry 99999999").exitCode, 1u);                          // no such job
    CHECK_EQ(Volaxctl("destination resume S1").exitCode, 0u);
    CHECK_EQ(Volaxctl("destination resume S2").exitCode, 0u);

    // A job that failed (one round allowed, its only member dead) is queued again by retry and
    // goes to the member its port lists now.
    SetDword(kSettings, SETTING_RETRY_LIMIT, 1);
    SetDestinations("VOLAX5", {"DEAD"});
    Job d = MakeJob("VOLAX5", "Retried", 5000);
    CHECK(PrintJob(table, d, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&d}, 30, "failed"));
    SetDword(kSettings, SETTING_RETRY_LIMIT, 20);
    SetDestinations("VOLAX5", {"S1"});
    CHECK_EQ(Volaxctl("jobs retry " + std::to_string(Number(Records()["Retried"]))).exitCode, 0u);
    CHECK(WaitDelivered({&d}, 30));
    CHECK_EQ(Arrived({&d}, {"S1"})[0], 1);
}

static bool StartJobManager() {
    return Volaxctl("manager start").exitCode == 0 && FindWindowA(kClass, NULL) != NULL;
}

// runhaven killed while three members print: started again, it delivers every job, none
// whole twice.
static void CheckRestartWithJobsInFlight() {
    SetDestinations("VOLAX4", {"S1", "S2", "S3"});
    std::vector<Job> jobs;
    std::vector<const Job*> all;
    // Large enough that the kill finds each of the three in the middle of its stream.
    for (int i = 0; i < 6; ++i) jobs.push_back(MakeJob("VOLAX4", "Restart " + std::to_string(i), 6 << 20));
    for (const Job& j : jobs) all.push_back(&j);
    for (const Job& j : jobs) CHECK(PrintJob(table, j, "Pool test", 1 << 20));
    bool three = false;
    for (int i = 0; i < 200 && !three; ++i) {
        int printing = 0;
        for (const std::string& line : PoolStates()) printing += line == "state=printing";
        three = printing == 3;
        Sleep(20);
    }
    CHECK(three);
    HWND w = FindWindowA(kClass, NULL);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : NULL;
    CHECK(process != NULL);
    if (process) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    Sleep(500);
    CHECK(StartJobManager());
    CHECK(WaitDelivered(all, 90));
    std::vector<int> count = Arrived(all, {"S1", "S2", "S3"});
    std::map<std::string, spool::Record> records = Records();
    for (size_t j = 0; j < all.size(); ++j) {
        CHECK_EQ(count[j], 1);
        if (count[j] == 1) continue;
        printf("  %s arrived whole %d times; its attempts:", all[j]->document.c_str(), count[j]);
        for (const std::string& t : Tried(records[all[j]->document])) printf(" [%s]", t.c_str());
        printf("\n");
    }
    CHECK(OutputHas(Volaxctl("manager status"), "is running"));
}

// A printer that reads the whole job but closes late: the job counts as delivered after
// IoTimeout with the close noted, once; and runhaven killed while it waits for that close
// does not send the job again after its restart.
static void CheckCloseNotSeen() {
    SetDestinations("VOLAX6", {"LATE"});
    Job job = MakeJob("VOLAX6", "Late close", 100000);
    CHECK(PrintJob(table, job, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&job}, 30));
    CHECK(WaitAllIdle(30));
    spool::Record r = Records()["Late close"];
    CHECK(r["error"].find("was not seen") != std::string::npos);
    CHECK(r["attempts"] == "1");

    Job killed = MakeJob("VOLAX6", "Killed in the close", 100000);
    CHECK(PrintJob(table, killed, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&killed}, 30));  // written as soon as the stream ended
    bool waiting = false;
    for (const std::string& line : PoolStates()) waiting = waiting || line == "state=printing";
    CHECK(waiting);  // still waiting for the close
    HWND w = FindWindowA(kClass, NULL);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : NULL;
    if (process) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    CHECK(Volaxctl("manager start").exitCode == 0);
    std::vector<int> late = Arrived({&job, &killed}, {"LATE"});
    Sleep(8000);  // the late printer's close, and time for a (wrong) second delivery
    late = Arrivals({&job, &killed}, {"LATE"});
    CHECK_EQ(late[0], 1);
    CHECK_EQ(late[1], 1);
    CHECK(GetFileAttributesA((spoolFolder + "\\" + Records()["Killed in the close"]["file"]).c_str()) ==
          INVALID_FILE_ATTRIBUTES);  // its data went at the restart
}

// A record runhaven cannot read (here one grown past what it reads, as an earlier version
// let records grow): said at the start in runhaven.log and delivery.log, and by volaxctl jobs;
// its data file is kept.
static void CheckUnreadableRecord() {
    CHECK_EQ(Volaxctl("manager stop").exitCode, 0u);
    std::string grown = "file=job-99999.prn\r\nport=VOLAX1\r\nsize=3\r\nstate=queued\r\n";
    while (grown.size() < (1u << 20) + 100) grown += "tried=S1 busy: server-error-busy\r\n";
    std::string record = spoolFolder + "\\job-99999.txt", data = spoolFolder + "\\job-99999.prn";
    CHECK(spool::WriteWhole(record, grown));
    CHECK(spool::WriteWhole(data, "abc"));
    CHECK(StartJobManager());
    std::string log, deliveries;
    for (int i = 0; i < 100; ++i) {
        spool::ReadWhole(bin + "runhaven.log", &log);
        if (log.find("job-99999.txt cannot be read") != std::string::npos) break;
        Sleep(50);
    }
    CHECK(log.find("job-99999.txt cannot be read (damaged or too big): its job is not delivered; its data file is kept") !=
          std::string::npos);
    CHECK(spool::ReadWhole(spoolFolder + "\\delivery.log", &deliveries) &&
          deliveries.find("job-99999.txt cannot be read") != std::string::npos);
    RunRESULT jobs = Volaxctl("jobs \"" + spoolFolder + "\"");
    CHECK(OutputHas(jobs, ", 1 records unreadable"));
    CHECK(OutputHas(jobs, "job-99999.txt cannot be read (damaged or too big)"));
    CHECK(GetFileAttributesA(data.c_str()) != INVALID_FILE_ATTRIBUTES);
    DeleteFileA(record.c_str());
    DeleteFileA(data.c_str());
}

static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Settings out of range, a word for a number and a policy runhaven does not know: each said
// once in runhaven.log, with the value used instead, however many dispatches read them again.
static void CheckSettingsOutOfRange() {
    CHECK_EQ(Volaxctl("manager stop").exitCode, 0u);
    std::string log = bin + "runhaven.log", before;
    spool::ReadWhole(log, &before);
    std::string policyKey = std::string(kManager) + "\\Ports\\VOLAX7";
    SetDword(kSettings, SETTING_MAX_DELIVERIES, 0xFFFFFFFFu);
    SetString(kSettings, SETTING_IO_TIMEOUT, "fast");
    SetString(policyKey, MANAGER_PORT_VALUE_POLICY, "bogus");
    SetDestinations("VOLAX7", {"S1", "S2"});
    CHECK(StartJobManager());
    std::vector<Job> jobs = {MakeJob("VOLAX7", "Bogus policy 1", 1000), MakeJob("VOLAX7", "Bogus policy 2", 1000)};
    for (const Job& j : jobs) CHECK(PrintJob(table, j, "Pool test", 1 << 20));
    CHECK(WaitDelivered({&jobs[0], &jobs[1]}, 30));
    Sleep(2500);  // more dispatches, each reading the settings and the port's policy again
    std::string after;
    CHECK(spool::ReadWhole(log, &after) && after.size() >= before.size());
    std::string added = after.substr(before.size() <= after.size() ? before.size() : 0);
    struct Said {
        const char* text;
    } said[] = {
        {"settings: the setting MaxDeliveries is 4294967295, more than 16; 16 is used"},
        {"settings: the setting IoTimeout is \"fast\", not a number; 60000 (its default) is used"},
        {"settings: the port VOLAX7's Policy is \"bogus\", none of round robin, failover, copies; round robin is used"},
    };
    for (const Said& s : said) {
        size_t n = Count(added, s.text);
        if (n != 1) printf("  said %u times: %s\n", (unsigned)n, s.text);
        CHECK_EQ(n, 1u);
    }
    CHECK_EQ(Count(added, "; \r\n") + Count(added, "; \n"), 0u);
    DeleteValue(kSettings, SETTING_MAX_DELIVERIES);
    SetDword(kSettings, SETTING_IO_TIMEOUT, 2000);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, policyKey.c_str());
}

// A delivery stuck in a device write that never returns (a pipe nobody reads): runhaven's end
// waits for it once (ConnectTimeout + 5 s), says so once, and the process ends cleanly.
static void CheckStuckDeliveryStopsOnce() {
    std::string pipeName = "\\\\.\\pipe\\volax-stuck-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, NULL);
    CHECK(pipe != INVALID_HANDLE_VALUE);
    std::string key = std::string(kManager) + "\\" CATEGORY_DEVICE "\\STUCK";
    SetString(key, DEST_VALUE_DEVICE, pipeName);
    SetDestinations("VOLAX8", {"STUCK"});
    Job job = MakeJob("VOLAX8", "Stuck in a write", 4 << 20);
    CHECK(PrintJob(table, job, "Pool test", 1 << 20));
    bool printing = false;
    for (int i = 0; i < 200 && !printing; ++i) {
        for (const std::string& line : PoolStates()) printing = printing || line == "job=" + Records()[job.document]["file"];
        if (!printing) Sleep(20);
    }
    CHECK(printing);
    Sleep(500);  // its writes fill the pipe and block
    std::string log = bin + "runhaven.log", before, after;
    spool::ReadWhole(log, &before);
    HWND w = FindWindowA(kClass, NULL);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    HANDLE process = pid ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid) : NULL;
    CHECK(process != NULL);
    CHECK_EQ(Volaxctl("manager stop").exitCode, 0u);
    DWORD code = 1;
    CHECK(process && WaitForSingleObject(process, 30000) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code));
    CHECK_EQ(code, 0u);
    if (process) CloseHandle(process);
    CHECK(spool::ReadWhole(log, &after) && after.size() >= before.size());
    CHECK_EQ(Count(after.substr(before.size() <= after.size() ? before.size() : 0), "a delivery did not end in time"), 1u);
    CloseHandle(pipe);
    // The job stays queued for the next start, to a destination that is gone: it goes too.
    std::string file = Records()[job.document]["file"];
    DeleteFileA((spoolFolder + "\\" + file).c_str());
    DeleteFileA((spoolFolder + "\\" + file.substr(0, file.size() - 4) + ".txt").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    CHECK(StartJobManager());
}

// runhaven proves what it is to an installer and touches nothing; it says in runhaven.log why
// it ended or could not start, and which settings it could not use.
static void CheckWhyItEnded() {
    std::string log = bin + "runhaven.log";
    RunRESULT r = RunProgram("runhaven.exe", MANAGER_VERSION_SWITCH);
    CHECK_EQ(r.exitCode, (DWORD)MANAGER_VERSION_EXIT_CODE);
    CHECK(!FindWindowA(kClass, NULL));
    std::string text;
    CHECK(spool::ReadWhole(log, &text) && text.find("ended: its window was closed") != std::string::npos);

    // A spool folder below a file cannot be made; a word where a number belongs.
    std::string file = spoolFolder + "\\not-a-folder";
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    CloseHandle(f);
    SetString(kSettings, SETTING_SPOOL_FOLDER, file + "\\spool");
    SetString(kSettings, SETTING_RETRY_PAUSE, "soon");
    r = RunProgram("runhaven.exe", "-h");
    CHECK_EQ(r.exitCode, 2u);
    CHECK(spool::ReadWhole(log, &text));
    CHECK(text.find("the setting RetryPause is \"soon\", not a number") != std::string::npos);
    CHECK(text.find("ended (exit code 2): the spool folder " + file + "\\spool cannot be created") != std::string::npos);
    SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
    SetDword(kSettings, SETTING_RETRY_PAUSE, 20000);
    DeleteFileA(file.c_str());
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    spoolFolder = spool::PrivateFolder("volax-pool-");
    spool::StopJobManager(kClass);
    DeleteFileA((bin + "runhaven.log").c_str());  // what this run's runhaven says, only
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SlowSinks servers("pool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    sinks = &servers;
    std::string rate = std::to_string(kRate);
    unsigned s1 = servers.Start("S1", "sink " + rate), s2 = servers.Start("S2", "sink " + rate),
             s3 = servers.Start("S3", "sink " + rate), dead = servers.Start("DEAD", "dead"),
             stall = servers.Start("STALL", "stall " + rate + " 65536"), late = servers.Start("LATE", "noclose " + rate + " 5");
    CHECK(s1 && s2 && s3 && dead && stall && late);
    if (s1 && s2 && s3 && dead && stall && late) {
        AddRaw("S1", s1);
        AddRaw("S2", s2);
        AddRaw("S3", s3);
        AddRaw("DEAD", dead);
        AddRaw("STALL", stall);
        AddRaw("LATE", late);
        SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
        SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
        SetDword(kSettings, SETTING_RETRY_PAUSE, 20000);
        SetDword(kSettings, SETTING_RETRY_PAUSE_MAX, 20000);
        SetDword(kSettings, SETTING_CONNECT_TIMEOUT, 1500);
        SetDword(kSettings, SETTING_IO_TIMEOUT, 2000);
        SetDword(kSettings, SETTING_FIRST_JOB_NUMBER, 100000);

        HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
        InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
        CHECK(init && init((LPSTR)kRoot, &table));
        if (init) {
            CheckMembersPrintAtOnce();
            CheckDeadMemberIsPassedOver();
            CheckStalledJobGoesOn();
            CheckSteering();
            CheckRestartWithJobsInFlight();
            CheckCloseNotSeen();
            CheckUnreadableRecord();
            CheckSettingsOutOfRange();
            CheckStuckDeliveryStopsOnce();
        }
        CHECK_EQ(Volaxctl("manager stop").exitCode, 0u);
        CHECK(!FindWindowA(kClass, NULL));
        CheckWhyItEnded();
        if (dll) FreeLibrary(dll);
        for (const char* name : {"S1", "S2", "S3", "DEAD", "STALL", "LATE"})
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kManager) + "\\" CATEGORY_RAW "\\" + name).c_str());
        for (const char* port : {"VOLAX1", "VOLAX2", "VOLAX3", "VOLAX4", "VOLAX5", "VOLAX6", "VOLAX7", "VOLAX8"})
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    }
    servers.StopAll();
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("pool_test");
}
