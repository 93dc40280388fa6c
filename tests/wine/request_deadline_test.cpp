// Servers that answer without ever finishing, through the built volaxmon.dll to runhaven.exe:
// an IPP printer repeating "100 Continue", one whose chunked answer sends trailers without end,
// one that sends its answer a byte at a time just within IoTimeout, an LPR server that never
// answers, and a RAW printer that
// takes the whole job, then sends status bytes and never closes. Each holds its delivery for a
// bounded time only: the IPP jobs go on to the next member with the reason in their records,
// the RAW job counts as delivered with its close noted, and its printer takes the next job. And
// runhaven ending while a delivery waits in silence does not wait the wait out.
#include "print_job.h"
#include "program_runner.h"
#include "registry_values.h"
#include "slow_sinks.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/sha256.h"
#include "monitor/monitor_table.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const DWORD kIoTimeout = 2000;

static MONITOR table;
static std::string spoolFolder;
static SlowSinks* sinks;

static void SetDestinations(const std::string& port, const std::vector<std::string>& names) {
    std::string multi;
    for (const std::string& n : names) multi += n + std::string(1, '\0');
    multi += std::string(1, '\0');
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", multi);
}

static std::string DestinationKey(const char* category, const std::string& name) {
    return std::string(kManager) + "\\" + category + "\\" + name;
}

static int ArrivedAt(const Job& job, const std::string& sink) {
    std::vector<std::string> got;
    for (int i = 0; i < 100; ++i, Sleep(100)) {
        got = sinks->Connections(sink);
        if (std::find(got.begin(), got.end(), Whole(job)) != got.end()) break;
    }
    return (int)std::count(got.begin(), got.end(), Whole(job));
}

static std::vector<std::string> Tried(const std::string& document) {
    spool::Record r = spool::RecordsByDocument(spoolFolder)[document];
    std::string text;
    jobmanager::JobRecord record;
    if (!r.count("record") || !spool::ReadWhole(spoolFolder + "\\" + r["record"], &text) ||
        !jobmanager::ParseJobRecord(text, &record))
        return {};
    return record.tried;
}

// Each IPP printer that never finishes its answer costs its job one deadline (two IoTimeouts),
// an LPR server that takes the command and never answers it one IoTimeout, and the job goes
// whole to the RAW member behind it. The member keeps why as codes, for the window's language.
static void CheckEndlessAnswersGoOn() {
    const std::string deadline = "did not finish its answer within " + std::to_string(2 * kIoTimeout) + " ms";
    const std::string unanswered = "LPR job for its queue: no answer from 127.0.0.1 port ";
    struct Case {
        const char* member;
        const char* port;
        const std::string& said;  // in its first attempt
        std::vector<std::string> codes;
    } cases[] = {{"CONTINUES", "VOLAX2", deadline, {"late-answer"}},
                 {"TRAILERS", "VOLAX3", deadline, {"late-answer"}},
                 {"TRICKLE", "VOLAX4", deadline, {"late-answer"}},
                 {"QUIET", "VOLAX6", unanswered, {"lpr-queue-unanswered", "connect-timeout"}}};
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        SetDestinations(c.port, {c.member, "S1"});
        jobs.push_back(Job{c.port, std::string("Behind ") + c.member, Pattern(30000, (unsigned)jobs.size() + 3)});
    }
    for (const Job& j : jobs) CHECK(PrintJob(table, j, "Deadline test", 1 << 20));
    std::vector<std::string> documents;
    for (const Job& j : jobs) documents.push_back(j.document);
    CHECK(spool::WaitForDocuments(spoolFolder, documents, "delivered", 30));
    for (size_t i = 0; i < jobs.size(); ++i) {
        CHECK_EQ(ArrivedAt(jobs[i], "S1"), 1);
        std::vector<std::string> tried = Tried(jobs[i].document);
        std::string first = tried.empty() ? std::string() : tried[0];
        bool late = first.compare(0, strlen(cases[i].member), cases[i].member) == 0 &&
                    first.find(cases[i].said) != std::string::npos;
        CHECK(late);
        if (!late) printf("  %s: first attempt [%s]\n", jobs[i].document.c_str(), first.c_str());
        std::vector<std::string> codes = spool::MemberReasonCodes(spoolFolder, cases[i].member);
        CHECK(codes == cases[i].codes);
        if (codes != cases[i].codes) printf("  %s: %u reason codes, first [%s]\n", cases[i].member, (unsigned)codes.size(),
                                            codes.empty() ? "" : codes[0].c_str());
    }
}

// A RAW printer that talks after the job and never closes: the job is delivered with the close
// noted after IoTimeout, and the printer is free for the next job.
static void CheckChattyPrinterIsLetGo() {
    SetDestinations("VOLAX1", {"CHATTY"});
    Job first{"VOLAX1", "Chatty 1", Pattern(50000, 1)}, second{"VOLAX1", "Chatty 2", Pattern(50000, 2)};
    CHECK(PrintJob(table, first, "Deadline test", 1 << 20));
    CHECK(PrintJob(table, second, "Deadline test", 1 << 20));
    CHECK(spool::WaitForDocuments(spoolFolder, {"Chatty 1", "Chatty 2"}, "delivered", 30));
    CHECK_EQ(ArrivedAt(first, "CHATTY"), 1);
    CHECK_EQ(ArrivedAt(second, "CHATTY"), 1);
    // The record says delivered once the stream ended; the note comes when the wait for the
    // close is over, and the member is idle.
    bool idle = false;
    for (int i = 0; i < 200 && !idle; ++i, Sleep(50)) {
        std::string text;
        spool::ReadWhole(spoolFolder + "\\destinations.txt", &text);
        idle = !text.empty() && text.find("state=printing") == std::string::npos;
    }
    CHECK(idle);
    std::map<std::string, spool::Record> records = spool::RecordsByDocument(spoolFolder);
    for (const char* d : {"Chatty 1", "Chatty 2"}) {
        bool noted = records[d]["error"].find("was not seen") != std::string::npos;
        CHECK(noted);
        if (!noted) printf("  %s: error=%s\n", d, records[d]["error"].c_str());
        CHECK(records[d]["attempts"] == "1");
    }
}

// runhaven ending while a delivery waits in silence (for a printer's close, with 30 s of its
// IoTimeout left): the wait ends at once rather than when its time is up.
static void CheckStopEndsASilentWait(const std::string& log) {
    SetDword(kSettings, SETTING_IO_TIMEOUT, 30000);  // read again before the next dispatch
    Sleep(1500);
    SetDestinations("VOLAX5", {"LATE"});
    Job job{"VOLAX5", "Late close", Pattern(30000, 9)};
    CHECK(PrintJob(table, job, "Deadline test", 1 << 20));
    CHECK(spool::WaitForDocuments(spoolFolder, {"Late close"}, "delivered", 30));  // its stream ended
    CHECK(sinks->Connections("LATE").empty());  // the printer has it, and has not closed
    Sleep(500);
    CHECK(spool::StopJobManager(kClass));
    std::string text;
    spool::ReadWhole(log, &text);
    bool ended = text.find("did not end in time") == std::string::npos;
    CHECK(ended);
    if (!ended) printf("  runhaven.log: %s\n", text.c_str());
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    spoolFolder = spool::PrivateFolder("volax-deadline-");
    spool::StopJobManager(kClass);
    DeleteFileA((bin + "runhaven.log").c_str());
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SlowSinks servers("deadline-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    sinks = &servers;
    // The trickle comes just within IoTimeout, byte by byte.
    std::string trickle = std::to_string((kIoTimeout - 500) / 1000.0);
    unsigned s1 = servers.Start("S1", "sink 4194304"), chatty = servers.Start("CHATTY", "chatty 4194304"),
             continues = servers.Start("CONTINUES", "http continues 0"),
             trailers = servers.Start("TRAILERS", "http trailers 0"),
             trickling = servers.Start("TRICKLE", "http trickle " + trickle),
             late = servers.Start("LATE", "noclose 4194304 60"), quiet = servers.Start("QUIET", "sink 4194304");
    CHECK(s1 && chatty && continues && trailers && trickling && late && quiet);
    const char* raws[] = {"S1", "CHATTY", "LATE"};
    const char* ipps[] = {"CONTINUES", "TRAILERS", "TRICKLE"};
    if (s1 && chatty && continues && trailers && trickling && late && quiet) {
        SetString(DestinationKey(CATEGORY_LPR, "QUIET"), DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(DestinationKey(CATEGORY_LPR, "QUIET"), DEST_VALUE_PORT, quiet);
        SetString(DestinationKey(CATEGORY_LPR, "QUIET"), DEST_VALUE_QUEUE, "lp");
        SetString(DestinationKey(CATEGORY_RAW, "S1"), DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(DestinationKey(CATEGORY_RAW, "S1"), DEST_VALUE_PORT, s1);
        SetString(DestinationKey(CATEGORY_RAW, "CHATTY"), DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(DestinationKey(CATEGORY_RAW, "CHATTY"), DEST_VALUE_PORT, chatty);
        SetString(DestinationKey(CATEGORY_RAW, "LATE"), DEST_VALUE_ADDRESS, "127.0.0.1");
        SetDword(DestinationKey(CATEGORY_RAW, "LATE"), DEST_VALUE_PORT, late);
        unsigned ports[] = {continues, trailers, trickling};
        for (int i = 0; i < 3; ++i)
            SetString(DestinationKey(CATEGORY_IPP, ipps[i]), DEST_VALUE_URI,
                      "ipp://127.0.0.1:" + std::to_string(ports[i]) + "/ipp/print");
        SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
        SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
        SetDword(kSettings, SETTING_RETRY_PAUSE, 20000);
        SetDword(kSettings, SETTING_RETRY_PAUSE_MAX, 20000);
        SetDword(kSettings, SETTING_CONNECT_TIMEOUT, 1500);
        SetDword(kSettings, SETTING_IO_TIMEOUT, kIoTimeout);

        HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
        InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
        CHECK(init && init((LPSTR)kRoot, &table));
        if (init) {
            CheckEndlessAnswersGoOn();
            CheckChattyPrinterIsLetGo();
            CheckStopEndsASilentWait(bin + "runhaven.log");
        }
        CHECK(spool::StopJobManager(kClass));
        if (dll) FreeLibrary(dll);
    }
    for (const char* name : raws) RegDeleteKeyA(HKEY_LOCAL_MACHINE, DestinationKey(CATEGORY_RAW, name).c_str());
    for (const char* name : ipps) RegDeleteKeyA(HKEY_LOCAL_MACHINE, DestinationKey(CATEGORY_IPP, name).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, DestinationKey(CATEGORY_LPR, "QUIET").c_str());
    for (const char* port : {"VOLAX1", "VOLAX2", "VOLAX3", "VOLAX4", "VOLAX5", "VOLAX6"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    servers.StopAll();
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("request_deadline_test");
}
