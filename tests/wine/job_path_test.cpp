// Real jobs through the built volaxmon.dll to runhaven.exe in another process: the monitor
// starts the job manager itself from "ExePath", two ports print at once, a handle carries two
// jobs, and every spool file equals what was written (SHA-256) with the header's names.
#include "spool_folder.h"
#include "core/registry_layout.h"
#include "wine_check.h"

#include "monitor/monitor_table.h"
#include "jobmanager/core/sha256.h"

#include <string.h>

#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;

// Filled by InitializeMonitorEx in RunJobs, or in PrintAndEnd when the program runs as its own
// child; Start and Write call through it, so neither may be used before that.
static MONITOR table;

// A job as the test sends it. Write appends each piece to data, which makes data the reference
// that the spool file and the recorded SHA-256 are compared with.
struct Job {
    std::string port, printer, document;
    std::vector<BYTE> data;
};

// Gives n bytes from a linear congruential generator, taking bits 16 to 23 of each state. The same
// seed gives the same bytes on each run, and n = 0 gives an empty vector.
static std::vector<BYTE> Pattern(size_t n, unsigned seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (BYTE)(seed >> 16);
    }
    return v;
}

static std::string Digest(const std::vector<BYTE>& data) {
    jobmanager::Sha256 h;
    h.Update(data.data(), data.size());
    return h.HexDigest();
}

// Creates the key if it is absent. The size + 1 stores the terminating NUL with the text, as
// REG_SZ expects.
static void SetString(const char* key, const char* name, const std::string& value) {
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k);
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(k);
}

// Writes the port key's default value. multiSz must already hold the NUL after each string and the
// final one, since its size is passed as it stands.
static void SetDestinations(const std::string& port, const std::string& multiSz) {
    HKEY k;
    std::string path = std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &k), ERROR_SUCCESS);
    RegSetValueExA(k, "", 0, REG_MULTI_SZ, (const BYTE*)multiSz.data(), (DWORD)multiSz.size());
    RegCloseKey(k);
}

static bool ReadFileWhole(const std::string& path, std::vector<BYTE>* out) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, NULL);
    out->resize(size);
    DWORD n = 0;
    // An empty file counts as read without a ReadFile call, as data() of an empty vector may be
    // null. A short read counts as failure.
    BOOL ok = size == 0 || (ReadFile(f, out->data(), size, &n, NULL) && n == size);
    CloseHandle(f);
    return ok != FALSE;
}

// The records runhaven wrote, "key=value" per line, by document name.
static std::map<std::string, std::map<std::string, std::string>> ReadRecords(const std::string& folder,
                                                                             int* prnFiles) {
    std::map<std::string, std::map<std::string, std::string>> records;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.txt").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::vector<BYTE> text;
            if (!ReadFileWhole(folder + "\\" + found.cFileName, &text)) continue;
            std::map<std::string, std::string> record;
            std::string s(text.begin(), text.end());
            size_t start = 0;
            while (start < s.size()) {
                size_t end = s.find("\r\n", start);
                // A last line without CRLF runs to the end of the text; start then becomes size +
                // 2 and the loop ends.
                if (end == std::string::npos) end = s.size();
                std::string line = s.substr(start, end - start);
                size_t eq = line.find('=');
                // Splits at the first '=', so a value may itself contain one. Lines without '='
                // are passed over.
                if (eq != std::string::npos) record[line.substr(0, eq)] = line.substr(eq + 1);
                start = end + 2;
            }
            // Two records with the same document name would collapse into one here, so each job in
            // this test has a name of its own.
            records[record["document"]] = record;
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    *prnFiles = 0;
    find = FindFirstFileA((folder + "\\job-*.prn").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        // FindFirstFileA has already delivered one file, hence the count before each
        // FindNextFileA.
        do ++*prnFiles;
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    return records;
}

static void Start(HANDLE h, Job& job) {
    DOC_INFO_1A info = {(LPSTR)job.document.c_str(), NULL, NULL};
    CHECK(table.pfnStartDocPort(h, (LPSTR)job.printer.c_str(), 1, 1, (LPBYTE)&info));
}

// Writes `size` patterned bytes in one WritePort call and adds them to job.data.
static void Write(HANDLE h, Job& job, size_t size, unsigned seed) {
    std::vector<BYTE> piece = Pattern(size, seed);
    // Starts at a value that no caller's size equals, so a WritePort that leaves the count
    // untouched is noticed.
    DWORD written = 0xDEAD;
    // A zero-byte write still passes a real pointer, because data() of an empty vector may be
    // null.
    BOOL ok = table.pfnWritePort(h, piece.empty() ? (LPBYTE)"" : piece.data(), (DWORD)piece.size(), &written);
    CHECK(ok);
    CHECK_EQ(written, (DWORD)size);
    if (!ok) printf("  write of %u bytes failed, error %lu\n", (unsigned)size, GetLastError());
    job.data.insert(job.data.end(), piece.begin(), piece.end());
}

// Ends runhaven.exe (WM_CLOSE to its window) and waits for its process.
static void StopJobManager() { CHECK(spool::StopJobManager(kClass)); }

// Declared ahead because RunJobs calls it before its definition below.
static DWORD RunSelf(const char* argument);

// Runs the whole job sequence against one loaded monitor. The registry values that main writes
// must be in place first. Records are read right after EndDocPort, without polling, so the checks
// hold only if a job's record is on disk by the time that call returns.
static void RunJobs(const std::string& bin, const std::string& spool) {
    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    CHECK(dll != NULL);
    if (!dll) return;
    InitializeFn init = (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx");
    CHECK(init && init((LPSTR)kRoot, &table));

    HANDLE a = NULL, b = NULL;
    CHECK(table.pfnOpenPort((LPSTR)"VOLAX1", &a));
    CHECK(table.pfnOpenPort((LPSTR)"VOLAX2", &b));
    if (!a || !b) return;

    Job one{"VOLAX1", "Wine Printer", "Wine job one", {}};
    Job two{"VOLAX2", "Second Printer", "Wine job two", {}};
    Job three{"VOLAX1", "Wine Printer", "Wine job three", {}};
    Job abandoned{"VOLAX1", "Wine Printer", "Abandoned", {}};

    CHECK(FindWindowA(kClass, NULL) == NULL);  // the monitor must start the job manager
    Start(a, one);
    LARGE_INTEGER t0, t1, f;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    // This one byte is part of job one, so its expected total is 1 + 1327467 = 1327468 bytes with
    // the sizes below.
    Write(a, one, 1, 1);
    QueryPerformanceCounter(&t1);
    printf("  first write, with the job manager's start: %.0f ms\n", (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
    CHECK(FindWindowA(kClass, NULL) != NULL);

    // Two ports at once, writes of mixed sizes interleaved.
    Start(b, two);
    const size_t sizes[] = {1000, 65536, 3, 200000, 0, 12345, 1 << 20, 7};
    unsigned seed = 10;
    // Each write gets a new seed, 11 and 12 for the first pair up to 25 and 26 for the last, so
    // pieces that are swapped or land in the other port's file change the digest. Job two gets
    // size / 2 + 1 bytes: 501 for 1000, and 1 where job one writes 0.
    for (size_t size : sizes) {
        Write(a, one, size, ++seed);
        Write(b, two, size / 2 + 1, ++seed);
    }
    CHECK(table.pfnEndDocPort(a));
    CHECK(table.pfnEndDocPort(b));

    // A second job on the same handle, and one that is abandoned by the next StartDocPort.
    Start(a, three);
    Write(a, three, 4096, 99);
    Write(a, three, 333, 98);
    Write(a, three, 6 << 20, 96);  // one packet larger than a program's default stack
    CHECK(table.pfnEndDocPort(a));
    Start(a, abandoned);
    Write(a, abandoned, 100, 97);
    Job after{"VOLAX1", "Wine Printer", "After", {}};
    Start(a, after);
    CHECK(table.pfnEndDocPort(a));  // no write: nothing reaches the job manager
    CHECK(table.pfnClosePort(a));
    CHECK(table.pfnClosePort(b));

    // Handles that lead to no record, against the real GlobalLock: closed ones, an invented
    // one, and blocks that are not port records.
    HGLOBAL foreignMoveable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    HGLOBAL foreignFixed = GlobalAlloc(GMEM_ZEROINIT, 4096);
    HANDLE invalid[] = {a, b, (HANDLE)0x12345678, foreignMoveable, foreignFixed};
    int refused = 0;
    for (HANDLE h : invalid) {
        DOC_INFO_1A info = {(LPSTR)"Stale", NULL, NULL};
        BYTE byte = 0;
        DWORD count = 0xDEAD;
        // Cleared before each call, so that an ERROR_INVALID_HANDLE left by the call before cannot
        // pass for this one's.
        SetLastError(0);
        bool start = !table.pfnStartDocPort(h, (LPSTR)"P", 1, 1, (LPBYTE)&info) && GetLastError() == ERROR_INVALID_HANDLE;
        SetLastError(0);
        // The count starts at 0xDEAD, so a refused write must also set it to 0.
        bool write = !table.pfnWritePort(h, &byte, 1, &count) && count == 0 && GetLastError() == ERROR_INVALID_HANDLE;
        SetLastError(0);
        bool end = !table.pfnEndDocPort(h) && GetLastError() == ERROR_INVALID_HANDLE;
        // Adds 1 only if all three calls refused the handle; five handles must therefore give 5.
        refused += start && write && end;
    }
    CHECK_EQ(refused, 5);
    GlobalFree(foreignMoveable);
    GlobalFree(foreignFixed);

    int prnFiles = 0;
    auto records = ReadRecords(spool, &prnFiles);
    // Five jobs were started, but only one, two and three were both written to and ended.
    CHECK_EQ(records.size(), (size_t)3);
    CHECK_EQ(prnFiles, 3);
    CHECK(records.find("Abandoned") == records.end());
    struct Expected {
        Job* job;
        const char* destination;
    };
    // VOLAX1 lists LPT1: and FILE:, and its two finished jobs are expected to take them in turn;
    // VOLAX2 has COM1: alone.
    Expected expected[] = {{&one, "LPT1:"}, {&two, "COM1:"}, {&three, "FILE:"}};
    for (const Expected& e : expected) {
        auto it = records.find(e.job->document);
        CHECK(it != records.end());
        if (it == records.end()) continue;
        std::map<std::string, std::string>& r = it->second;
        CHECK_STREQ(r["port"].c_str(), e.job->port.c_str());
        CHECK_STREQ(r["printer"].c_str(), e.job->printer.c_str());
        CHECK_STREQ(r["destination"].c_str(), e.destination);
        CHECK_STREQ(r["size"].c_str(), std::to_string(e.job->data.size()).c_str());
        std::vector<BYTE> spooled;
        CHECK(ReadFileWhole(spool + "\\" + r["file"], &spooled));
        // The digest of what the test wrote is compared twice: with the spooled file's bytes, then
        // with the value the record states.
        std::string want = Digest(e.job->data);
        CHECK_STREQ(Digest(spooled).c_str(), want.c_str());
        CHECK_STREQ(r["sha256"].c_str(), want.c_str());
        printf("  %s: %u bytes on %s -> %s, sha256 %s\n", e.job->document.c_str(), (unsigned)spooled.size(),
               r["port"].c_str(), r["destination"].c_str(), want.substr(0, 16).c_str());
    }
    std::vector<BYTE> log;
    CHECK(ReadFileWhole(spool + "\\jobs.log", &log));
    int lines = 0;
    for (BYTE c : log) lines += c == '\n';
    // One line per finished job. This is counted before the later jobs below could add to the log.
    CHECK_EQ(lines, 3);

    // A printing program that ends mid-job (killed, or crashed) leaves no record: the part it
    // sent is never delivered, and the next job goes as usual.
    CHECK_EQ(RunSelf("--print-and-end"), 0u);
    records = ReadRecords(spool, &prnFiles);
    CHECK(records.find("Ended mid-job") == records.end());
    CHECK_EQ(records.size(), (size_t)3);
    // A fresh handle, since a and b are closed by now.
    HANDLE c = NULL;
    CHECK(table.pfnOpenPort((LPSTR)"VOLAX1", &c));
    Job next{"VOLAX1", "Wine Printer", "After the ended program", {}};
    Start(c, next);
    Write(c, next, 5000, 7);
    CHECK(table.pfnEndDocPort(c));
    CHECK(table.pfnClosePort(c));
    records = ReadRecords(spool, &prnFiles);
    CHECK(records.find("After the ended program") != records.end());
    CHECK(records.find("Ended mid-job") == records.end());
    // The pointers in table lead nowhere after this, so it comes after the last port call.
    FreeLibrary(dll);
}

// Runs this program again with `argument` and gives its exit code.
static DWORD RunSelf(const char* argument) {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    // The quotes keep a path with spaces together as one argument.
    std::string line = std::string("\"") + self + "\" " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 0xFFFFFFFF;
    // Stays in place if the child does not end within 60 seconds, and the same value reports a
    // failed start, so neither can pass for exit code 0.
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The program that ends mid-job: starts a job on VOLAX1, writes part of it, and ends without
// EndDocPort or ClosePort.
static int PrintAndEnd(const std::string& bin) {
    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    // Each step that can fail returns its own code, 2 to 5, which RunSelf hands back to the
    // CHECK_EQ in RunJobs.
    if (!init || !init((LPSTR)kRoot, &table)) return 2;
    HANDLE h = NULL;
    if (!table.pfnOpenPort((LPSTR)"VOLAX1", &h)) return 3;
    Job job{"VOLAX1", "Wine Printer", "Ended mid-job", {}};
    DOC_INFO_1A info = {(LPSTR)job.document.c_str(), NULL, NULL};
    if (!table.pfnStartDocPort(h, (LPSTR)job.printer.c_str(), 1, 1, (LPBYTE)&info)) return 4;
    std::vector<BYTE> piece = Pattern(70000, 5);
    DWORD written = 0;
    // Sends 2 x 70000 = 140000 bytes, so the job is well under way when the program ends.
    for (int i = 0; i < 2; ++i)
        if (!table.pfnWritePort(h, piece.data(), (DWORD)piece.size(), &written)) return 5;
    // Ends the process on the spot, with the port still open and the job not ended.
    ExitProcess(0);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    // Must come before the setup below: the child would otherwise stop the job manager its parent
    // is testing and make a spool folder of its own.
    if (strstr(GetCommandLineA(), "--print-and-end")) return PrintAndEnd(bin);
    std::string spoolFolder = spool::PrivateFolder("volax-spool-");

    StopJobManager();  // none may be left from before
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &k);
    RegCloseKey(k);
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, "SpoolFolder", spoolFolder);
    // The explicit length keeps the embedded NULs, where a plain literal would stop at the first:
    // 5 + 1 + 5 + 1 + 1 = 13 bytes. For COM1: it is 5 + 1 + 1 = 7.
    SetDestinations("VOLAX1", std::string("LPT1:\0FILE:\0\0", 13));
    SetDestinations("VOLAX2", std::string("COM1:\0\0", 7));

    RunJobs(bin, spoolFolder);
    // The job manager has to be gone before its spool folder is deleted, as files it holds open
    // could block that.
    StopJobManager();

    spool::DeleteFolder(spoolFolder);
    // Keys go from the innermost outwards, because RegDeleteKeyA on Windows NT refuses a key that
    // still has subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX2").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    return winecheck::Finish("job_path_test");
}
