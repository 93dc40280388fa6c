// Jobs through the built volaxmon.dll to runhaven.exe and on to real print servers that we did
// not write: p910nd for RAW and LPRng's lpd for LPR, each on a free local port. Port VOLAX1
// sends to [RAW, LPR]: its jobs arrive at the two servers in turn, byte for byte; with one
// server down they go to the other; with both down they wait and arrive when one is back. A
// 100 MB job goes through LPR; runhaven killed in the middle of a RAW delivery and started
// again delivers the job once more, whole.
#include "registry_values.h"
#include "core/registry_layout.h"
#include "real_servers.h"
#include "spool_folder.h"
#include "wine_check.h"
#include "print_job.h"

#include "monitor/monitor_table.h"
#include "jobmanager/core/sha256.h"

#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;

static MONITOR table;

// One job through the monitor as the spooler would print it, in writes of up to 1 MiB.
static bool Print(const Job& job) {
    return PrintJob(table, job, "Delivery test", 1 << 20);
}

static std::string spoolFolder;

static std::string Digest(const char* data, size_t size) {
    jobmanager::Sha256 h;
    h.Update(data, size);
    return h.HexDigest();
}

static void SetDestinations(const std::string& port, const std::string& multiSz) {
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", multiSz);
}

// The records by document name.
static std::map<std::string, spool::Record> Records() { return spool::RecordsByDocument(spoolFolder); }

// Waits until every job of `jobs` has a record in `state`; false after `seconds`.
static bool WaitForState(const std::vector<const Job*>& jobs, const char* state, int seconds) {
    std::vector<std::string> documents;
    for (const Job* job : jobs) documents.push_back(job->document);
    return spool::WaitForDocuments(spoolFolder, documents, state, seconds);
}

// Waits for a server's output to reach `size` bytes and reads it.
static std::string ServerOutput(const std::string& path, size_t size) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        if (spool::ReadWhole(path, &text) && text.size() >= size) break;
        Sleep(50);
    }
    return text;
}

// Checks that what the server wrote from `from` on is exactly `expected`, each job once, in
// any order; prints each job's size and SHA-256 as the server wrote it.
static void CheckArrived(const char* server, const std::string& output, size_t* from, const std::vector<const Job*>& expected) {
    size_t total = 0;
    std::vector<const std::string*> datas;
    for (const Job* j : expected) {
        total += j->data.size();
        datas.push_back(&j->data);
    }
    std::string stream = ServerOutput(output, *from + total);
    CHECK_EQ(stream.size(), *from + total);
    std::vector<int> order = SplitIntoJobs(stream, *from, datas);
    std::vector<int> seen(expected.size(), 0);
    size_t at = *from;
    for (int j : order) {
        CHECK(j >= 0);
        if (j < 0) break;
        ++seen[j];
        printf("  %s wrote %-14s %9u bytes, sha256 %s\n", server, expected[j]->document.c_str(),
               (unsigned)expected[j]->data.size(), Digest(stream.data() + at, expected[j]->data.size()).c_str());
        at += expected[j]->data.size();
    }
    for (size_t j = 0; j < expected.size(); ++j) CHECK_EQ(seen[j], 1);
    *from = stream.size();
}

static HANDLE JobManagerProcess(DWORD access) {
    HWND w = FindWindowA(kClass, NULL);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    return pid ? OpenProcess(access, FALSE, pid) : NULL;
}

static bool StartJobManager(const std::string& bin) {
    std::string line = "\"" + bin + "runhaven.exe\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 200 && !FindWindowA(kClass, NULL); ++i) Sleep(50);
    return FindWindowA(kClass, NULL) != NULL;
}

static void RunCases(const std::string& bin, RealServers& servers) {
    size_t rawSeen = 0, lprSeen = 0;
    unsigned seed = 1;

    // In turn: [RAW, LPR] takes the jobs one each. (Jobs this small measure no member's rate:
    // the members stay alike, and the turn decides.)
    std::vector<Job> turn;
    const size_t sizes[] = {1000, 30000, 3, 60000};
    for (size_t i = 0; i < 4; ++i) turn.push_back({"VOLAX1", "Turn " + std::to_string(i + 1), Pattern(sizes[i], ++seed)});
    // Each job is printed once the one before it is done (delivered, and its data file gone with
    // the server's close), so that it finds both members idle: the turn alone picks its member.
    // (A job whose member is still busy, or that a measured member finishes sooner, goes to
    // another; the pool tests cover that.)
    for (const Job& j : turn) {
        CHECK(Print(j));
        CHECK(WaitForState({&j}, "delivered", 20));
        std::string path = spoolFolder + "\\" + Records()[j.document]["file"];
        for (int wait = 0; wait < 200 && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++wait) Sleep(50);
    }
    std::map<std::string, spool::Record> records = Records();
    for (size_t i = 0; i < turn.size(); ++i) {
        CHECK_STREQ(records[turn[i].document]["delivered_to"].c_str(), i % 2 == 0 ? "RAWT" : "LPRT");
        CHECK_STREQ(records[turn[i].document]["attempts"].c_str(), "1");
        // Removed once delivered: the record says so as soon as the whole job went out, the data
        // goes once the server's close is seen.
        std::string path = spoolFolder + "\\" + records[turn[i].document]["file"];
        for (int wait = 0; wait < 200 && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++wait) Sleep(50);
        CHECK(GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES);
    }
    CheckArrived("RAW", servers.RawOutput(), &rawSeen, {&turn[0], &turn[2]});
    CheckArrived("LPR", servers.LprOutput(), &lprSeen, {&turn[1], &turn[3]});

    // The LPR server down: both jobs go to RAW, the one whose turn was LPR's after a failure.
    CHECK(servers.StopLpr());
    Job down1{"VOLAX1", "LPR down 1", Pattern(5000, ++seed)}, down2{"VOLAX1", "LPR down 2", Pattern(6000, ++seed)};
    CHECK(Print(down1));
    CHECK(Print(down2));
    CHECK(WaitForState({&down1, &down2}, "delivered", 20));
    records = Records();
    CHECK_STREQ(records[down1.document]["delivered_to"].c_str(), "RAWT");
    CHECK_STREQ(records[down2.document]["delivered_to"].c_str(), "RAWT");
    CheckArrived("RAW", servers.RawOutput(), &rawSeen, {&down1, &down2});

    // Both down: the jobs wait, tried again and again, and arrive once RAW is back.
    CHECK(servers.StopRaw());
    Job wait1{"VOLAX1", "Waiting 1", Pattern(7000, ++seed)}, wait2{"VOLAX1", "Waiting 2", Pattern(8000, ++seed)};
    CHECK(Print(wait1));
    CHECK(Print(wait2));
    Sleep(1500);
    records = Records();
    // The first job tries the destinations again as their pauses end; the second waits behind
    // it without spending time on destinations known to be down. Both say why they wait.
    CHECK(strtoul(records[wait1.document]["attempts"].c_str(), NULL, 10) >= 4);  // two destinations, two rounds or more
    for (const Job* j : {&wait1, &wait2}) {
        spool::Record& r = records[j->document];
        CHECK(r["state"] == "queued" || r["state"] == "printing");
        CHECK(strtoul(r["rounds"].c_str(), NULL, 10) >= 1);
        CHECK(r["error"].find("cannot connect") != std::string::npos);
        // The same failure as a code with its details (the last reason line is the sender's).
        CHECK(r["reason"].rfind("cannot-connect\t127.0.0.1\t", 0) == 0);
        printf("  %s waits: %s attempts, last error: %s\n", j->document.c_str(), r["attempts"].c_str(), r["error"].c_str());
    }
    CHECK(servers.StartRaw(servers.RawPort()));
    CHECK(WaitForState({&wait1, &wait2}, "delivered", 20));
    CheckArrived("RAW", servers.RawOutput(), &rawSeen, {&wait1, &wait2});
    CHECK(servers.StartLpr(servers.LprPort()));

    // 100 MB through LPR.
    Job big{"VOLAX2", "Big LPR", Pattern(100u << 20, ++seed)};
    CHECK(Print(big));
    CHECK(WaitForState({&big}, "delivered", 60));
    CheckArrived("LPR", servers.LprOutput(), &lprSeen, {&big});

    // runhaven killed in the middle of a RAW delivery, then started again: the job arrives
    // whole after the part that reached the server before the kill.
    Job killed{"VOLAX3", "Killed", Pattern(100u << 20, ++seed)};
    CHECK(Print(killed));
    bool caught = false;
    for (int i = 0; i < 4000 && !caught; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (GetFileAttributesExA(servers.RawOutput().c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow > rawSeen &&
            a.nFileSizeLow < rawSeen + killed.data.size()) {
            HANDLE p = JobManagerProcess(PROCESS_TERMINATE | SYNCHRONIZE);
            caught = p && TerminateProcess(p, 9) && WaitForSingleObject(p, 10000) == WAIT_OBJECT_0;
            if (p) CloseHandle(p);
        } else {
            Sleep(2);
        }
    }
    CHECK(caught);
    std::string before;
    spool::ReadWhole(servers.RawOutput(), &before);
    printf("  killed runhaven.exe after %u of %u bytes had reached RAW\n", (unsigned)(before.size() - rawSeen),
           (unsigned)killed.data.size());
    // Killed while sending: the record says so, and the next start takes it as queued.
    CHECK_STREQ(Records()[killed.document]["state"].c_str(), "printing");
    // Under Wine the killed process's socket can stay open in the wineserver, and p910nd, which
    // serves one connection at a time, would wait on it for ever (a real printer drops such a
    // connection after a while). Restarting the server on its port ends that connection; what
    // it wrote stays.
    CHECK(servers.StopRaw() && servers.StartRaw(servers.RawPort()));
    CHECK(StartJobManager(bin));
    CHECK(WaitForState({&killed}, "delivered", 60));
    // What reached the server before the kill (some of it may still have been on its way) is
    // a start of the job; the whole job follows it.
    std::string stream = ServerOutput(servers.RawOutput(), before.size() + killed.data.size());
    CHECK(stream.size() >= rawSeen + killed.data.size());
    size_t tail = stream.size() >= killed.data.size() ? stream.size() - killed.data.size() : 0;
    bool placed = tail > rawSeen && tail < rawSeen + killed.data.size();
    CHECK(placed);
    if (placed) {
        CHECK(memcmp(stream.data() + rawSeen, killed.data.data(), tail - rawSeen) == 0);
        CHECK(stream.compare(tail, std::string::npos, killed.data) == 0);
        // Only a stream that holds the whole job after its start has a digest to show: a short
        // one would be read past its end, and the crash would leave the servers running.
        printf("  RAW wrote %u bytes of Killed before the kill, then all %u again, sha256 %s\n", (unsigned)(tail - rawSeen),
               (unsigned)killed.data.size(), Digest(stream.data() + tail, killed.data.size()).c_str());
    }
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    spoolFolder = spool::PrivateFolder("volax-delivery-");

    spool::StopJobManager(kClass);
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);  // Wine's process ids repeat between prefixes
        RealServers servers("delivery-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
        bool up = servers.StartRaw() && servers.StartLpr();
        CHECK(up);
        if (up) {
            printf("  RAW: p910nd on port %u; LPR: lpd on port %u, queue %s\n", servers.RawPort(), servers.LprPort(),
                   servers.LprQueue().c_str());
            SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
            SetString(kSettings, "SpoolFolder", spoolFolder);
            SetDword(kSettings, "RetryPause", 200);
            SetDword(kSettings, "RetryPauseMax", 400);
            SetDword(kSettings, "ConnectTimeout", 2000);
            std::string raw = std::string(kManager) + "\\" CATEGORY_RAW "\\RAWT";
            std::string lpr = std::string(kManager) + "\\" CATEGORY_LPR "\\LPRT";
            SetString(raw, DEST_VALUE_ADDRESS, "127.0.0.1");
            SetDword(raw, DEST_VALUE_PORT, servers.RawPort());
            SetString(lpr, DEST_VALUE_ADDRESS, "127.0.0.1");
            SetDword(lpr, DEST_VALUE_PORT, servers.LprPort());
            SetString(lpr, DEST_VALUE_QUEUE, servers.LprQueue());
            SetDestinations("VOLAX1", std::string("RAWT\0LPRT\0\0", 11));
            SetDestinations("VOLAX2", std::string("LPRT\0\0", 6));
            SetDestinations("VOLAX3", std::string("RAWT\0\0", 6));

            HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
            InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
            CHECK(init && init((LPSTR)kRoot, &table));
            if (init) RunCases(bin, servers);
            CHECK(spool::StopJobManager(kClass));
            if (dll) FreeLibrary(dll);

            RegDeleteKeyA(HKEY_LOCAL_MACHINE, raw.c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, lpr.c_str());
            for (const char* port : {"VOLAX1", "VOLAX2", "VOLAX3"})
                RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
        }
        CHECK(servers.Remove());
    }
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("delivery_test");
}
