// runhaven.exe: the job manager. It owns the window the port monitor sends its jobs to,
// writes every job to its spool folder and delivers it to the printers of its port's pool
// from threads of its own. It shows the queue and the pool in a window of its own; started
// with "-h" (as the monitor starts it) that window hides behind a notification-area icon;
// with "--version" alone it only proves what it is; with "--service" (as the service control
// manager starts it on the NT family) it is the service "VelmoraRunhaven", which takes its jobs
// over the named pipe and has no window (runhaven started in a user's session while the
// service runs is the service's window there, fed over the pipe, and no job manager); "/LANG=XXX" picks the language of its window
// (VOLAX.XXX beside it) over the system's. WM_CLOSE to its window, or the control
// message "stop", ends it. Why it ended, or could not start, goes to runhaven.log beside it
// (and, started by hand, to the screen).
//
// The fault build (runhaven_faults.exe, for the soak test) also obeys the fault values of its
// settings: it spoils jobs on purpose and now and then ends itself in the middle of one. The
// shipped runhaven.exe ignores them.
#include "core/job_protocol.h"
#include "core/manager_control.h"
#include "jobmanager/core/job_manager.h"
#include "core/job_pipe.h"
#include "jobmanager/win32/job_service.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/win32/spool_cleanup.h"
#include "jobmanager/win32/spool_files.h"
#include "jobmanager/win32/spool_writer.h"
#include "jobmanager/core/language_choice.h"
#include "jobmanager/window/queue_client.h"
#include "jobmanager/window/queue_feed.h"
#include "jobmanager/window/queue_window.h"
#include "jobmanager/window/window_texts.h"
#include "resources/resource_ids.h"
#ifdef RUNHAVEN_FAULT_BUILD
#include "tests/manager_double/scripted_job_manager.h"
#endif

#include <windows.h>

#include <string.h>

#include <string>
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

bool OnlyOption(const char* commandLine, const char* option) {
    std::string line = commandLine ? commandLine : "";
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.substr(first) == option;
}

// Says why runhaven cannot go on: in its log (in English, for whoever reads the logs), and on the
// screen, in the window's language, when a person started it. `shown` is string `id`'s format,
// filled with `text` (a %s, or "" for none) and `error` (its %lu).
int End(int code, const std::string& why, bool hidden, const runhaven::WindowTexts* texts = nullptr, UINT id = 0,
        const std::string& text = "", DWORD error = 0) {
    runhaven::ManagerLog("ended (exit code " + std::to_string(code) + "): " + why);
    if (hidden) return code;
    std::string shown = why;
    std::string format = texts && id ? texts->Text(id) : std::string();
    // The formats come from our own language modules: at most one %s, then one %lu.
    if (!format.empty() && format.size() < RES_LONG_TEXT && text.size() < 1024) {
        char line[RES_LONG_TEXT + 1024 + 16];
        if (format.find("%s") != std::string::npos) wsprintfA(line, format.c_str(), text.c_str(), (unsigned long)error);
        else wsprintfA(line, format.c_str(), (unsigned long)error);
        shown = line;
    }
    std::string caption = texts ? texts->Text(IDS_RH_TITLE) : std::string();
    MessageBoxA(NULL, shown.c_str(), caption.empty() ? MANAGER_WINDOW_CLASS : caption.c_str(), MB_OK | MB_ICONERROR);
    return code;
}

// A start by a person while runhaven already runs (hidden, as the monitor started it) opens
// the running one's window, as its icon's "Open" does.
int OpenRunning(bool hidden) {
    HWND view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
    if (view && !hidden) PostMessageA(view, WM_COMMAND, IDC_RH_OPEN, 0);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    // An installer checks that a program is a job manager: nothing else happens.
    if (OnlyOption(commandLine, MANAGER_VERSION_SWITCH)) return (int)MANAGER_VERSION_EXIT_CODE;
    if (OnlyOption(commandLine, JOB_SERVICE_SWITCH)) return runhaven::RunJobService();
    bool hidden = HasOption(commandLine, "-h") || HasOption(commandLine, "/h");
    // On the NT family the job manager may run as the service, which owns the spool folder and
    // is the only job manager the NT face speaks to. So wherever the service is installed this
    // start is its window (and icon, with -h) in the user's session, fed over its pipe, even
    // while the service is stopped or not yet started (the Start-up entry at logon may come
    // first): a job manager here would take the one-instance mutex from the service.
    if (runhaven::JobServiceInstalled()) return runhaven::RunQueueClient(instance, commandLine, hidden, show);

    // One job manager at a time: a second start (the monitor and a user at once) ends here.
    // The running one owns the mutex. A start while the previous job manager is still ending
    // (its window gone, its mutex not yet released) waits for it, rather than leaving the
    // monitor without a window to find. On the NT family the name is in the Global namespace,
    // shared by every session and the service.
    HANDLE single = CreateMutexA(NULL, TRUE, runhaven::ManagerMutexName());
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        bool owned = false;
        for (int i = 0; i < 200 && !owned; ++i) {  // up to 20 s
            if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) return OpenRunning(hidden);
            DWORD wait = WaitForSingleObject(single, 100);
            owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
        if (!owned) return End(0, "another job manager is still ending; this start gave way to it", true);
    }
    if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) return OpenRunning(hidden);

#ifdef RUNHAVEN_FAULT_BUILD
    const bool obeyFaults = true;
    jobmanager::ScriptedJobManager manager;
    manager.behaviour.keepTrace = false;
    manager.behaviour.keepBytes = false;
#else
    const bool obeyFaults = false;
    jobmanager::JobManager manager;
#endif
    // The language of every text a person sees, the window's and the reasons it cannot start.
    runhaven::WindowTexts texts(instance, jobmanager::LanguageOption(commandLine));
    runhaven::Settings settings = runhaven::LoadSettings(obeyFaults);
    runhaven::SetTrace(settings.trace);
    for (const std::string& problem : settings.problems) runhaven::ManagerLog("settings: " + problem);
    if (!runhaven::MakeSpoolFolder(settings.spoolFolder)) {
        DWORD error = GetLastError();
        return End(2, "the spool folder " + settings.spoolFolder + " cannot be created (error " + std::to_string(error) + ")",
                   hidden, &texts, IDS_RH_NO_FOLDER, settings.spoolFolder, error);
    }

    // Deliveries run on their own threads; jobs left queued by an earlier run go first.
    // On the heap: a delivery thread that did not end at the stop still uses it, so then it is
    // left to the end of the process rather than destroyed under the thread.
    runhaven::DeliveryWorker& worker = *new runhaven::DeliveryWorker(settings);
    struct Release {
        runhaven::DeliveryWorker* worker;
        ~Release() {
            if (worker->Stop()) delete worker;
        }
    } release = {&worker};
    if (!worker.Start()) {
        DWORD error = GetLastError();
        return End(1, "the delivery thread cannot start (error " + std::to_string(error) + ")", hidden, &texts,
                   IDS_RH_NO_THREAD, "", error);
    }
    runhaven::SpoolWriter writer(settings, &worker);
    writer.Attach(manager);
    manager.events.destroyed = [] { PostQuitMessage(0); };
    manager.events.control = [&worker, &manager](const ControlCOMMAND& c) -> DWORD {
        DWORD code = CONTROL_DONE;
        switch (c.verb) {
        case ControlVerb::kPause: code = worker.Pause(c.name, true); break;
        case ControlVerb::kResume: code = worker.Pause(c.name, false); break;
        case ControlVerb::kRetry: code = worker.Retry((unsigned)c.number); break;
        case ControlVerb::kCancel: code = worker.Cancel((unsigned)c.number); break;
        case ControlVerb::kStop:
            runhaven::ManagerLog("stop asked for by a control message");
            PostMessageA(manager.Window(), WM_CLOSE, 0, 0);
            break;
        }
        return CONTROL_ANSWER(code);
    };

    bool abrupt = false;  // an injected restart that ends the process as a crash would
#ifdef RUNHAVEN_FAULT_BUILD
    jobmanager::FaultInjector faults(settings.faults);
    if (settings.faults.Any()) {
        runhaven::StoreFaultSeed(jobmanager::FaultInjector::NextSeed(settings.faults.seed));
        manager.behaviour.faults = &faults;
        manager.faulted = [&abrupt, &writer, &settings](const jobmanager::FaultEvent& event) {
            std::string file = writer.NoteFault(event.channel, jobmanager::FaultName(event.fault));
            // Written before the fault takes effect, so that the line is there whatever follows.
            runhaven::WriteTextFile(settings.spoolFolder + "\\faults.log", jobmanager::FormatFaultLine(event, file), true);
            if (event.fault == jobmanager::Fault::kRestart && event.abrupt) abrupt = true;
        };
    }
#endif
    if (!manager.Create(instance, false)) {
        DWORD error = GetLastError();
        return End(1, "the job manager's window cannot be created (error " + std::to_string(error) + ")", hidden, &texts,
                   IDS_RH_NO_WINDOW, "", error);
    }
    // The queue's window: shown, or hidden behind its notification icon when started with -h.
    // The job manager's own window, which the monitor talks to, stays hidden.
    runhaven::WorkerFeed feed(worker);
    runhaven::QueueWindow view(instance, &feed, settings, manager.Window(), hidden,
                               jobmanager::LanguageOption(commandLine));
    if (!view.Create(show)) runhaven::ManagerLog("the queue window cannot be created (error " + std::to_string(GetLastError()) + ")");
    runhaven::Trace("started, spool folder " + settings.spoolFolder);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Unfinished jobs stay behind as bare .prn files, which no record marks complete; jobs
    // not yet delivered stay queued in their records.
    if (abrupt) TerminateProcess(GetCurrentProcess(), 3);
    view.Destroy();
    worker.Stop();
    runhaven::ManagerLog("ended: its window was closed");
    if (single) CloseHandle(single);
    return 0;
}
