// Jobs of random sizes, in writes of random sizes, on three handles at once, through the built
// volaxmon.dll to runhaven in its own process (its fault build), with runhaven injecting faults: refused
// jobs, wrong acknowledgements, wrong byte counts, and restarts in the middle of a job or
// between jobs (the monitor must start it again from "ExePath"). The verdict, job by job: a job
// that the monitor completed without an error arrived byte for byte, with its names, and only
// once; every other job failed at the call and with the error its fault calls for, and nothing
// of it is marked complete in the spool folder. No message box may appear.
// Usage: wine_soak_jobs_test.exe [jobs [seed]]. The Wine tier runs 50 jobs; scripts/soak-jobs
// runs 1000.
#include "registry_values.h"
#include "core/registry_layout.h"
#include "wine_check.h"

#include "monitor/monitor_table.h"
#include "real_servers.h"
#include "spool_folder.h"

#include <stdint.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const char kBoxCaption[] = "Velmora FWP Port";
// The last-error code before every call: a failure that sets no code leaves it.
static const DWORD kNoCode = 0x0BADC0DE;  // the code before each call: a failure replaces it
// A call that takes longer waits for a job manager that does not come: the run ends.
static const DWORD kCallLimitMs = 60000;
// runhaven's fault rates, in jobs per thousand.
static const DWORD kRateRefuseJob = 50, kRateWrongAck = 100, kRateWrongCount = 100, kRateRestart = 100;

static const DWORD kHeaderNameLength = 511;  // the header's printer and document fields

static MONITOR table;

struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state += 0x9E3779B9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
    // From lo to hi, every power of two as likely as the next.
    uint32_t LogUniform(uint32_t lo, uint32_t hi) {
        if (hi <= lo) return lo;
        int bitsLo = 0, bitsHi = 0;
        while ((lo >> bitsLo) > 1) ++bitsLo;
        while ((hi >> bitsHi) > 1) ++bitsHi;
        int bits = bitsLo + (int)Below((uint32_t)(bitsHi - bitsLo + 1));
        uint32_t base = 1u << bits;
        uint32_t v = base + Below(base);
        return v < lo ? lo : v > hi ? hi : v;
    }
};

// Why a job failed: the fault that must fail it.
enum Cause { kNoCause, PACKET_REFUSED, kWrongAck, kWrongCount, kRestartOwn, kRestartOther, kCauses };
static const char* const kCauseNames[kCauses] = {
    "none", "refused BeginJob", "wrong acknowledgement", "wrong byte count", "restart during the job",
    "restart during another job"};

struct Job {
    unsigned index = 0;
    int slot = 0;
    std::string port, printer, document;      // as given to StartDocPort
    std::string headerPrinter, headerDocument;  // as far as the header's fields hold them
    std::vector<DWORD> writes;
    Rng data{0};
    unsigned long long size = 0;
    jobmanager::Sha256 digest;
    std::string sha256;
    std::string head;           // the first bytes sent, up to 16

    size_t calls = 0;           // calls after StartDocPort: the writes, then EndDocPort
    bool streaming = false;     // a write went through and nothing has failed yet
    bool failed = false;        // a call failed
    size_t failedCall = 0;
    DWORD failedError = 0;
    bool ended = false;
    bool completed = false;     // every write TRUE with its full count, EndDocPort TRUE
    Cause cause = kNoCause;
    size_t causeCall = 0;       // the call during which the fault fell
    std::string causeMessage;   // the message it fell on
    bool restartAtEnd = false;  // runhaven restarted on this job's EndJob
    std::vector<std::string> problems;
};

struct Slot {
    const char* port;
    HANDLE handle;
    Job* job;
};

static RealServers* servers = NULL;  // stopped also when the watchdog ends the run
static bool trace = false;  // VOLAX_SOAK_TRACE=1: every fault and failure as it happens
static volatile LONG inCall = 0;
static volatile DWORD callStart = 0;
static volatile LONG boxes = 0;

static void Problem(Job& job, const std::string& what) {
    char head[48];
    snprintf(head, sizeof head, "job %u (%s): ", job.index, job.port.c_str());
    job.problems.push_back(head + what);
}

static void SetDestinations(const std::string& port, const std::string& multiSz) {
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", multiSz);
}

// Leaves the registry as it was: later tests must meet a job manager without faults.
static void CleanRegistry() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX2").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
}

// Watches over the run from its own thread: closes any message box of the monitor (and counts
// it), and ends the run when a call does not return.
static DWORD WINAPI Watchdog(LPVOID) {
    HWND lastBox = NULL;
    for (;;) {
        Sleep(50);
        HWND box = FindWindowA("#32770", kBoxCaption);
        if (box && box != lastBox) {
            InterlockedIncrement(&boxes);
            printf("FAIL: the monitor shows a message box\n");
            fflush(stdout);
        }
        if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
        lastBox = box;
        if (inCall && GetTickCount() - callStart > kCallLimitMs) {
            winecheck::Record(false, "a monitor call returns within 60 s", __FILE__, __LINE__);
            spool::StopJobManager(kClass);
            CleanRegistry();
            if (servers) servers->Remove();
            winecheck::Finish("soak_jobs_test");
            ExitProcess(1);
        }
    }
}

static std::string RandomText(Rng& rng, unsigned length) {
    std::string s;
    while (s.size() < length) {
        char c = (char)(0x20 + rng.Below(0xE0));
        if (c != '\\' && c != 0x7F) s += c;  // the record writes these two as \xHH
    }
    return s;
}

static void MakeJob(Rng& rng, Job& job, unsigned index, int slot, const char* port) {
    job.index = index;
    job.slot = slot;
    job.port = port;
    job.printer = "Soak Printer " + std::to_string(slot + 1);
    if (rng.Below(30) == 0) job.printer += " " + RandomText(rng, 600);
    char name[32];
    snprintf(name, sizeof name, "soak-%05u", index);
    job.document = name;
    if (rng.Below(4)) job.document += " " + RandomText(rng, rng.Below(40));
    if (rng.Below(30) == 0) job.document += " " + RandomText(rng, 600);
    job.headerPrinter = job.printer.substr(0, kHeaderNameLength);
    job.headerDocument = job.document.substr(0, kHeaderNameLength);
    job.data = Rng(rng.Next());

    // Most jobs small, some of several MiB.
    uint32_t r = rng.Below(100), size;
    if (r < 5) size = 0;
    else if (r < 45) size = rng.LogUniform(1, 16 << 10);
    else if (r < 80) size = rng.LogUniform(16 << 10, 512 << 10);
    else if (r < 95) size = rng.LogUniform(512 << 10, 2 << 20);
    else size = rng.LogUniform(2 << 20, 8 << 20);

    if (size == 0) {
        job.writes.assign(rng.Below(4), 0);  // none at all, or a few empty ones
        return;
    }
    // Whole in one write, in pieces of one size, or in pieces of random sizes; at most about
    // a thousand writes, now and then an empty one.
    uint32_t style = rng.Below(10);
    uint32_t lo = size / 1000 ? size / 1000 : 1, hi = size < (1u << 20) ? size : (1u << 20);
    uint32_t piece = style < 2 ? size : rng.LogUniform(lo, hi);
    for (uint32_t left = size; left;) {
        if (rng.Below(40) == 0) job.writes.push_back(0);
        uint32_t n = style < 6 ? piece : rng.LogUniform(lo, hi);
        if (n > left) n = left;
        job.writes.push_back(n);
        left -= n;
    }
}

struct Totals {
    unsigned restarts = 0, abrupt = 0, betweenJobs = 0;
    std::map<std::string, unsigned> injected;  // by fault name
    unsigned long long bytes = 0, writes = 0;
};

// Gives the faults that fell during a call of `job` to their jobs.
static void Attribute(Job& job, size_t call, const std::vector<spool::FaultLine>& lines, std::vector<Slot>& slots,
                      Totals& totals) {
    for (const spool::FaultLine& line : lines) {
        if (trace)
            printf("  trace: job %u call %u: fault %s on %s, channel %lu, %s, %s\n", job.index, (unsigned)call,
                   line.fault.c_str(), line.message.c_str(), line.channel, line.exit.c_str(), line.job.c_str());
        ++totals.injected[line.fault];
        if (!line.document.empty() && line.document != job.headerDocument)
            Problem(job, "the fault log names the document \"" + line.document + "\"");
        Cause cause = kNoCause;
        if (line.fault == "refuse-job") cause = PACKET_REFUSED;
        else if (line.fault == "wrong-ack") cause = kWrongAck;
        else if (line.fault == "wrong-count") cause = kWrongCount;
        else if (line.fault == "restart") {
            ++totals.restarts;
            totals.abrupt += line.exit == "abrupt";
            if (line.message == "EndJob") job.restartAtEnd = true;
            if (line.message == "EndJob" || line.message == "CloseChannel") ++totals.betweenJobs;
            else cause = kRestartOwn;
            // Every other job that streams to the job manager that went away must fail at its
            // next call.
            for (Slot& s : slots) {
                Job* other = s.job;
                if (!other || other == &job || !other->streaming || other->cause != kNoCause) continue;
                other->cause = kRestartOther;
                other->causeCall = other->calls;
                other->causeMessage = line.message;
            }
        } else {
            Problem(job, "the fault log holds an unknown fault \"" + line.fault + "\"");
        }
        if (cause != kNoCause && job.cause == kNoCause) {
            job.cause = cause;
            job.causeCall = call;
            job.causeMessage = line.message;
        }
    }
}

// Shows when the job manager's window goes and comes, with its process.
static void TraceWindow(const Job& job, size_t call) {
    static HWND last = NULL;
    HWND window = FindWindowA(kClass, NULL);
    if (window == last) return;
    last = window;
    DWORD pid = 0;
    if (window) GetWindowThreadProcessId(window, &pid);
    printf("  trace: job %u call %u: window %p (process %lx)\n", job.index, (unsigned)call, (void*)window, pid);
}

static void BeginCall() {
    callStart = GetTickCount();
    InterlockedExchange(&inCall, 1);
}
static void EndCall() { InterlockedExchange(&inCall, 0); }

// The job's next call: its next write, or EndDocPort after the last.
static void Step(Slot& slot, std::vector<Slot>& slots, spool::FaultLog& faults, std::vector<BYTE>& buffer,
                 Totals& totals) {
    Job& job = *slot.job;
    size_t call = job.calls++;
    bool end = call == job.writes.size();
    DWORD size = end ? 0 : job.writes[call];
    if (!end) {
        buffer.resize(size + 4);
        for (DWORD i = 0; i < size; i += 4) {
            uint32_t v = job.data.Next();
            memcpy(&buffer[i], &v, 4);
        }
    }
    DWORD written = 0xDEAD;
    BeginCall();
    SetLastError(kNoCode);
    BOOL ok = end ? table.pfnEndDocPort(slot.handle) : table.pfnWritePort(slot.handle, buffer.data(), size, &written);
    DWORD error = GetLastError();
    EndCall();
    Attribute(job, call, faults.ReadNew(), slots, totals);

    char what[96];
    if (end) {
        snprintf(what, sizeof what, "EndDocPort (call %u)", (unsigned)call);
    } else {
        snprintf(what, sizeof what, "write %u of %lu bytes", (unsigned)call, (unsigned long)size);
        ++totals.writes;
    }
    bool good = ok && (end || written == size);
    if (trace && !good && !job.failed) printf("  trace: job %u: %s failed, error %lu\n", job.index, what, error);
    if (trace) TraceWindow(job, call);
    if (ok && !end && written != size)
        Problem(job, std::string(what) + " returned TRUE with the count " + std::to_string(written));
    if (!ok && !end && written != 0) Problem(job, std::string(what) + " failed with the count " + std::to_string(written));

    if (job.failed) {
        // After a failure: every write fails at once, the job cancelled; EndDocPort succeeds.
        if (!end && (ok || error != ERROR_PRINT_CANCELLED))
            Problem(job, std::string(what) + " after the failure: " + (ok ? "TRUE" : "error " + std::to_string(error)));
        if (end && !ok) Problem(job, "EndDocPort of a failed job fails, error " + std::to_string(error));
    } else if (good) {
        if (!end) {
            job.digest.Update(buffer.data(), size);
            if (job.head.size() < 16) job.head.append((const char*)buffer.data(), std::min<size_t>(size, 16 - job.head.size()));
            job.size += size;
            totals.bytes += size;
            job.streaming = true;
        }
    } else {
        job.failed = true;
        job.streaming = false;
        job.failedCall = call;
        job.failedError = error;
    }
    if (end) {
        job.ended = true;
        job.completed = !job.failed;
        job.streaming = false;
        job.sha256 = job.digest.HexDigest();
    }
}

static bool InList(const std::string& destination, const std::string& port) {
    return destination == "LPRT";  // both ports send to the LPR server
}

// What the LPR server wrote, one whole job after another, against the jobs that completed: a
// job is known by its first bytes (all of it below 16 bytes) and then checked by its size and
// SHA-256. Returns the number of jobs it holds; counts duplicates (a job delivered again after
// runhaven ended before recording the delivery) and jobs missing.
static unsigned VerifyServer(const std::vector<Job>& jobs, const std::string& output, unsigned* duplicates,
                             unsigned* missing) {
    std::map<std::string, std::vector<const Job*>> byHead;
    std::map<std::string, int> expected;  // by size and digest
    for (const Job& job : jobs)
        if (job.completed && job.size > 0) {
            byHead[job.head].push_back(&job);
            ++expected[std::to_string(job.size) + job.sha256];
        }
    std::map<std::string, int> arrived;
    HANDLE f = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    CHECK(f != INVALID_HANDLE_VALUE);
    unsigned long long at = 0, total = 0;
    if (f != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        DWORD low = GetFileSize(f, &high);
        total = ((unsigned long long)high << 32) | low;
    }
    std::vector<BYTE> piece(1 << 20);
    unsigned count = 0;
    while (f != INVALID_HANDLE_VALUE && at < total) {
        LONG high = (LONG)(at >> 32);
        SetFilePointer(f, (LONG)(DWORD)at, &high, FILE_BEGIN);
        char head[16];
        DWORD n = 0;
        ReadFile(f, head, sizeof head, &n, NULL);
        const Job* found = NULL;
        for (DWORD length = n; length > 0 && !found; --length) {
            auto bucket = byHead.find(std::string(head, length));
            if (bucket == byHead.end()) continue;
            for (const Job* job : bucket->second) {
                if (job->size > total - at) continue;
                high = (LONG)(at >> 32);
                SetFilePointer(f, (LONG)(DWORD)at, &high, FILE_BEGIN);
                jobmanager::Sha256 digest;
                for (unsigned long long left = job->size; left > 0;) {
                    DWORD want = (DWORD)std::min<unsigned long long>(left, piece.size()), got = 0;
                    if (!ReadFile(f, piece.data(), want, &got, NULL) || got == 0) break;
                    digest.Update(piece.data(), got);
                    left -= got;
                }
                if (digest.HexDigest() == job->sha256) {
                    found = job;
                    break;
                }
            }
        }
        if (!found) {
            printf("MISMATCH the LPR server wrote %llu bytes at %llu that begin no job\n", total - at, at);
            CHECK(found != NULL);
            break;
        }
        ++arrived[std::to_string(found->size) + found->sha256];
        at += found->size;
        ++count;
    }
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    *duplicates = *missing = 0;
    for (const auto& e : expected) {
        int got = arrived[e.first];
        if (got < e.second) *missing += (unsigned)(e.second - got);
        if (got > e.second) *duplicates += (unsigned)(got - e.second);
    }
    return count;
}

// Waits until every record says delivered (runhaven started again if a fault ended it last);
// returns the number still not delivered. Under Wine the socket of a runhaven killed in the
// middle of an LPR delivery can stay open in the wineserver, and lpd then waits on it with its
// queue locked; when no delivery has gone through for 10 s the LPR server is restarted (on a
// new port, which the destination is changed to), as a real server would drop such a
// connection after a while.
static unsigned WaitForDeliveries(const std::string& bin, const std::string& folder, unsigned* serverRestarts) {
    unsigned last = ~0u;
    DWORD since = GetTickCount();
    for (int i = 0; i < 2400; ++i) {
        if (!FindWindowA(kClass, NULL)) {
            std::string line = "\"" + bin + "runhaven_faults.exe\" -h";
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process;
            if (CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
            }
            for (int w = 0; w < 100 && !FindWindowA(kClass, NULL); ++w) Sleep(50);
        }
        unsigned left = 0, waiting = 0;
        for (const spool::Record& r : spool::ReadRecords(folder)) {
            left += r.count("state") && r.at("state") != "delivered";
            waiting += r.count("state") && (r.at("state") == "queued" || r.at("state") == "printing");
        }
        if (waiting == 0 || i == 2399) return left;  // a failed job waits no more
        if (waiting != last) {
            last = waiting;
            since = GetTickCount();
        } else if (GetTickCount() - since > 10000 && servers) {
            // On a new port: the old one stays taken while the held connection lingers.
            CHECK(servers->StopLpr() && servers->StartLpr());
            SetDword((std::string(kManager) + "\\" CATEGORY_LPR "\\LPRT").c_str(), DEST_VALUE_PORT, servers->LprPort());
            ++*serverRestarts;
            since = GetTickCount();
        }
        Sleep(50);
    }
    return 0;
}

// The spool folder against the jobs: returns the number that arrived identical.
static unsigned Verify(std::vector<Job>& jobs, const std::string& folder, unsigned* empty,
                       std::vector<std::string>* unmatched) {
    std::map<std::string, std::vector<spool::Record>> byDocument;
    for (const spool::Record& r : spool::ReadRecords(folder)) {
        auto document = r.find("document");
        byDocument[document == r.end() ? std::string() : document->second].push_back(r);
    }
    std::map<std::string, bool> known;
    unsigned identical = 0;
    for (Job& job : jobs) {
        known[job.headerDocument] = true;
        const std::vector<spool::Record>& mine = byDocument[job.headerDocument];
        if (!job.completed) {
            if (!mine.empty()) Problem(job, "failed, yet its record " + mine[0].at("record") + " marks it complete");
            if (job.cause == kNoCause) {
                Problem(job, "failed at call " + std::to_string(job.failedCall) + " with error " +
                                 std::to_string(job.failedError) + " though no fault fell on it");
                continue;
            }
            size_t expectedCall = job.causeCall;
            if (job.cause == kRestartOwn && job.causeMessage == "data") ++expectedCall;  // that write went through
            // A refused job, like every other failure, says the job is cancelled.
            DWORD expectedError = ERROR_PRINT_CANCELLED;
            if (job.failedCall != expectedCall || job.failedError != expectedError)
                Problem(job, std::string(kCauseNames[job.cause]) + " on " + job.causeMessage + " at call " +
                                 std::to_string(job.causeCall) + ": failed at call " + std::to_string(job.failedCall) +
                                 " with error " + std::to_string(job.failedError) + ", expected call " +
                                 std::to_string(expectedCall) + " with error " + std::to_string(expectedError));
            continue;
        }
        if (job.cause != kNoCause) {
            Problem(job, std::string("reported complete although of a ") + kCauseNames[job.cause] + " on " +
                             job.causeMessage + " at call " + std::to_string(job.causeCall));
            continue;
        }
        if (job.writes.empty()) {  // nothing reaches the job manager
            if (!mine.empty()) Problem(job, "a job without writes has a record");
            ++*empty;
            continue;
        }
        if (mine.size() != 1) {
            Problem(job, mine.empty() ? "lost: completed without an error, but no record"
                                      : std::to_string(mine.size()) + " records");
            continue;
        }
        spool::Record r = mine[0];
        std::string spooled;
        unsigned long long spooledSize = 0;
        bool read = spool::FileDigest(folder + "\\" + r["file"], &spooled, &spooledSize);
        std::string fault = job.restartAtEnd ? "restart" : "none";
        if (!read || spooled != job.sha256 || spooledSize != job.size) {
            Problem(job, "spool file " + r["file"] + " differs: " + std::to_string(spooledSize) + " bytes, sha256 " +
                             spooled + ", sent " + std::to_string(job.size) + " bytes, sha256 " + job.sha256);
        } else if (r["sha256"] != job.sha256 || r["size"] != std::to_string(job.size) || r["port"] != job.port ||
                   r["printer"] != job.headerPrinter || !InList(r["destination"], job.port) || r["fault"] != fault) {
            Problem(job, "record " + r["record"] + " wrong: port " + r["port"] + ", size " + r["size"] +
                             ", destination " + r["destination"] + ", fault " + r["fault"] + ", printer " +
                             r["printer"].substr(0, 40));
        } else {
            ++identical;
        }
    }
    for (const auto& entry : byDocument)
        if (!known.count(entry.first)) unmatched->push_back(entry.first);
    return identical;
}

static double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

static void Soak(const std::string& bin, const std::string& folder, const std::string& lprOutput, unsigned count,
                 uint32_t seed) {
    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    CHECK(dll != NULL);
    if (!dll) return;
    InitializeFn init = (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx");
    CHECK(init && init((LPSTR)kRoot, &table));
    if (!table.pfnWritePort) return;
    CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);

    std::vector<Slot> slots = {{"VOLAX1", NULL, NULL}, {"VOLAX2", NULL, NULL}, {"VOLAX1", NULL, NULL}};
    for (Slot& s : slots) CHECK(table.pfnOpenPort((LPSTR)s.port, &s.handle));
    std::vector<Job> jobs(count);
    spool::FaultLog faults(folder + "\\faults.log");
    std::vector<BYTE> buffer;
    Totals totals;
    Rng rng(seed);
    unsigned next = 0, done = 0;
    double start = Now();

    for (;;) {
        std::vector<Slot*> ready;
        for (Slot& s : slots)
            if (s.job || next < count) ready.push_back(&s);
        if (ready.empty()) break;
        Slot& slot = *ready[rng.Below((uint32_t)ready.size())];
        if (slot.job) {
            Step(slot, slots, faults, buffer, totals);
            if (slot.job->ended) {
                slot.job = NULL;
                if (++done % 100 == 0 && count >= 200) {
                    printf("  %u jobs, %.1f s\n", done, Now() - start);
                    fflush(stdout);
                }
            }
            continue;
        }
        if (rng.Below(10) == 0) {  // now and then a fresh handle, as the spooler opens ports
            CHECK(table.pfnClosePort(slot.handle));
            slot.handle = NULL;
            CHECK(table.pfnOpenPort((LPSTR)slot.port, &slot.handle));
        }
        Job& job = jobs[next];
        MakeJob(rng, job, next, (int)(&slot - &slots[0]), slot.port);
        ++next;
        DOC_INFO_1A info = {(LPSTR)job.document.c_str(), NULL, NULL};
        BeginCall();
        BOOL started = table.pfnStartDocPort(slot.handle, (LPSTR)job.printer.c_str(), job.index + 1, 1, (LPBYTE)&info);
        EndCall();
        if (!started) Problem(job, "StartDocPort failed");
        slot.job = &job;
    }
    double elapsed = Now() - start;
    for (Slot& s : slots) CHECK(table.pfnClosePort(s.handle));
    double deliveryStart = Now();
    unsigned serverRestarts = 0;
    unsigned undelivered = WaitForDeliveries(bin, folder, &serverRestarts);
    double deliveryWait = Now() - deliveryStart;
    CHECK_EQ(undelivered, 0u);
    CHECK(spool::StopJobManager(kClass));
    CHECK(faults.ReadNew().empty());  // no fault falls outside the jobs' calls

    double verifyStart = Now();
    unsigned empty = 0;
    std::vector<std::string> unmatched;
    unsigned identical = Verify(jobs, folder, &empty, &unmatched);
    double verifyTime = Now() - verifyStart;

    // A clean end deletes a job's unfinished file; an abrupt one leaves it, unmarked.
    std::map<std::string, bool> recorded;
    for (const std::string& name : spool::FileNames(folder, "job-*.txt")) recorded[name.substr(0, name.size() - 4)] = true;
    unsigned leftovers = 0;
    for (const std::string& name : spool::FileNames(folder, "job-*.prn")) leftovers += !recorded.count(name.substr(0, name.size() - 4));
    CHECK(leftovers <= totals.abrupt * slots.size());

    unsigned completed = 0, failed = 0, mismatches = 0;
    unsigned byCause[kCauses] = {0};
    for (Job& job : jobs) {
        completed += job.completed;
        if (!job.completed) {
            ++failed;
            ++byCause[job.cause];
        }
        for (const std::string& p : job.problems) {
            if (mismatches < 30) printf("MISMATCH %s\n", p.c_str());
        }
        mismatches += !job.problems.empty();
        CHECK(job.problems.empty());
    }
    for (const std::string& d : unmatched) printf("MISMATCH a record of no job: \"%s\"\n", d.substr(0, 60).c_str());
    mismatches += (unsigned)unmatched.size();
    CHECK(unmatched.empty());
    CHECK_EQ(boxes, 0);

    printf("  %u jobs, %.1f MiB in %llu writes on %u handles, seed %lu: %.1f s (verification %.1f s)\n", count,
           totals.bytes / 1048576.0, totals.writes, (unsigned)slots.size(), (unsigned long)seed, elapsed, verifyTime);
    printf("  completed without an error: %u (%u without writes, nothing sent); arrived identical: %u\n", completed,
           empty, identical);
    printf("  failed: %u -", failed);
    for (int c = PACKET_REFUSED; c < kCauses; ++c) printf("%s %s %u", c == PACKET_REFUSED ? "" : ",", kCauseNames[c], byCause[c]);
    printf("%s\n", byCause[kNoCause] ? (", without a fault " + std::to_string(byCause[kNoCause])).c_str() : "");
    printf("  faults injected: refuse-job %u, wrong-ack %u, wrong-count %u, restart %u (%u between jobs, %u abrupt)\n",
           totals.injected["refuse-job"], totals.injected["wrong-ack"], totals.injected["wrong-count"],
           totals.injected["restart"], totals.betweenJobs, totals.abrupt);
    printf("  unfinished spool files left by abrupt ends: %u, none marked complete\n", leftovers);
    printf("  message boxes: %ld; mismatches: %u\n", (long)boxes, mismatches);
    unsigned duplicates = 0, missing = 0;
    unsigned atServer = VerifyServer(jobs, lprOutput, &duplicates, &missing);
    printf("  delivered to the LPR server: %u jobs (%u again after a restart), missing %u; undelivered %u; "
           "%.1f s waited after the last job; LPR server restarted %u times\n",
           atServer, duplicates, missing, undelivered, deliveryWait, serverRestarts);
    CHECK_EQ(missing, 0u);

    // The run proves something only when jobs arrived and faults fell.
    CHECK(identical > 0);
    CHECK(failed > 0);
    if (count >= 200) {
        CHECK(totals.injected["refuse-job"] > 0);
        CHECK(totals.injected["wrong-ack"] > 0);
        CHECK(totals.injected["wrong-count"] > 0);
        CHECK(totals.restarts > totals.betweenJobs && totals.betweenJobs > 0);
    }
    FreeLibrary(dll);
}

int main(int argc, char** argv) {
    unsigned count = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 50;
    uint32_t seed = argc > 2 ? (uint32_t)strtoul(argv[2], NULL, 10) : 8;
    if (count == 0) count = 50;
    char flag[8];
    trace = GetEnvironmentVariableA("VOLAX_SOAK_TRACE", flag, sizeof flag) && flag[0] == '1';
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    std::string folder = spool::PrivateFolder("volax-soak-");

    CHECK(spool::StopJobManager(kClass));  // none may be left from before
    CHECK(FindWindowA(kClass, NULL) == NULL);
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &k);
    RegCloseKey(k);
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven_faults.exe");  // the fault build obeys the fault values
    SetString(kSettings, "SpoolFolder", folder);
    SetDword(kSettings, "FaultSeed", seed * 2654435761u + 1);
    SetDword(kSettings, "FaultRefuseJob", kRateRefuseJob);
    SetDword(kSettings, "FaultWrongAck", kRateWrongAck);
    SetDword(kSettings, "FaultWrongCount", kRateWrongCount);
    SetDword(kSettings, "FaultRestart", kRateRestart);
    // Delivery on: both ports send to a real LPR server, which writes only whole jobs; the
    // data files stay, so that each spooled job can be checked too.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    RealServers lprServer("soak-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    servers = &lprServer;
    CHECK(lprServer.StartLpr());
    std::string lpr = std::string(kManager) + "\\" CATEGORY_LPR "\\LPRT";
    SetString(lpr.c_str(), DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(lpr.c_str(), DEST_VALUE_PORT, lprServer.LprPort());
    SetString(lpr.c_str(), DEST_VALUE_QUEUE, lprServer.LprQueue());
    SetDword(kSettings, "KeepDelivered", 1);
    SetDword(kSettings, "RetryPause", 100);
    SetDword(kSettings, "RetryPauseMax", 500);
    SetDestinations("VOLAX1", std::string("LPRT\0\0", 6));
    SetDestinations("VOLAX2", std::string("LPRT\0\0", 6));

    Soak(bin, folder, lprServer.LprOutput(), count, seed);
    spool::StopJobManager(kClass);
    spool::DeleteFolder(folder);
    CleanRegistry();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, lpr.c_str());
    CHECK(lprServer.Remove());
    servers = NULL;
    return winecheck::Finish("soak_jobs_test");
}
