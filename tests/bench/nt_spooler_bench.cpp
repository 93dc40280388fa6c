// Printing through Wine's own spooler: the same RAW jobs (one of 64 MiB, and 200 of 10 KiB)
// to a printer on a VOLAX port (the NT face, to runhaven's service over its pipe) and to a
// printer on Wine's Local Port writing a file, in the same run, rounds interleaved. Not a test:
// it prints the medians and their ratios, and the floor under the VOLAX port's times: what one
// connection to runhaven's pipe with one answer and one load of the monitor cost on this machine,
// which every job pays whatever the monitor does (a job's connection has two answers, and Wine's
// spooler loads and unloads the monitor for each job). Usage: bench_nt_spooler.exe [rounds]
#include "core/job_pipe.h"
#include "core/job_protocol.h"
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
    double connection = 0, load = 0;  // seconds each
};

// A connection to runhaven's pipe with one message and its answer (a control command it
// refuses as malformed, so nothing is taken), and volaxnt.dll loaded and unloaded as Wine's
// spooler does for each job: what every job costs at least beyond its bytes.
static FLOOR MeasureFloor() {
    FLOOR f;
    const int connections = 200, loads = 50;
    double start = Now();
    for (int i = 0; i < connections; ++i) {
        HANDLE pipe = CreateFileA(JOB_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) return FLOOR();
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
    f.connection = (Now() - start) / connections;
    start = Now();
    for (int i = 0; i < loads; ++i) FreeLibrary(LoadLibraryA("volaxnt.dll"));
    f.load = (Now() - start) / loads;
    return f;
}

int main(int argc, char** argv) {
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
        std::vector<double> volax, local;
    } rows[] = {{"one job of 64 MiB", 1, 64u << 20, {}, {}}, {"200 jobs of 10 KiB", 200, 10u << 10, {}, {}}};
    PrintJobs(kVolaxPrinter, 1, 10u << 10, data);  // starts runhaven, outside the timing
    FLOOR floor = MeasureFloor();
    bool ok = true;
    for (int round = 0; ok && round < rounds; ++round)
        for (Row& row : rows) {
            double v = PrintJobs(kVolaxPrinter, row.jobs, row.size, data);
            double l = PrintJobs(kLocalPrinter, row.jobs, row.size, data);
            ok = v >= 0 && l >= 0;
            row.volax.push_back(v);
            row.local.push_back(l);
        }
    if (!ok) printf("bench_nt_spooler: a job failed\n");
    printf("floor on this machine: one connection to runhaven's pipe with one answer %.3f ms, "
           "volaxnt.dll loaded and unloaded %.2f ms\n",
           floor.connection * 1000, floor.load * 1000);
    for (const Row& row : rows) {
        double v = Median(row.volax), l = Median(row.local);
        // Per job: the connection with its two answers (the header's, the end's), and one load
        // of the monitor; the bytes go unanswered.
        double perJob = 2 * floor.connection + floor.load;
        double least = l + row.jobs * perJob;
        printf("%s: VOLAX port %.3f s, Local Port %.3f s, ratio %.2f; the Local Port's time with the "
               "floor added %.3f s, ratio %.2f\n",
               row.name, v, l, l > 0 ? v / l : 0, least, l > 0 ? least / l : 0);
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
