// The real volaxmon.dll called from several threads at once, as a spooler calls it: four threads
// print jobs on four ports (each job opens its own handle, so the ports' OpenPort share the
// cached port name) to runhaven.exe, which none of them finds running at first; a fifth lists
// the ports in a loop; and the port dialog opens and closes again and again on the main thread.
// Every job arrives whole and in order per port, every listing is complete, and no message box
// appears.
#include "registry_values.h"
#include "core/registry_layout.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "monitor/monitor_table.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const char kClass[] = MANAGER_WINDOW_CLASS;
static const char kBoxCaption[] = "Velmora FWP Port";
static const int kPrinters = 4;
static const int kJobsEach = 25;

static MONITOR table;
static volatile LONG printersLeft = kPrinters;
static volatile LONG boxes = 0;

struct PrinterDATA {
    int index = 0;
    std::string port;
    std::vector<std::string> documents, digests;
    std::vector<unsigned long long> sizes;
    int failures = 0;
};

static DWORD WINAPI Printer(LPVOID parameter) {
    PrinterDATA& p = *(PrinterDATA*)parameter;
    unsigned seed = 977 * (p.index + 1);
    std::vector<BYTE> piece;
    for (int j = 0; j < kJobsEach; ++j) {
        std::string document = "thread " + std::to_string(p.index) + " job " + std::to_string(j);
        HANDLE h = NULL;
        if (!table.pfnOpenPort((LPSTR)p.port.c_str(), &h)) {
            ++p.failures;
            continue;
        }
        DOC_INFO_1A info = {(LPSTR)document.c_str(), NULL, NULL};
        bool ok = table.pfnStartDocPort(h, (LPSTR)"Threads printer", 1, 1, (LPBYTE)&info) != FALSE;
        jobmanager::Sha256 digest;
        unsigned long long size = 0;
        int writes = 1 + (int)(seed % 6);
        for (int w = 0; ok && w < writes; ++w) {
            seed = seed * 1103515245u + 12345u;
            piece.resize((seed >> 8) % 131072);
            for (BYTE& b : piece) {
                seed = seed * 1103515245u + 12345u;
                b = (BYTE)(seed >> 16);
            }
            DWORD written = 0;
            ok = table.pfnWritePort(h, piece.empty() ? (LPBYTE) "" : piece.data(), (DWORD)piece.size(), &written) &&
                 written == piece.size();
            digest.Update(piece.data(), piece.size());
            size += piece.size();
        }
        ok = table.pfnEndDocPort(h) && ok;
        ok = table.pfnClosePort(h) && ok;
        if (!ok) {
            ++p.failures;
            printf("  %s failed, error %lu\n", document.c_str(), GetLastError());
            continue;
        }
        p.documents.push_back(document);
        p.digests.push_back(digest.HexDigest());
        p.sizes.push_back(size);
    }
    InterlockedDecrement(&printersLeft);
    return 0;
}

struct ListerDATA {
    int calls = 0;
    int wrong = 0;
};

// Lists the ports at both levels until the printers are done: always the four ports, at level 2
// each with the monitor's name and one and the same description.
static DWORD WINAPI Lister(LPVOID parameter) {
    ListerDATA& l = *(ListerDATA*)parameter;
    std::vector<BYTE> buffer;
    while (printersLeft > 0) {
        DWORD level = 1 + l.calls % 2;
        DWORD needed = 0, returned = 0;
        table.pfnEnumPorts(NULL, level, NULL, 0, &needed, &returned);
        buffer.assign(needed + 256, 0);  // room for a port that appears in between
        bool ok = table.pfnEnumPorts(NULL, level, buffer.data(), (DWORD)buffer.size(), &needed, &returned) &&
                  returned == (DWORD)kPrinters;
        if (ok && level == 2) {
            const PORT_INFO_2A* ports = (const PORT_INFO_2A*)buffer.data();
            for (DWORD i = 0; i < returned; ++i)
                ok = ok && strcmp(ports[i].pMonitorName, MONITOR_NAME) == 0 && ports[i].pDescription[0] &&
                     strcmp(ports[i].pDescription, ports[0].pDescription) == 0;
        }
        if (!ok) ++l.wrong;
        ++l.calls;
    }
    return 0;
}

// Closes any message box of the monitor, and counts it: none may appear.
static DWORD WINAPI BoxWatcher(LPVOID) {
    HWND last = NULL;
    while (printersLeft > 0) {
        HWND box = FindWindowA("#32770", kBoxCaption);
        if (box && box != last) {
            InterlockedIncrement(&boxes);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        last = box;
        Sleep(20);
    }
    return 0;
}

// The port dialog's thread timer: a dialog that has been open a while is cancelled, so that the
// next one opens (and loads and frees the language module again).
static int dialogsSeen = 0;
static DWORD dialogOpened = 0;
static BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    char name[16];
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0 && GetDlgItem(window, 501)) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}
static void CALLBACK DialogTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&dialog);
    if (!dialog) return;
    if (!dialogOpened) {
        dialogOpened = GetTickCount();
        ++dialogsSeen;
    }
    if (GetTickCount() - dialogOpened >= 60 || printersLeft == 0) {
        dialogOpened = 0;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    std::string spool = spool::PrivateFolder("volax-threads-");

    CHECK(spool::StopJobManager(kClass));  // none may be left from before: the printers start it
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, "SpoolFolder", spool);
    PrinterDATA printers[kPrinters];
    for (int i = 0; i < kPrinters; ++i) {
        printers[i].index = i;
        printers[i].port = "VOLAX" + std::to_string(i + 1);
        HKEY k;
        RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + printers[i].port).c_str(), &k);
        RegCloseKey(k);
    }

    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    CHECK(init && init((LPSTR)kRoot, &table));
    if (init) {
        ListerDATA lister;
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        std::vector<HANDLE> threads;
        threads.push_back(CreateThread(NULL, 0, BoxWatcher, NULL, 0, NULL));
        threads.push_back(CreateThread(NULL, 0, Lister, &lister, 0, NULL));
        for (PrinterDATA& p : printers) threads.push_back(CreateThread(NULL, 0, Printer, &p, 0, NULL));

        UINT_PTR timer = SetTimer(NULL, 0, 30, DialogTimer);
        int dialogs = 0;
        while (printersLeft > 0) {
            table.pfnConfigurePort(NULL, NULL, (LPSTR)"VOLAX1");
            ++dialogs;
        }
        KillTimer(NULL, timer);
        CHECK(WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, 60000) == WAIT_OBJECT_0);
        for (HANDLE t : threads) CloseHandle(t);
        QueryPerformanceCounter(&t1);
        printf("  %d threads, %d jobs each, %d listings (%d wrong), %d port dialogs shown, %.1f s\n", kPrinters,
               kJobsEach, lister.calls, lister.wrong, dialogsSeen, (t1.QuadPart - t0.QuadPart) / (double)f.QuadPart);
        CHECK(lister.calls > 0);
        CHECK_EQ(lister.wrong, 0);
        CHECK(dialogsSeen > 0 && dialogsSeen == dialogs);
        CHECK_EQ(boxes, 0);
    }
    CHECK(spool::StopJobManager(kClass));

    // Each port's records, in the order runhaven numbered them, are its jobs in the order printed.
    std::map<std::string, std::vector<spool::Record>> byPort;
    for (const spool::Record& r : spool::ReadRecords(spool)) byPort[r.at("port")].push_back(r);
    for (PrinterDATA& p : printers) {
        CHECK_EQ(p.failures, 0);
        std::vector<spool::Record>& records = byPort[p.port];
        std::sort(records.begin(), records.end(),
                  [](const spool::Record& a, const spool::Record& b) { return a.at("record") < b.at("record"); });
        CHECK_EQ(records.size(), p.documents.size());
        int right = 0;
        for (size_t j = 0; j < records.size() && j < p.documents.size(); ++j) {
            spool::Record& r = records[j];
            right += r["document"] == p.documents[j] && r["sha256"] == p.digests[j] &&
                     r["size"] == std::to_string(p.sizes[j]);
        }
        CHECK_EQ(right, (int)p.documents.size());
    }

    if (dll) FreeLibrary(dll);
    spool::DeleteFolder(spool);
    for (PrinterDATA& p : printers) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + p.port).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    return winecheck::Finish("threads_test");
}
