// Printing through Wine's own spooler: the same RAW jobs (one of 64 MiB, and 200 of 10 KiB)
// to a printer on a VOLAX port (the NT face, to runhaven's service over its pipe) and to a
// printer on Wine's Local Port writing a file, in the same run, rounds interleaved. Not a test:
// it prints the medians and their ratios, and the floor under the VOLAX port's times, measured
// on this machine in the same run: what every job pays whatever the monitor does beyond the
// Local Port's work. For each job: a load and unload of the monitor (Wine's spooler loads it
// for each job), one connection to runhaven's pipe with one answer (a job has two, the header's
// and the end's; the second is not counted), and two files made durable in the spool folder's file system (the job's data and its
// record, each flushed, the record moved into place). For each byte: its way through a named
// pipe between two processes (in messages of a megabyte, as the monitor sends them), the
// SHA-256 digest the monitor computes on the spooler's thread, and for the big job its flush
// to the disk, which runhaven does before it answers the end.
// Usage: bench_nt_spooler.exe [rounds]
#include "core/job_pipe.h"
#include "core/job_protocol.h"
#include "jobmanager/core/sha256.h"
#include "tests/wine/program_runner.h"
#include "tests/wine/spool_folder.h"

#include <winspool.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

static const char kRoot[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Velmora Fanweave Port";
static const char kSettings[] = "Software\\Velmora\\Velmora Runhaven\\Settings";
static const char kClass[] = "Velmora Runhaven";
static const wchar_t kVolaxPrinter[] = L"Volax bench";
static const wchar_t kLocalPrinter[] = L"Local bench";

static double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

static DWORD LocalPortRequest(const wchar_t* request, const std::string& port) {
    PRINTER_DEFAULTSW defaults = {NULL, NULL, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = NULL;
    if (!OpenPrinterW((LPWSTR)L",XcvMonitor Local Port", &xcv, &defaults)) return GetLastError();
    std::wstring name = Wide(port);
    DWORD needed = 0, status = ERROR_GEN_FAILURE;
    BOOL called = XcvDataW(xcv, request, (PBYTE)name.c_str(), (DWORD)((name.size() + 1) * sizeof(WCHAR)), NULL, 0,
                           &needed, &status);
    ClosePrinter(xcv);
    return called ? status : GetLastError();
}

// `jobs` RAW jobs of `size` bytes each, written in pieces of at most 1 MiB; seconds, or -1.
static double PrintJobs(const wchar_t* printerName, int jobs, size_t size, const std::string& data) {
    HANDLE printer = NULL;
    if (!OpenPrinterW((LPWSTR)printerName, &printer, NULL)) return -1;
    double start = Now();
    bool ok = true;
    for (int j = 0; ok && j < jobs; ++j) {
        DOC_INFO_1W info = {(LPWSTR)L"bench", NULL, (LPWSTR)L"RAW"};
        ok = StartDocPrinterW(printer, 1, (LPBYTE)&info) != 0;
        for (size_t at = 0; ok && at < size; at += 1 << 20) {
            DWORD piece = (DWORD)std::min(size - at, (size_t)1 << 20), written = 0;
            ok = WritePrinter(printer, (LPVOID)(data.data() + at), piece, &written) && written == piece;
        }
        ok = EndDocPrinter(printer) && ok;
    }
    double seconds = Now() - start;
    ClosePrinter(printer);
    return ok ? seconds : -1;
}

static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct FLOOR {
    double connection = 0, load = 0, durable = 0;  // seconds each, per job
    double pipe = 0, digest = 0, flush = 0;         // seconds for the big job's bytes
};

// A connection to runhaven's pipe with one message and its answer (a control command it
// refuses as malformed, so nothing is taken).
static double MeasureConnection() {
    const int connections = 200;
    double start = Now();
    for (int i = 0; i < connections; ++i) {
        HANDLE pipe = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) return 0;
        DWORD mode = PIPE_READMODE_MESSAGE, done = 0;
        SetNamedPipeHandleState(pipe, &mode, NULL, NULL);
        BYTE message[5] = {0};
        DWORD kind = PIPE_CONTROL;
        memcpy(message, &kind, 4);
        message[4] = '?';
        PipeANSWER answer;
        WriteFile(pipe, message, sizeof message, &done, NULL);
        ReadFile(pipe, &answer, sizeof answer, &done, NULL);
        CloseHandle(pipe);
    }
    return (Now() - start) / connections;
}

// A job's data (10 KiB) and a record written and flushed in `folder`, the record moved into
// place, as runhaven makes each job durable before it answers the job's end.
static double MeasureDurable(const std::string& folder, const std::string& data) {
    const int jobs = 100;
    std::string record(400, 'r');
    double start = Now();
    for (int i = 0; i < jobs; ++i) {
        std::string name = folder + "\\durable-" + std::to_string(i);
        DWORD done = 0;
        HANDLE f = CreateFileA((name + ".prn").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        if (f == INVALID_HANDLE_VALUE) return 0;
        WriteFile(f, data.data(), 10u << 10, &done, NULL);
        FlushFileBuffers(f);
        CloseHandle(f);
        f = CreateFileA((name + ".txt.new").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (f == INVALID_HANDLE_VALUE) return 0;
        WriteFile(f, record.data(), (DWORD)record.size(), &done, NULL);
        FlushFileBuffers(f);
        CloseHandle(f);
        MoveFileExA((name + ".txt.new").c_str(), (name + ".txt").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    double seconds = (Now() - start) / jobs;
    for (int i = 0; i < jobs; ++i) {
        std::string name = folder + "\\durable-" + std::to_string(i);
        DeleteFileA((name + ".prn").c_str());
        DeleteFileA((name + ".txt").c_str());
    }
    return seconds;
}

// `data` written to a file in `folder` and flushed: the flush alone (the writing goes on while
// the job's bytes still come, the flush only once the last is there).
static double MeasureFlush(const std::string& folder, const std::string& data) {
    std::string path = folder + "\\flushed.prn";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return 0;
    DWORD done = 0;
    for (size_t at = 0; at < data.size(); at += PIPE_DATA_MAX)
        WriteFile(f, data.data() + at, (DWORD)std::min(data.size() - at, (size_t)PIPE_DATA_MAX), &done, NULL);
    double start = Now();
    FlushFileBuffers(f);
    double seconds = Now() - start;
    CloseHandle(f);
    DeleteFileA(path.c_str());
    return seconds;
}

// The other end of the pipe measurement, in a process of its own (this program started with
// --pipe-sink NAME): reads messages until a short one, which it answers. The measurement's
// connections in turn; it ends after the last, or when none comes for ten seconds.
const int kPipeRounds = 3;

static int PipeSink(const char* name) {
    std::vector<BYTE> buffer(PIPE_MESSAGE_MAX);
    for (int round = 0; round < kPipeRounds; ++round) {
        HANDLE pipe = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                       1, PIPE_MESSAGE_MAX, PIPE_MESSAGE_MAX, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) return 1;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        DWORD done = 0;
        BOOL connected = ConnectNamedPipe(pipe, &overlapped) || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!connected && GetLastError() == ERROR_IO_PENDING &&
            WaitForSingleObject(overlapped.hEvent, 10000) == WAIT_OBJECT_0)
            connected = GetOverlappedResult(pipe, &overlapped, &done, FALSE);
        for (bool reading = connected != FALSE; reading;) {
            ResetEvent(overlapped.hEvent);
            BOOL ok = ReadFile(pipe, buffer.data(), (DWORD)buffer.size(), &done, &overlapped);
            if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(pipe, &overlapped, &done, TRUE);
            if (!ok) break;
            if (done <= PIPE_DATA_PREFIX) {
                ResetEvent(overlapped.hEvent);
                if (!WriteFile(pipe, buffer.data(), done, &done, &overlapped)) GetOverlappedResult(pipe, &overlapped, &done, TRUE);
            }
        }
        CloseHandle(overlapped.hEvent);
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
        if (!connected) return 0;
    }
    return 0;
}

// `data` through a named pipe to another process in unanswered messages of up to a megabyte, as
// the monitor sends a job's bytes, and one answer at the end; the fastest of kPipeRounds.
static double MeasurePipe(const std::string& data) {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    std::string name = "\\\\.\\pipe\\volax-bench-" + std::to_string(GetCurrentProcessId());
    std::string line = "\"" + std::string(self) + "\" --pipe-sink " + name;
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 0;
    std::vector<BYTE> message(PIPE_MESSAGE_MAX);
    double best = 0;
    for (int round = 0; round < kPipeRounds; ++round) {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        for (int i = 0; i < 500 && pipe == INVALID_HANDLE_VALUE; ++i) {
            pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
            if (pipe == INVALID_HANDLE_VALUE) Sleep(10);
        }
        if (pipe == INVALID_HANDLE_VALUE) break;
        DWORD mode = PIPE_READMODE_MESSAGE, done = 0;
        SetNamedPipeHandleState(pipe, &mode, NULL, NULL);
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        double start = Now();
        bool ok = true;
        for (size_t at = 0; ok && at < data.size(); at += PIPE_DATA_MAX) {
            DWORD piece = (DWORD)std::min(data.size() - at, (size_t)PIPE_DATA_MAX);
            memcpy(message.data() + PIPE_DATA_PREFIX, data.data() + at, piece);
            ResetEvent(overlapped.hEvent);
            ok = WriteFile(pipe, message.data(), PIPE_DATA_PREFIX + piece, &done, &overlapped) ||
                 (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe, &overlapped, &done, TRUE));
        }
        BYTE end[PIPE_DATA_PREFIX] = {0};
        ResetEvent(overlapped.hEvent);
        ok = ok && (WriteFile(pipe, end, sizeof end, &done, &overlapped) ||
                    (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe, &overlapped, &done, TRUE)));
        ResetEvent(overlapped.hEvent);
        ok = ok && (ReadFile(pipe, end, sizeof end, &done, &overlapped) ||
                    (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe, &overlapped, &done, TRUE)));
        double seconds = Now() - start;
        CloseHandle(overlapped.hEvent);
        CloseHandle(pipe);
        if (!ok) break;
        if (best == 0 || seconds < best) best = seconds;
    }
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return best;
}

static double MeasureDigest(const std::string& data) {
    double start = Now();
    jobmanager::Sha256 digest;
    for (size_t at = 0; at < data.size(); at += 4096) digest.Update(data.data() + at, std::min(data.size() - at, (size_t)4096));
    uint8_t out[32];
    digest.Finish(out);
    return Now() - start;
}

// What every job costs at least beyond the Local Port's work, measured here and now.
static FLOOR MeasureFloor(const std::string& folder, const std::string& data) {
    FLOOR f;
    f.connection = MeasureConnection();
    const int loads = 50;
    double start = Now();
    for (int i = 0; i < loads; ++i) FreeLibrary(LoadLibraryA("volaxnt.dll"));
    f.load = (Now() - start) / loads;
    f.durable = MeasureDurable(folder, data);
    f.pipe = MeasurePipe(data);
    f.digest = MeasureDigest(data);
    f.flush = MeasureFlush(folder, data);
    return f;
}

int main(int argc, char** argv) {
    if (argc > 2 && strcmp(argv[1], "--pipe-sink") == 0) return PipeSink(argv[2]);
    int rounds = argc > 1 ? atoi(argv[1]) : 5;
    if (rounds < 1) rounds = 1;
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    std::string work = spool::PrivateFolder("volax-ntbench-");
    CreateDirectoryA(work.c_str(), NULL);
    std::string spoolFolder = work + "\\spool";
    std::string localPort = work + "\\local.prn";

    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettings, &k);
    RegSetValueExA(k, "SpoolFolder", 0, REG_SZ, (const BYTE*)spoolFolder.c_str(), (DWORD)spoolFolder.size() + 1);
    RegCloseKey(k);
    RunRESULT r = RunProgram("volaxctl.exe", "install --nt --job-manager \"" + bin + "runhaven.exe\"");
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\Ports\\VOLAX1").c_str(), &k);
    RegCloseKey(k);
    bool ready = r.exitCode == 0 && LocalPortRequest(L"AddPort", localPort) == ERROR_SUCCESS;
    ready = ready && RunProgram("volaxctl.exe", "printer add \"Volax bench\" --port VOLAX1").exitCode == 0;
    ready = ready && RunProgram("volaxctl.exe", "printer add \"Local bench\" --port \"" + localPort + "\"").exitCode == 0;
    if (!ready) {
        printf("bench_nt_spooler: could not set up the printers: %s\n", r.output.c_str());
        return 1;
    }

    std::string data(64u << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)((i * 131 + i / 977) & 0xFF);
    struct Row {
        const char* name;
        int jobs;
        size_t size;
        double goal;  // the most the VOLAX port's time may be, over the Local Port's
        std::vector<double> volax, local;
    } rows[] = {{"one job of 64 MiB", 1, 64u << 20, 2.0, {}, {}}, {"200 jobs of 10 KiB", 200, 10u << 10, 1.5, {}, {}}};
    PrintJobs(kVolaxPrinter, 1, 10u << 10, data);  // starts runhaven, outside the timing
    bool ok = true;
    for (int round = 0; ok && round < rounds; ++round)
        for (Row& row : rows) {
            double v = PrintJobs(kVolaxPrinter, row.jobs, row.size, data);
            double l = PrintJobs(kLocalPrinter, row.jobs, row.size, data);
            ok = v >= 0 && l >= 0;
            row.volax.push_back(v);
            row.local.push_back(l);
        }
    // After the rounds: the floor's files and their deletion keep the disk busy for a while.
    FLOOR floor = MeasureFloor(work, data);
    if (!ok) printf("bench_nt_spooler: a job failed\n");
    printf("floor on this machine: one connection to runhaven's pipe with one answer %.3f ms, "
           "volaxnt.dll loaded and unloaded %.2f ms, a job's data and record made durable %.2f ms; "
           "64 MiB through a pipe between two processes %.1f ms, their SHA-256 digest %.1f ms, their flush to the "
           "disk %.1f ms\n",
           floor.connection * 1000, floor.load * 1000, floor.durable * 1000, floor.pipe * 1000, floor.digest * 1000,
           floor.flush * 1000);
    for (const Row& row : rows) {
        double v = Median(row.volax), l = Median(row.local);
        // Per job: the connection with one answer (the job's second answer not counted), one
        // load of the monitor and its two files made durable; per byte its way through the pipe
        // and the monitor's digest, both on the spooler's thread, and the flush of the data
        // file before the end is answered (for the small jobs that is in their durable files).
        double perJob = floor.connection + floor.load + floor.durable;
        double perByte = (floor.pipe + floor.digest + (row.jobs == 1 ? floor.flush : 0)) / (double)data.size();
        double beyond = row.jobs * (perJob + perByte * (double)row.size);
        double least = l + beyond;
        printf("%s: VOLAX port %.3f s, Local Port %.3f s, ratio %.2f (goal %.1f); the Local Port's time with the "
               "floor added %.3f s, ratio %.2f\n",
               row.name, v, l, l > 0 ? v / l : 0, row.goal, least, l > 0 ? least / l : 0);
        // The Local Port's time is the spooler's own work and the port's writing, which the VOLAX
        // port does not do: so the floor alone, beyond the spooler's work, is compared too.
        printf("  rounds of the VOLAX port %.3f to %.3f s, of the Local Port %.3f to %.3f s\n",
               *std::min_element(row.volax.begin(), row.volax.end()), *std::max_element(row.volax.begin(), row.volax.end()),
               *std::min_element(row.local.begin(), row.local.end()), *std::max_element(row.local.begin(), row.local.end()));
        printf("  the floor alone %.3f s; the goal allows the VOLAX port %.3f s in all, %.3f s beyond the "
               "Local Port's time\n",
               beyond, row.goal * l, (row.goal - 1) * l);
    }

    RunProgram("volaxctl.exe", "printer delete \"Volax bench\"");
    RunProgram("volaxctl.exe", "printer delete \"Local bench\"");
    LocalPortRequest(L"DeletePort", localPort);
    RunProgram("volaxctl.exe", "uninstall --nt");
    spool::StopJobManager(kClass);
    spool::DeleteFolder(spoolFolder);
    DeleteFileA(localPort.c_str());
    RemoveDirectoryA(work.c_str());
    return ok ? 0 : 1;
}
