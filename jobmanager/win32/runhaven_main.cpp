// runhaven.exe: the reference job manager. It owns the window the port monitor sends its jobs
// to, writes every job to its spool folder and delivers it to one of its port's destinations
// from a thread of its own. Started with "-h" (as the monitor starts it) it
// shows no window. WM_CLOSE to its window ends it. With fault injection set (see settings.h) it
// spoils jobs on purpose and now and then ends itself in the middle of one.
#include "jobmanager/core/job_manager.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/win32/spool_writer.h"

#include <windows.h>

#include <string.h>
#include "core/registry_layout.h"

namespace {

bool HasOption(const char* commandLine, const char* option) {
    size_t n = strlen(option);
    for (const char* p = commandLine; p && *p;) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        if ((size_t)(p - start) == n && _strnicmp(start, option, n) == 0) return true;
    }
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    bool hidden = HasOption(commandLine, "-h") || HasOption(commandLine, "/h");

    // One job manager at a time: a second start (the monitor and a user at once) ends here.
    // The running one owns the mutex. A start while the previous job manager is still ending
    // (its window gone, its mutex not yet released) waits for it, rather than leaving the
    // monitor without a window to find.
    HANDLE single = CreateMutexA(NULL, TRUE, MANAGER_MUTEX_NAME);
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        bool owned = false;
        for (int i = 0; i < 200 && !owned; ++i) {  // up to 20 s
            if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) return 0;
            DWORD wait = WaitForSingleObject(single, 100);
            owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
        if (!owned) return 0;
    }
    if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) return 0;

    runhaven::Settings settings = runhaven::LoadSettings();
    if (!runhaven::MakeFolders(settings.spoolFolder)) {
        if (!hidden) MessageBoxA(NULL, "The spool folder cannot be created.", MANAGER_WINDOW_CLASS, MB_OK | MB_ICONERROR);
        return 2;
    }

    jobmanager::JobManager manager;
    manager.behaviour.keepTrace = false;
    manager.behaviour.keepBytes = false;
    // Deliveries run on their own thread; jobs left queued by an earlier run go first.
    runhaven::DeliveryWorker worker(settings);
    if (!worker.Start()) return 1;
    runhaven::SpoolWriter writer(settings, &worker);
    writer.Attach(manager);
    manager.events.destroyed = [] { PostQuitMessage(0); };

    jobmanager::FaultInjector faults(settings.faults);
    bool abrupt = false;  // an injected restart that ends the process as a crash would
    if (settings.faults.Any()) {
        runhaven::StoreFaultSeed(jobmanager::FaultInjector::NextSeed(settings.faults.seed));
        manager.behaviour.faults = &faults;
        auto logFault = manager.events.faulted;
        manager.events.faulted = [&abrupt, logFault](const jobmanager::FaultEvent& event) {
            logFault(event);
            if (event.fault == jobmanager::Fault::kRestart && event.abrupt) abrupt = true;
        };
    }
    if (!manager.Create(instance, false)) return 1;
    if (!hidden) ShowWindow(manager.Window(), show);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Unfinished jobs stay behind as bare .prn files, which no record marks complete; jobs
    // not yet delivered stay queued in their records.
    if (abrupt) TerminateProcess(GetCurrentProcess(), 3);
    worker.Stop();
    if (single) CloseHandle(single);
    return 0;
}
