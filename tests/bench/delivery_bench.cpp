// Delivery throughput under Wine: a 64 MiB job that runhaven.exe delivers from its spool folder
// to a RAW server (p910nd), timed from its commit to its record saying "delivered", against a
// bare Winsock client that sends the same file to the same server the same way (connect, send
// in 64 KiB pieces, end the stream, wait for the server to close). With IPP-PORT, also the job
// to an IPP printer (ippeveprinter) there, timed until the printer reported it completed; the
// last such job's file is named for scripts/bench-delivery, which sends it with ipptool. Not a
// test: it prints the figures. Usage: bench_delivery.exe RAW-PORT [rounds [IPP-PORT]]
#include <winsock2.h>
#include "core/registry_layout.h"
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/monitor_table.h"
#include "tests/wine/registry_values.h"
#include "tests/wine/spool_folder.h"

// Writes a port and destination setup into the registry, loads volaxmon.dll from the program's own
// folder and drives it through the MONITOR function table, as a spooler would. Each RAW round
// prints a job with SystemRound, then sends that job's spooled file again with BareRound; medians
// are compared at the end, and the IPP rounds follow if asked for. The keys are written before
// InitializeMonitorEx runs. File names are derived from a job number counted up from 1, so the
// jobs must be numbered in step with the rounds.
typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
// The job must be a whole number of writes, here 64, because SystemRound sends only full pieces.
// The printed rates divide a literal 64 (MiB) by the seconds, so they depend on this size too.
static const DWORD kJobBytes = 64u << 20, kWriteBytes = 1u << 20;

// Filled by InitializeMonitorEx in main; SystemRound calls through it and must not run earlier.
static MONITOR table;
static std::string spoolFolder;

// Seconds on the performance counter; only differences mean anything. The frequency is fetched on
// the first call, while the static is still zero.
static double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

// Shares reading, writing and deletion, so polling does not keep the record's writer out. A file
// that cannot be opened reads as empty, which the caller takes as not delivered yet. At most the
// first 4096 bytes are returned.
static std::string ReadText(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return "";
    char buffer[4096];
    DWORD n = 0;
    ReadFile(f, buffer, sizeof buffer, &n, NULL);
    CloseHandle(f);
    return std::string(buffer, n);
}

// Prints job `number` through the monitor and times its delivery: from EndDocPort to its
// record saying "delivered". Seconds, or a negative value.
static double SystemRound(std::vector<BYTE>& buffer, unsigned number, const char* port = "VOLAX1") {
    HANDLE h = NULL;
    if (!table.pfnOpenPort((LPSTR)port, &h)) return -1;
    DOC_INFO_1A info = {(LPSTR)"Delivery benchmark", NULL, NULL};
    if (!table.pfnStartDocPort(h, (LPSTR)"Bench Printer", 1, 1, (LPBYTE)&info)) return -1;
    for (DWORD sent = 0; sent < kJobBytes; sent += kWriteBytes) {
        DWORD written = 0;
        if (!table.pfnWritePort(h, buffer.data(), kWriteBytes, &written) || written != kWriteBytes) return -1;
    }
    if (!table.pfnEndDocPort(h)) return -1;
    // Started after EndDocPort returns, so the 64 writes into the spool are not counted.
    double start = Now();
    table.pfnClosePort(h);
    char name[32];
    // Job 1 gives "\job-00001.txt"; a number out of step with the job manager's would watch the
    // wrong record until the timeout.
    snprintf(name, sizeof name, "\\job-%05u.txt", number);
    for (;;) {
        if (ReadText(spoolFolder + name).find("state=delivered") != std::string::npos) return Now() - start;
        // A job not delivered within 120 seconds counts as a failed round.
        if (Now() - start > 120) return -1;
        Sleep(1);
    }
}

// The same file to the same server by a bare client.
static double BareRound(const std::string& file, unsigned port) {
    // Started before the file is opened, so reading it and connecting are part of the bare
    // client's time.
    double start = Now();
    HANDLE f = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (f == INVALID_HANDLE_VALUE) return -1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((u_short)port);
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    bool ok = connect(s, (sockaddr*)&to, sizeof to) == 0;
    std::vector<char> piece(64 * 1024);
    DWORD n = 0;
    while (ok && ReadFile(f, piece.data(), (DWORD)piece.size(), &n, NULL) && n > 0)
        for (DWORD at = 0; ok && at < n;) {
            // send may accept less than offered: if it takes 40000 of 65536 bytes, the next pass
            // offers the remaining 25536 from offset 40000.
            int sent = send(s, piece.data() + at, (int)(n - at), 0);
            ok = sent > 0;
            at += sent > 0 ? (DWORD)sent : 0;
        }
    // Closes only the sending half: the server sees the end of the stream, while recv can still
    // wait for its close.
    ok = ok && shutdown(s, SD_SEND) == 0;
    char sink[512];
    while (ok) {
        // Zero means the server has closed, which ends the timing; whatever it sends before that
        // is discarded.
        int got = recv(s, sink, sizeof sink, 0);
        if (got == 0) break;
        ok = got > 0;
    }
    closesocket(s);
    CloseHandle(f);
    return ok ? Now() - start : -1;
}

// Takes a copy, so the caller's order is kept. The list must not be empty; with an even count the
// upper middle value is used, so 1, 2, 3, 4 gives 3.
static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    unsigned port = argc > 1 ? (unsigned)atoi(argv[1]) : 0;
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    unsigned ippPort = argc > 3 ? (unsigned)atoi(argv[3]) : 0;
    if (!port) {
        printf("usage: bench_delivery.exe RAW-PORT [rounds [IPP-PORT]]\n");
        return 2;
    }
    // At least one round, since Median needs an element.
    if (rounds < 1) rounds = 1;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    char dir[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, dir, sizeof dir);
    while (n > 0 && dir[n - 1] != '\\') --n;
    // Cuts after the last backslash and keeps it, so file names can be appended directly to `bin`.
    dir[n] = 0;
    std::string bin = dir;
    spoolFolder = spool::PrivateFolder("volax-bench-delivery-");

    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, "SpoolFolder", spoolFolder);
    SetDword(kSettings, "KeepDelivered", 1);  // the bare client sends the same file
    std::string raw = std::string(kManager) + "\\" CATEGORY_RAW "\\BENCHRAW";
    SetString(raw, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(raw, DEST_VALUE_PORT, port);
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str(), &k);
    // Ten bytes: eight letters, the written zero that ends the string, and the literal's own
    // terminator, which ends the REG_MULTI_SZ list.
    RegSetValueExA(k, "", 0, REG_MULTI_SZ, (const BYTE*)"BENCHRAW\0", 10);
    RegCloseKey(k);

    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    if (!init || !init((LPSTR)kRoot, &table)) {
        printf("bench: cannot load volaxmon.dll\n");
        return 1;
    }
    std::vector<BYTE> buffer(kWriteBytes);
    for (DWORD i = 0; i < kWriteBytes; ++i) buffer[i] = (BYTE)(i * 31 + 7);

    std::vector<double> system, bare;
    for (int r = 0; r < rounds; ++r) {
        unsigned number = (unsigned)r + 1;
        double s = SystemRound(buffer, number);
        char file[32];
        snprintf(file, sizeof file, "\\job-%05u.prn", number);
        // Runs only after a successful delivery, because it reads the file that the job left in
        // the spool folder.
        double b = s < 0 ? -1 : BareRound(spoolFolder + file, port);
        if (s < 0 || b < 0) {
            printf("bench: round %d failed (runhaven %s, bare %s)\n", r + 1, s < 0 ? "failed" : "ok", b < 0 ? "failed" : "ok");
            return 1;
        }
        system.push_back(s);
        bare.push_back(b);
        printf("round %d: runhaven %.1f MiB/s, bare client %.1f MiB/s\n", r + 1, 64 / s, 64 / b);
        DeleteFileA((spoolFolder + file).c_str());
    }
    double s = Median(system), b = Median(bare);
    printf("64 MiB job delivered to RAW (p910nd), median of %d rounds:\n", rounds);
    printf("  through runhaven: %.1f MiB/s (%.3f s)\n", 64 / s, s);
    printf("  bare client:      %.1f MiB/s (%.3f s)\n", 64 / b, b);
    // A ratio of times, not of rates: 2.0 s against 1.6 s prints 1.25, and above 1 means runhaven
    // was slower.
    printf("  runhaven / bare:  %.2f\n", s / b);

    std::string ipp = std::string(kManager) + "\\" CATEGORY_IPP "\\BENCHIPP";
    if (ippPort) {
        // The printer types the document by its first bytes: PostScript's first line.
        static const char kHeader[] = "%!PS-Adobe-3.0\n";
        // Overwrites the first 15 bytes without the terminator, so the job keeps its size.
        memcpy(buffer.data(), kHeader, sizeof kHeader - 1);
        SetString(ipp, DEST_VALUE_URI, "ipp://127.0.0.1:" + std::to_string(ippPort) + "/ipp/print");
        RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX2").c_str(), &k);
        RegSetValueExA(k, "", 0, REG_MULTI_SZ, (const BYTE*)"BENCHIPP\0", 10);
        RegCloseKey(k);
        std::vector<double> times;
        char file[32] = "";
        for (int r = 0; r < rounds; ++r) {
            // Continues the numbering after the RAW jobs: with 5 rounds, the first IPP job is
            // number 6.
            unsigned number = (unsigned)(rounds + r) + 1;
            double t = SystemRound(buffer, number, "VOLAX2");
            // `file` still names the previous round's job here, so this must come before the next
            // line. The last job's file stays for ipptool.
            if (r > 0) DeleteFileA((spoolFolder + file).c_str());
            snprintf(file, sizeof file, "\\job-%05u.prn", number);
            if (t < 0) {
                printf("bench: IPP round %d failed\n", r + 1);
                return 1;
            }
            times.push_back(t);
            printf("IPP round %d: runhaven %.1f MiB/s\n", r + 1, 64 / t);
        }
        double i = Median(times);
        printf("64 MiB job delivered to IPP (ippeveprinter) until it reported the job completed, median of %d rounds:\n",
               rounds);
        printf("  IPP through runhaven: %.1f MiB/s (%.3f s)\n", 64 / i, i);
        // For the comparison with ipptool, which runs outside Wine.
        typedef char*(CDECL * UnixNameFn)(LPCWSTR);
        // An export of Wine's kernel32; where it is absent the pointer is null and the file line
        // is not printed.
        UnixNameFn unixName = (UnixNameFn)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, (spoolFolder + file).c_str(), -1, wide, MAX_PATH);
        char* name = unixName ? unixName(wide) : NULL;
        if (name) printf("ipp-job-file: %s\n", name);
        printf("ipp-runhaven-seconds: %.6f\n", i);
    }

    spool::StopJobManager(kClass);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, raw.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ipp.c_str());
    // RegDeleteKeyA refuses a key that still has subkeys, so the ports go before their parent, and
    // that before the root. Keys never created, such as VOLAX2 without an IPP port, just make the
    // call fail, which is ignored.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX2").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    // After this the pointers in `table` are dead.
    FreeLibrary(dll);
    return 0;
}
