// Throughput of the job path under Wine: a 64 MiB job in 64 KiB writes through volaxmon.dll to
// runhaven.exe, against the same commands and packets sent to runhaven.exe by a bare client
// without the monitor. Not a test: it prints the figures. Usage: bench_transport.exe [rounds]
#include <windows.h>
#include "core/registry_layout.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/monitor_table.h"

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
// A job is a whole number of writes, 64 MiB / 64 KiB = 1024, so the send loops end exactly at
// kJobBytes.
static const DWORD kJobBytes = 64u << 20, kWriteBytes = 64u << 10;

// Filled by InitializeMonitorEx in main; its pointers lead into volaxmon.dll, so they hold only
// until FreeLibrary.
static MONITOR table;
static std::string spool;

static double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

static void SetString(const char* key, const char* name, const std::string& value) {
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k);
    // The size counts the closing NUL, which REG_SZ data must include.
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(k);
}

// Deletes the files directly in the spool folder, outside the timed spans, and leaves subfolders
// alone. The directory test also passes over "." and "..". A folder that does not exist yet is no
// error.
static void ClearSpool() {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((spool + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((spool + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// One job through the monitor; seconds, or a negative value when a call failed.
static double MonitorJob(std::vector<BYTE>& buffer) {
    HANDLE h = NULL;
    double start = Now();
    if (!table.pfnOpenPort((LPSTR)"VOLAX1", &h)) return -1;
    DOC_INFO_1A info = {(LPSTR)"Benchmark", NULL, NULL};
    if (!table.pfnStartDocPort(h, (LPSTR)"Bench Printer", 1, 1, (LPBYTE)&info)) return -1;
    // Each turn sends the same 64 KiB again; a short write counts as a failure, just as a refused
    // one does.
    for (DWORD sent = 0; sent < kJobBytes; sent += kWriteBytes) {
        DWORD written = 0;
        if (!table.pfnWritePort(h, buffer.data(), kWriteBytes, &written) || written != kWriteBytes) return -1;
    }
    table.pfnEndDocPort(h);
    table.pfnClosePort(h);
    return Now() - start;
}

// The code goes in the low word and the channel in the bits above it: code 3 on channel 2 is
// 0x00020003.
static LRESULT Command(HWND w, WORD code, BYTE channel) {
    return SendMessageA(w, WM_USER + 10, code | ((WPARAM)channel << 16), 0);
}
// The high word of dwData is the complement of the low one: channel 2, kind 1 gives 0x0201 and so
// 0xFDFE0201. The packet counts as accepted when the reply repeats the channel in all four bytes,
// here 0x02020202.
static bool Packet(HWND w, BYTE channel, BYTE kind, const void* data, DWORD size) {
    DWORD word = ((DWORD)channel << 8) | kind;
    COPYDATASTRUCT cds = {word | ((word ^ 0xFFFF) << 16), size, const_cast<void*>(data)};
    return (DWORD)SendMessageA(w, WM_COPYDATA, 0, (LPARAM)&cds) == channel * 0x01010101UL;
}

// The same job sent by hand: the commands and packets the monitor sends, nothing else.
static double BareJob(std::vector<BYTE>& buffer) {
    double start = Now();
    HWND w = FindWindowA(kClass, NULL);
    if (!w) return -1;
    // The reply to command 7 is the channel that every later command and packet of this job
    // carries.
    BYTE ch = (BYTE)Command(w, 7, 0);
    if ((LONG)Command(w, 1, ch) == -1) return -1;
    // Repeats command 6 while its reply is positive, ten times at most, then goes on whatever the
    // last reply was.
    for (int i = 0; i < 10 && (LONG)Command(w, 6, ch) > 0; ++i) {
    }
    // The bytes not named are zero, which also ends the strings copied in below.
    BYTE header[1280] = {0x3C, 0x3E, 0xBF, 0xA3};
    strcpy((char*)header + 128, "Benchmark (bare)");
    strcpy((char*)header + 640, "Bench Printer");
    strcpy((char*)header + 1152, "VOLAX1");
    if (!Packet(w, ch, 0, header, sizeof header)) return -1;
    for (DWORD sent = 0; sent < kJobBytes; sent += kWriteBytes) {
        // Before each packet the reply must equal the bytes sent so far (0, 65536, 131072...), so
        // a miscount ends the job at once.
        if ((DWORD)Command(w, 3, ch) != sent) return -1;
        if (!Packet(w, ch, 1, buffer.data(), kWriteBytes)) return -1;
    }
    Command(w, 5, ch);
    Command(w, 8, ch);
    return Now() - start;
}

// Sorts its own copy. An even count gives the upper middle value: index 2 of 4. The list must not
// be empty, which main ensures with at least one round.
static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 5;
    if (rounds < 1) rounds = 1;
    char dir[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, dir, sizeof dir);
    while (n > 0 && dir[n - 1] != '\\') --n;
    // Cuts after the last backslash, which stays, so file names can be appended directly.
    dir[n] = 0;
    std::string bin = dir;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    spool = std::string(temp) + "volax-bench-" + std::to_string(GetCurrentProcessId());

    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str(), &k);
    RegCloseKey(k);
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, "SpoolFolder", spool);

    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    if (!init || !init((LPSTR)kRoot, &table)) {
        printf("bench: cannot load volaxmon.dll\n");
        return 1;
    }

    std::vector<BYTE> buffer(kWriteBytes);
    // The values wrap at 256 (7, 38, 69...), so the pattern repeats every 256 bytes.
    for (DWORD i = 0; i < kWriteBytes; ++i) buffer[i] = (BYTE)(i * 31 + 7);

    // A small job first: the monitor starts runhaven.exe, which is not part of the figures.
    {
        // BareJob only looks for the window and never starts the program, so this job must come
        // before the rounds.
        HANDLE h = NULL;
        DOC_INFO_1A info = {(LPSTR)"Warm-up", NULL, NULL};
        DWORD written = 0;
        if (!table.pfnOpenPort((LPSTR)"VOLAX1", &h) || !table.pfnStartDocPort(h, (LPSTR)"P", 1, 1, (LPBYTE)&info) ||
            !table.pfnWritePort(h, buffer.data(), 100, &written)) {
            printf("bench: the warm-up job failed (error %lu)\n", GetLastError());
            return 1;
        }
        table.pfnEndDocPort(h);
        table.pfnClosePort(h);
        ClearSpool();
    }

    std::vector<double> monitor, bare;
    // The two kinds of job alternate, so a slow spell of the machine tends to touch both.
    for (int r = 0; r < rounds; ++r) {
        double m = MonitorJob(buffer);
        ClearSpool();
        double b = BareJob(buffer);
        ClearSpool();
        if (m < 0 || b < 0) {
            printf("bench: round %d failed (monitor %s, bare %s)\n", r + 1, m < 0 ? "failed" : "ok", b < 0 ? "failed" : "ok");
            return 1;
        }
        monitor.push_back(m);
        bare.push_back(b);
        printf("round %d: monitor %.1f MiB/s, bare client %.1f MiB/s\n", r + 1, 64 / m, 64 / b);
    }
    double m = Median(monitor), b = Median(bare);
    printf("64 MiB job in 64 KiB writes, median of %d rounds:\n", rounds);
    printf("  through the monitor: %.1f MiB/s (%.3f s)\n", 64 / m, m);
    printf("  bare client:         %.1f MiB/s (%.3f s)\n", 64 / b, b);
    // Seconds are inverse to throughput, hence b / m: 1.6 s bare against 2 s gives 0.80.
    printf("  monitor / bare:      %.2f\n", b / m);

    HWND w = FindWindowA(kClass, NULL);
    if (w) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        // Opened before WM_CLOSE is posted, while the process id still belongs to the running
        // program.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        PostMessageA(w, WM_CLOSE, 0, 0);
        if (process) {
            WaitForSingleObject(process, 20000);
            CloseHandle(process);
        }
    }
    // Succeeds only on an empty folder, so it follows ClearSpool and the program's exit.
    RemoveDirectoryA(spool.c_str());
    // Subkeys go before their parents, because RegDeleteKeyA does not delete a key that still has
    // subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    FreeLibrary(dll);
    return 0;
}
