// A job manager that stops answering, on a thread of this program: the real volaxmon.dll waits
// at most "ManagerTimeout" for each message and fails the job as a refused packet does, and the
// job manager, once it answers again, has no complete job of it.
#include "wine_check.h"
#include "core/registry_layout.h"

#include "monitor/monitor_table.h"
#include "tests/manager_double/scripted_job_manager.h"

#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITORS_KEY "\\Timeout Test Port";
static const DWORD kTimeout = 300;  // ManagerTimeout, ms

static MONITOR table;
static jobmanager::ScriptedJobManager* manager = NULL;
static HANDLE ready, release;
static volatile LONG stopAt = 0;          // the job manager's thread stops after handling this message
static volatile LONG stopFor = 0;         // for so many ms, or until `release`
static volatile LONG stopped = 0;         // messages it stopped at

static DWORD WINAPI ManagerThread(LPVOID) {
    jobmanager::ScriptedJobManager m;
    m.behaviour.afterMessage = [&m](const jobmanager::TraceEntry&) {
        if ((LONG)m.Trace().size() != stopAt) return;
        InterlockedIncrement(&stopped);
        WaitForSingleObject(release, (DWORD)stopFor);
    };
    if (!m.Create(GetModuleHandleA(NULL))) return 1;
    manager = &m;
    SetEvent(ready);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    manager = NULL;
    return 0;
}

// Milliseconds on the performance counter.
static double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return c.QuadPart * 1000.0 / f.QuadPart;
}

// Waits until the job manager has handled everything sent to it so far (it answers in order).
static void CatchUp() {
    DWORD_PTR r;
    SendMessageTimeoutA(manager->Window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r);
}

struct Outcome {
    BOOL ok;
    DWORD error, written;
    double ms;
};

static Outcome Write(HANDLE h, size_t size) {
    std::vector<BYTE> data(size, 0x5A);
    Outcome o;
    o.written = 0xDEAD;
    SetLastError(0);
    double t = Now();
    o.ok = table.pfnWritePort(h, data.data(), (DWORD)size, &o.written);
    o.error = GetLastError();
    o.ms = Now() - t;
    return o;
}

static double EndDoc(HANDLE h, BOOL* ok) {
    double t = Now();
    *ok = table.pfnEndDocPort(h);
    return Now() - t;
}

static void StartDoc(HANDLE h, const char* document) {
    DOC_INFO_1A info = {(LPSTR)document, NULL, NULL};
    CHECK(table.pfnStartDocPort(h, (LPSTR)"Timeout printer", 1, 1, (LPBYTE)&info));
}

// The job manager stops for `stopMs` after its `at`-th message from now (the job's messages: 1
// OpenChannel, 2 BeginJob, 3 QueryWait, 4 header, 5 QueryReceived, 6 data).
static void StopAfter(LONG at, LONG stopMs) {
    stopFor = stopMs;
    stopAt = (LONG)manager->Trace().size() + at;
}

int main() {
    HKEY k;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str(), &k);
    RegCloseKey(k);
    RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &k);
    DWORD timeout = kTimeout;
    RegSetValueExA(k, MONITOR_VALUE_MANAGER_TIMEOUT, 0, REG_DWORD, (const BYTE*)&timeout, sizeof timeout);
    RegCloseKey(k);

    ready = CreateEventA(NULL, TRUE, FALSE, NULL);
    release = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE thread = CreateThread(NULL, 0, ManagerThread, NULL, 0, NULL);
    CHECK(WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0);

    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    HMODULE dll = LoadLibraryA((std::string(dir) + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    CHECK(init && init((LPSTR)kRoot, &table));
    HANDLE h = NULL;
    CHECK(init && table.pfnOpenPort((LPSTR)"VOLAX1", &h));
    if (manager && h) {
        // Stopped for less than the time-out: the job only waits.
        StartDoc(h, "Short stop");
        StopAfter(6, 100);
        Outcome o = Write(h, 4000);
        CHECK(o.ok && o.written == 4000);
        BOOL ended = FALSE;
        EndDoc(h, &ended);
        CHECK(ended);
        CatchUp();
        CHECK_EQ(manager->Jobs().size(), (size_t)1);

        // Stopped for longer at the first data packet: the write fails within the bound (the
        // packet and AbortJob), nothing of it counts, and the job is dropped once the job
        // manager answers again.
        StartDoc(h, "Long stop");
        StopAfter(6, 2000);
        o = Write(h, 4000);
        CHECK(!o.ok);
        CHECK_EQ(o.error, (DWORD)ERROR_PRINT_CANCELLED);
        CHECK_EQ(o.written, 0u);
        CHECK(o.ms >= kTimeout && o.ms < 1900);
        printf("  write to a job manager stopped for 2 s: failed after %.0f ms\n", o.ms);
        double ms = EndDoc(h, &ended);
        CHECK(ended);
        CHECK(ms < 1900);
        CatchUp();
        CHECK_EQ(manager->Jobs().size(), (size_t)1);  // only the first job
        // It handled the slow packet; AbortJob and CloseChannel, sent while it was busy, were
        // cancelled at their time-out, as Windows cancels a sent message not yet taken.
        const std::vector<jobmanager::TraceEntry>& trace = manager->Trace();
        CHECK(!trace.empty() && trace.back().message == WM_COPYDATA && trace.back().kind == PACKET_DATA);

        // Stopped for good at BeginJob: the job still ends, each call within the bound.
        StartDoc(h, "Stopped for good");
        StopAfter(2, 20000);  // released below, or after 20 s should the monitor wait for ever
        o = Write(h, 100);
        CHECK(!o.ok);
        CHECK_EQ(o.error, (DWORD)ERROR_PRINT_CANCELLED);
        CHECK(o.ms < 1900);
        ms = EndDoc(h, &ended);
        CHECK(ended && ms < 1900);
        printf("  job manager stopped for good: the write failed after %.0f ms, EndDocPort took %.0f ms\n", o.ms, ms);
        SetEvent(release);
        CatchUp();
        CHECK_EQ(manager->Jobs().size(), (size_t)1);
        CHECK_EQ(stopped, 3);
        CHECK(table.pfnClosePort(h));
    }
    SetEvent(release);
    if (manager) PostMessageA(manager->Window(), WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 10000);
    if (dll) FreeLibrary(dll);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    return winecheck::Finish("manager_timeout_test");
}
