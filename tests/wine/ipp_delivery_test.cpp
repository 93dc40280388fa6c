// IPP destinations, through the built volaxmon.dll to runhaven.exe and on to real IPP servers
// that we did not write: ippeveprinter (an IPP Everywhere printer; one whose jobs complete, one
// whose jobs abort, one that takes 4 s a job) and a private cupsd (file-device queues, a class
// of two, a queue that rejects jobs, a stopped printer, a queue whose jobs never finish), with
// p910nd as the RAW member that takes over.
//
// - volaxctl destination add ipp checks the URI and asks the printer: a bad URI and ipps:// add
//   nothing, an unreachable host and a path the server does not know are added with a warning
//   that says why.
// - Jobs reach ippeveprinter byte for byte (what it keeps, by SHA-256) under their names, and
//   are delivered only once it reports them completed; the record says so.
// - A CUPS class of two queues: the jobs arrive in both queues' files.
// - A queue that rejects jobs, a stopped printer and an aborted job: the job goes to the RAW
//   member, and its record says why the first member did not print it.
// - A job the printer refuses for its content (random bytes): the job goes to the RAW member, the
//   printer stays up and takes the next job.
// - A job the printer keeps processing past ConfirmTimeout: "unconfirmed", not sent again,
//   shown by volaxctl jobs.
// - runhaven killed while it waits for a job: started again, it waits for the same job id, and
//   the printer holds the job once; with two IPP printers and an older job whose turn is the
//   printer holding it, still only that printer gets it.
// - A job cancelled while the printer holds it is cancelled at the printer (Cancel-Job).
// - A printer (of the tests' own) that answers every job busy: the job fails at BusyLimit.
#include "print_job.h"
#include "program_runner.h"
#include "real_servers.h"
#include "registry_values.h"
#include "slow_sinks.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;

static MONITOR table;
static std::string spoolFolder;
static RealServers* servers;

static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

static std::string Digest(const std::string& data) {
    jobmanager::Sha256 h;
    h.Update(data.data(), data.size());
    return h.HexDigest();
}

// A job's bytes: PostScript's first line (ippeveprinter types an octet-stream by its first
// bytes and takes what it knows), then bytes of every value.
static Job MakeJob(const std::string& port, const std::string& document, size_t size, bool postscript = true) {
    static unsigned seed = 11;
    std::string data = postscript ? "%!PS-Adobe-3.0\n" : "";
    unsigned s = ++seed;
    while (data.size() < size) {
        s = s * 1103515245u + 12345u;
        data.push_back((char)(s >> 16));
    }
    data.resize(size);
    return Job{port, document, data};
}

static bool Print(const Job& job) { return PrintJob(table, job, "IPP delivery test", 1 << 16); }

static void SetDestinations(const std::string& port, const std::vector<std::string>& names) {
    std::string multi;
    for (const std::string& n : names) multi += n + std::string(1, '\0');
    multi += std::string(1, '\0');
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", multi);
}

static jobmanager::JobRecord RecordOf(const Job& job) {
    for (spool::Record& r : spool::ReadRecords(spoolFolder)) {
        if (r["document"] != job.document) continue;
        std::string text;
        jobmanager::JobRecord record;
        if (r.count("record") && spool::ReadWhole(spoolFolder + "\\" + r["record"], &text) &&
            jobmanager::ParseJobRecord(text, &record))
            return record;
    }
    return jobmanager::JobRecord();
}

// The printer's job id and state of the first printer holding the job (0 and "" when none).
static unsigned IppId(const jobmanager::JobRecord& r) { return r.remotes.empty() ? 0 : r.remotes[0].id; }
static std::string IppState(const jobmanager::JobRecord& r) { return r.remotes.empty() ? "" : r.remotes[0].state; }

static bool WaitForState(const std::vector<const Job*>& jobs, jobmanager::JobState state, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        size_t done = 0;
        for (const Job* job : jobs) done += RecordOf(*job).file.size() && RecordOf(*job).state == state;
        if (done == jobs.size()) return true;
        Sleep(50);
    }
    for (const Job* job : jobs) {
        jobmanager::JobRecord r = RecordOf(*job);
        printf("  %s: state=%s attempts=%u ipp_state=%s error=%s\n", job->document.c_str(),
               jobmanager::JobStateText(r.state), r.attempts, IppState(r).c_str(), r.error.c_str());
    }
    return false;
}

static bool Has(const std::string& text, const std::string& part) {
    bool found = text.find(part) != std::string::npos;
    if (!found) printf("  \"%s\" not in: %s\n", part.c_str(), text.c_str());
    return found;
}

static std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + " | ";
    return out;
}

static std::string IppUri(const std::string& printer) {
    return "ipp://127.0.0.1:" + std::to_string(servers->IppPort(printer)) + "/ipp/print";
}
static std::string CupsUri(const std::string& path) {
    return "ipp://127.0.0.1:" + std::to_string(servers->CupsPort()) + path;
}

// Adds each destination through volaxctl; refuses what cannot be used, with the reason.
static void CheckAddingDestinations() {
    struct Case {
        const char* name;
        std::string uri;
        const char* user;
        bool added;
        const char* says;
    } cases[] = {
        {"IPPOK", IppUri("ok"), "volaxtest", true, "the printer is idle"},
        {"IPPABORT", IppUri("abort"), "", true, "the printer is idle"},
        {"IPPSLOW", IppUri("slow"), "", true, "idle"},
        {"CUPSBOTH", CupsUri("/classes/both"), "", true, "idle"},
        {"CUPSREJ", CupsUri("/printers/rejecting"), "", true, "not accepting jobs"},
        {"CUPSSTOP", CupsUri("/printers/stopped"), "", true, "stopped"},
        {"CUPSSTUCK", CupsUri("/printers/stuck"), "", true, "idle"},
        {"BADURI", "http://127.0.0.1/ipp/print", "", false, "is not ipp://host[:port]/path"},
        {"NOTLS", "ipps://127.0.0.1:631/ipp/print", "", false, "no TLS"},
        // A printer that cannot be reached now is added all the same, with a warning that says why.
        {"NOHOST", "ipp://127.0.0.1:1/ipp/print", "", true,
         "volaxctl: warning: the printer's state cannot be read (cannot connect to 127.0.0.1 port 1"},
        {"NOPATH", CupsUri("/printers/nosuch"), "", true, "does not exist); it is added all the same"},
        {"NOPATH2", IppUri("ok") + "/nosuch", "", true, "/ipp/print/nosuch"},
    };
    for (const Case& c : cases) {
        RunRESULT r = Volaxctl(std::string("destination add ipp ") + c.name + " " + c.uri +
                               (*c.user ? std::string(" --user ") + c.user : ""));
        printf("  add %s %s: %s", c.name, c.uri.c_str(), r.output.c_str());
        CHECK_EQ(r.exitCode == 0, c.added);
        CHECK(Has(r.output, c.says));
    }
    RunRESULT list = Volaxctl("destination list");
    CHECK(Has(list.output, "ipp    IPPOK"));
    CHECK(Has(list.output, IppUri("ok") + ", user volaxtest"));
    CHECK(list.output.find("BADURI") == std::string::npos);
    for (const char* warned : {"NOHOST", "NOPATH", "NOPATH2"}) {
        CHECK(Has(list.output, warned));
        CHECK_EQ(Volaxctl(std::string("destination delete ") + warned).exitCode, 0u);
    }
    RunRESULT again = Volaxctl("destination add ipp IPPOK " + IppUri("ok"));
    CHECK(again.exitCode != 0 && Has(again.output, "exists already"));
    RunRESULT user = Volaxctl("destination add raw RAWX 127.0.0.1 --user x");
    CHECK(user.exitCode != 0 && Has(user.output, "--user belongs to destination add ipp"));
}

// Jobs reach ippeveprinter byte for byte under their names, delivered once it says completed.
static void CheckPrinterConfirms() {
    SetDestinations("VOLAX1", {"IPPOK"});
    std::vector<Job> jobs = {MakeJob("VOLAX1", "IppLetter", 100), MakeJob("VOLAX1", "IppReport", 70000),
                             MakeJob("VOLAX1", "IppBrochure", 900000)};
    std::vector<const Job*> all;
    for (const Job& j : jobs) {
        CHECK(Print(j));
        all.push_back(&j);
    }
    CHECK(WaitForState(all, jobmanager::JobState::kDelivered, 60));
    for (const Job& j : jobs) {
        jobmanager::JobRecord r = RecordOf(j);
        CHECK(Has(r.error, "the printer reported it printed"));
        CHECK(Has(IppState(r), "completed"));
        CHECK(IppId(r) != 0);
        CHECK_STREQ(r.deliveredTo.c_str(), "IPPOK");
        // ippeveprinter keeps it as <job-id>-<job-name in lower case>.<ext of the type it found>
        // (beside an empty .prn, its print command's output).
        std::vector<std::string> kept = spool::FileNames(servers->IppKept("ok"), (std::to_string(IppId(r)) + "-*.ps").c_str());
        CHECK_EQ(kept.size(), 1u);
        std::string data;
        CHECK(!kept.empty() && spool::ReadWhole(servers->IppKept("ok") + "\\" + kept[0], &data));
        CHECK(!kept.empty() && lstrcmpiA(kept[0].c_str(), (std::to_string(IppId(r)) + "-" + j.document + ".ps").c_str()) == 0);
        CHECK_STREQ(Digest(data).c_str(), Digest(j.data).c_str());
        printf("  ippeveprinter kept %-22s %7u bytes, sha256 %s\n", kept.empty() ? "-" : kept[0].c_str(),
               (unsigned)data.size(), Digest(data).c_str());
    }
}

// A CUPS class of two file queues: its two jobs arrive one in each queue's file.
static void CheckCupsClass() {
    SetDestinations("VOLAX2", {"CUPSBOTH"});
    Job a = MakeJob("VOLAX2", "ClassJobOne", 50000, false), b = MakeJob("VOLAX2", "ClassJobTwo", 120000, false);
    CHECK(Print(a));
    CHECK(WaitForState({&a}, jobmanager::JobState::kDelivered, 60));
    CHECK(Print(b));
    CHECK(WaitForState({&b}, jobmanager::JobState::kDelivered, 60));
    std::string q1, q2;
    spool::ReadWhole(servers->CupsOutput("q1"), &q1);
    spool::ReadWhole(servers->CupsOutput("q2"), &q2);
    std::string da = Digest(a.data), db = Digest(b.data), d1 = Digest(q1), d2 = Digest(q2);
    printf("  q1 holds %u bytes, sha256 %s\n  q2 holds %u bytes, sha256 %s\n", (unsigned)q1.size(), d1.c_str(),
           (unsigned)q2.size(), d2.c_str());
    CHECK((d1 == da && d2 == db) || (d1 == db && d2 == da));
    CHECK(Has(RecordOf(b).error, "the printer reported it printed"));
}

// A member that cannot print the job now: the RAW member takes it, and the record says why.
static void CheckPassedOver(size_t* rawSeen) {
    struct Case {
        const char* port;
        const char* first;
        const char* why;
        const char* code;  // the member's last failure, for the window's language
    } cases[] = {
        {"VOLAX3", "CUPSREJ", "not accepting jobs", "ipp-not-accepting"},
        {"VOLAX4", "CUPSSTOP", "the printer is stopped (paused): stopped by the test", "ipp-stopped"},
        {"VOLAX5", "IPPABORT", "aborted job", "ipp-job-aborted"},
    };
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        SetDestinations(c.port, {c.first, "RAWT"});
        jobs.push_back(MakeJob(c.port, std::string("PassedOver") + c.first, 30000));
    }
    std::vector<const Job*> all;
    for (const Job& j : jobs) {
        CHECK(Print(j));
        all.push_back(&j);
    }
    CHECK(WaitForState(all, jobmanager::JobState::kDelivered, 60));
    size_t total = 0;
    std::vector<const std::string*> datas;
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobmanager::JobRecord r = RecordOf(jobs[i]);
        CHECK_STREQ(r.deliveredTo.c_str(), "RAWT");
        CHECK(r.tried.size() == 2);
        CHECK(!r.tried.empty() && Has(r.tried[0], std::string(cases[i].first) + " failed: "));
        CHECK(!r.tried.empty() && Has(r.tried[0], cases[i].why));
        CHECK(IppId(r) == 0);
        std::vector<std::string> codes = spool::MemberReasonCodes(spoolFolder, cases[i].first);
        CHECK(codes == std::vector<std::string>{cases[i].code});
        printf("  %s: %s (%s)\n", jobs[i].document.c_str(), Joined(r.tried).c_str(), codes.empty() ? "" : codes[0].c_str());
        total += jobs[i].data.size();
        datas.push_back(&jobs[i].data);
    }
    std::string stream;
    for (int i = 0; i < 200 && (!spool::ReadWhole(servers->RawOutput(), &stream) || stream.size() < *rawSeen + total); ++i)
        Sleep(50);
    CHECK_EQ(stream.size(), *rawSeen + total);
    std::vector<int> order = SplitIntoJobs(stream, *rawSeen, datas);
    std::vector<int> seen(jobs.size(), 0);
    for (int j : order)
        if (j >= 0) ++seen[j];
    for (size_t j = 0; j < jobs.size(); ++j) CHECK_EQ(seen[j], 1);
    *rawSeen = stream.size();
    // The aborted job is aborted at the printer, and the printer kept what it was sent.
    CHECK_EQ(spool::FileNames(servers->IppKept("abort"), "*-passedoverippabort.ps").size(), 1u);
}

// The state of `member` in the pool's state file ("idle", "down", ...), "" when not listed.
static std::string MemberState(const std::string& member) {
    std::string text;
    spool::ReadWhole(spoolFolder + "\\destinations.txt", &text);
    std::vector<std::string> lines = spool::Lines(text);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "destination=" + member && lines[i + 1].compare(0, 6, "state=") == 0) return lines[i + 1].substr(6);
    return "";
}

// A printer that refuses one job for what it is (ippeveprinter cannot type random bytes) has
// not failed: the job goes to the RAW member, the printer stays up and prints the next job.
// Under failover the printer, listed first, is asked first whatever the members' rates.
static void CheckRefusedForItsContent(size_t* rawSeen) {
    SetDestinations("VOLAXB", {"IPPOK", "RAWT"});
    SetString(MANAGER_PORTS_KEY "\\VOLAXB", MANAGER_PORT_VALUE_POLICY, "failover");
    Job noise = MakeJob("VOLAXB", "RefusedNoise", 20000, false), next = MakeJob("VOLAXB", "BackAtThePrinter", 20000);
    CHECK(Print(noise));
    CHECK(WaitForState({&noise}, jobmanager::JobState::kDelivered, 60));
    jobmanager::JobRecord r = RecordOf(noise);
    CHECK_STREQ(r.deliveredTo.c_str(), "RAWT");
    CHECK(!r.tried.empty() && Has(r.tried[0], "IPPOK refused the job: "));
    CHECK(!r.tried.empty() && Has(r.tried[0], "client-error-"));
    printf("  %s: %s\n", noise.document.c_str(), Joined(r.tried).c_str());
    CHECK(Has(MemberState("IPPOK"), "idle"));
    // The printer is not down: the next job goes to it, first in the list, and prints there.
    CHECK(Print(next));
    CHECK(WaitForState({&next}, jobmanager::JobState::kDelivered, 60));
    jobmanager::JobRecord n = RecordOf(next);
    CHECK_STREQ(n.deliveredTo.c_str(), "IPPOK");
    CHECK_EQ(n.tried.size(), 1u);
    std::string stream;
    for (int i = 0; i < 200 && (!spool::ReadWhole(servers->RawOutput(), &stream) || stream.size() < *rawSeen + noise.data.size()); ++i)
        Sleep(50);
    CHECK_EQ(stream.size(), *rawSeen + noise.data.size());
    CHECK(stream.size() >= *rawSeen && Digest(stream.substr(*rawSeen)) == Digest(noise.data));
    *rawSeen = stream.size();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_PORTS_KEY "\\VOLAXB");
}

// A printer that keeps the job processing past ConfirmTimeout: unconfirmed, not sent again.
static void CheckUnconfirmed() {
    SetDword(kSettings, SETTING_CONFIRM_TIMEOUT, 3000);
    SetDestinations("VOLAX6", {"CUPSSTUCK"});
    Job j = MakeJob("VOLAX6", "StuckAtThePrinter", 4000);
    CHECK(Print(j));
    CHECK(WaitForState({&j}, jobmanager::JobState::kUnconfirmed, 60));
    jobmanager::JobRecord r = RecordOf(j);
    CHECK(Has(r.error, "not confirmed printed"));
    CHECK(Has(IppState(r), "processing-stopped"));
    CHECK(IppId(r) != 0);
    CHECK_EQ(r.attempts, 1u);
    RunRESULT jobs = Volaxctl("jobs \"" + spoolFolder + "\"");
    CHECK(Has(jobs.output, "unconfirmed"));
    CHECK(Has(jobs.output, "1 not confirmed printed"));
    Sleep(1500);  // not sent again
    CHECK_EQ(RecordOf(j).attempts, 1u);
    SetDword(kSettings, SETTING_CONFIRM_TIMEOUT, 120000);
}

// The state of job `id` at CUPS's queue `queue`, as ipptool reads it (Get-Job-Attributes).
// Run from the Unix side into a file, which the test reads when the command said it is done.
static std::string CupsJobState(const char* queue, unsigned id) {
    static int run = 0;
    std::string name = "job-state-" + std::to_string(++run);
    std::string base = servers->Folder() + "\\" + name, unix = RealServers::UnixPath(base);
    std::string test = "{\n NAME \"job state\"\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                       " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n"
                       " ATTR uri printer-uri $uri\n ATTR integer job-id " + std::to_string(id) + "\n"
                       " ATTR name requesting-user-name volaxtest\n ATTR keyword requested-attributes job-state\n"
                       " DISPLAY job-state\n}\n";
    if (!spool::WriteWhole(base + ".test", test)) return "the ipptool test file was not written";
    std::string line = "/bin/sh -c \"/usr/bin/ipptool ipp://127.0.0.1:" + std::to_string(servers->CupsPort()) +
                       "/printers/" + queue + " '" + unix + ".test' > '" + unix + ".out' 2>&1; echo done > '" + unix + ".done'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return "ipptool did not start";
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    std::string done = base + ".done", text;
    for (int i = 0; i < 200 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    spool::ReadWhole(base + ".out", &text);
    return text;
}

// A job cancelled while runhaven waits for the printer's answer is cancelled at the printer
// too (Cancel-Job): the printer says the job is canceled.
static void CheckCancelReachesThePrinter() {
    SetDestinations("VOLAX9", {"CUPSSTUCK"});
    Job j = MakeJob("VOLAX9", "CancelledAtThePrinter", 4000);
    CHECK(Print(j));
    unsigned id = 0;
    for (int i = 0; i < 400 && id == 0; ++i) {
        id = IppId(RecordOf(j));
        if (!id) Sleep(25);
    }
    CHECK(id != 0);
    std::string before = CupsJobState("stuck", id);
    CHECK(before.find("job-state") != std::string::npos && before.find("canceled") == std::string::npos);
    if (before.find("canceled") != std::string::npos || before.find("job-state") == std::string::npos)
        printf("  ipptool: %s\n", before.c_str());
    jobmanager::JobRecord r = RecordOf(j);
    CHECK(Volaxctl("jobs cancel " + std::to_string(strtoul(r.file.c_str() + 4, NULL, 10))).exitCode == 0);
    CHECK(WaitForState({&j}, jobmanager::JobState::kCancelled, 30));
    r = RecordOf(j);
    CHECK(!r.tried.empty() && Has(r.tried.back(), "CUPSSTUCK cancelled (job " + std::to_string(id) + " cancelled at "));
    CHECK(r.remotes.empty());
    CHECK(Has(CupsJobState("stuck", id), "canceled"));
}

// A printer that answers every job busy (as one printing another's would): tried again after
// each RetryPause, the job fails once BusyLimit has passed, its record saying why, with its
// last attempts only.
static void CheckBusyPrinter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SlowSinks sinks("ipp-busy-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    unsigned port = sinks.Start("BUSY", "ippbusy");
    CHECK(port != 0);
    if (!port) return;
    std::string key = std::string(kManager) + "\\" CATEGORY_IPP "\\IPPBUSY";
    SetString(key, DEST_VALUE_URI, "ipp://127.0.0.1:" + std::to_string(port) + "/ipp/print");
    SetDword(kSettings, SETTING_BUSY_LIMIT, 4000);
    SetDestinations("VOLAXA", {"IPPBUSY"});
    Job j = MakeJob("VOLAXA", "AlwaysBusy", 3000);
    CHECK(Print(j));
    CHECK(WaitForState({&j}, jobmanager::JobState::kFailed, 30));
    jobmanager::JobRecord r = RecordOf(j);
    CHECK(Has(r.error, "IPPBUSY: busy with other jobs for more than 4 s (BusyLimit): "));
    CHECK(r.attempts >= 3);
    CHECK(r.tried.size() <= jobmanager::kTriedKept);
    CHECK(!r.tried.empty() && Has(r.tried.back(), "IPPBUSY busy: "));
    CHECK_EQ(r.rounds, 0u);
    printf("  IPPBUSY: failed after %u attempts: %s\n", r.attempts, r.error.c_str());
    DeleteValue(kSettings, SETTING_BUSY_LIMIT);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
}

static HANDLE JobManagerProcess() {
    HWND w = FindWindowA(kClass, NULL);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    return pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : NULL;
}

// runhaven killed while it waits for the printer: started again, it waits for the same job.
static void CheckRestartWhileWaiting() {
    SetDestinations("VOLAX7", {"IPPSLOW"});
    Job j = MakeJob("VOLAX7", "SlowPrint", 20000);
    CHECK(Print(j));
    unsigned id = 0;
    for (int i = 0; i < 400 && id == 0; ++i) {
        id = IppId(RecordOf(j));
        if (!id) Sleep(25);
    }
    CHECK(id != 0);
    HANDLE p = JobManagerProcess();
    CHECK(p && TerminateProcess(p, 9) && WaitForSingleObject(p, 10000) == WAIT_OBJECT_0);
    if (p) CloseHandle(p);
    jobmanager::JobRecord before = RecordOf(j);
    CHECK(before.state == jobmanager::JobState::kPrinting);
    CHECK_EQ(IppId(before), id);
    CHECK(Volaxctl("manager start").exitCode == 0);
    CHECK(WaitForState({&j}, jobmanager::JobState::kDelivered, 60));
    jobmanager::JobRecord after = RecordOf(j);
    CHECK_EQ(IppId(after), id);
    CHECK(Has(after.error, "the printer reported it printed"));
    CHECK_EQ(spool::FileNames(servers->IppKept("slow"), "*-slowprint.ps").size(), 1u);
    printf("  job %u at IPPSLOW: waited for across the restart; the printer holds it once\n", id);
}

// runhaven killed while IPPSLOW prints a job of a port of two IPP printers, and an older job
// queued with its turn at IPPSLOW: started again, the held job waits for IPPSLOW (which goes on
// with the same job id) and is not sent to IPPOK; the older job prints once too.
static void CheckRestartWithTwoPrinters() {
    SetDestinations("VOLAX8", {"IPPSLOW", "IPPOK"});
    // IPPOK, the faster, paused while the job goes to IPPSLOW; back before the restart's jobs go.
    CHECK(Volaxctl("destination pause IPPOK").exitCode == 0);
    spool::StopJobManager(kClass);
    SetDword(kSettings, SETTING_FIRST_JOB_NUMBER, 500);
    Job held = MakeJob("VOLAX8", "HeldBySlow", 20000);
    CHECK(Print(held));
    unsigned id = 0;
    jobmanager::JobRecord r;
    for (int i = 0; i < 400 && id == 0; ++i) {
        r = RecordOf(held);
        id = IppId(r);
        if (!id) Sleep(25);
    }
    CHECK(id != 0 && !r.remotes.empty() && r.remotes[0].member == "IPPSLOW");
    HANDLE p = JobManagerProcess();
    CHECK(p && TerminateProcess(p, 9) && WaitForSingleObject(p, 10000) == WAIT_OBJECT_0);
    if (p) CloseHandle(p);
    // An older job, queued, whose turn is the printer that holds the other.
    Job older = MakeJob("VOLAX8", "OlderForSlow", 3000);
    jobmanager::JobRecord o;
    o.file = "job-00499.prn";
    o.names.port = "VOLAX8";
    o.names.document = older.document;
    o.size = older.data.size();
    o.destination = "IPPSLOW";
    o.sha256 = Digest(older.data);
    std::string text = jobmanager::FormatJobRecord(o);
    CHECK(spool::WriteWhole(spoolFolder + "\\job-00499.prn", older.data));
    CHECK(spool::WriteWhole(spoolFolder + "\\job-00499.txt", text));
    CHECK(Volaxctl("manager start").exitCode == 0);
    CHECK(Volaxctl("destination resume IPPOK").exitCode == 0);
    CHECK(WaitForState({&held, &older}, jobmanager::JobState::kDelivered, 60));
    jobmanager::JobRecord after = RecordOf(held);
    CHECK_STREQ(after.deliveredTo.c_str(), "IPPSLOW");
    CHECK_EQ(IppId(after), id);
    CHECK_EQ(spool::FileNames(servers->IppKept("slow"), "*-heldbyslow.ps").size(), 1u);
    CHECK_EQ(spool::FileNames(servers->IppKept("ok"), "*-heldbyslow.ps").size(), 0u);
    size_t olderCopies = spool::FileNames(servers->IppKept("slow"), "*-olderforslow.ps").size() +
                         spool::FileNames(servers->IppKept("ok"), "*-olderforslow.ps").size();
    CHECK_EQ(olderCopies, 1u);
    printf("  job %u at IPPSLOW: kept there across the restart, the older job printed at %s\n", id,
           RecordOf(older).deliveredTo.c_str());
    SetDword(kSettings, SETTING_FIRST_JOB_NUMBER, 1);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    spoolFolder = spool::PrivateFolder("volax-ipp-");

    spool::StopJobManager(kClass);
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);  // Wine's process ids repeat between prefixes
        RealServers real("ipp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
        servers = &real;
        bool up = real.StartRaw() && real.StartIpp("ok", "true") && real.StartIpp("abort", "false") &&
                  real.StartIpp("slow", "slow") && real.StartCups();
        CHECK(up);
        if (up) {
            printf("  ippeveprinter ok/abort/slow on %u/%u/%u; cupsd on %u; p910nd on %u\n", real.IppPort("ok"),
                   real.IppPort("abort"), real.IppPort("slow"), real.CupsPort(), real.RawPort());
            SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
            SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
            SetDword(kSettings, SETTING_RETRY_PAUSE, 200);
            SetDword(kSettings, SETTING_RETRY_PAUSE_MAX, 400);
            SetDword(kSettings, SETTING_CONNECT_TIMEOUT, 2000);
            SetDword(kSettings, SETTING_IO_TIMEOUT, 10000);
            std::string raw = std::string(kManager) + "\\" CATEGORY_RAW "\\RAWT";
            SetString(raw, DEST_VALUE_ADDRESS, "127.0.0.1");
            SetDword(raw, DEST_VALUE_PORT, real.RawPort());

            CheckAddingDestinations();
            HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
            InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
            CHECK(init && init((LPSTR)kRoot, &table));
            if (init) {
                size_t rawSeen = 0;
                CheckPrinterConfirms();
                CheckCupsClass();
                CheckPassedOver(&rawSeen);
                CheckRefusedForItsContent(&rawSeen);
                CheckUnconfirmed();
                CheckCancelReachesThePrinter();
                CheckBusyPrinter();
                CheckRestartWhileWaiting();
                CheckRestartWithTwoPrinters();
            }
            CHECK(spool::StopJobManager(kClass));
            if (dll) FreeLibrary(dll);

            for (const char* name : {"IPPOK", "IPPABORT", "IPPSLOW", "CUPSBOTH", "CUPSREJ", "CUPSSTOP", "CUPSSTUCK"})
                Volaxctl(std::string("destination delete ") + name);
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, raw.c_str());
            for (const char* port : {"VOLAX1", "VOLAX2", "VOLAX3", "VOLAX4", "VOLAX5", "VOLAX6", "VOLAX7", "VOLAX8", "VOLAX9", "VOLAXA", "VOLAXB"})
                RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
        }
        CHECK(real.Remove());
        servers = NULL;
    }
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("ipp_delivery_test");
}
