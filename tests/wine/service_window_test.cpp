// runhaven's window in the user's session while the job manager is the service under Wine's
// service manager: started before the service it waits for it (and is no job manager itself);
// once the service runs it shows the service's jobs and destinations, read
// over the service's pipe; a pause from its menu reaches the service (volaxctl destination list
// shows it); it is not taken for the job manager (no window of the job manager's class); a
// second start opens it; the service stopped, its caption says so, and it comes back when the
// service starts again; closing it ends it alone. volaxctl jobs reads the service's jobs over
// the pipe too. A pipe that takes a command and never answers costs volaxctl its bounded wait,
// not a hang.
#include "program_runner.h"
#include "registry_values.h"
#include "remote_list.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/job_pipe.h"
#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "resources/resource_ids.h"

#include <string>

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const int kDocument = 1;                    // job column
static const int kName = 0, kMemberState = 3;      // destination columns
static const char kServiceDown[] = "Velmora Runhaven: the service is not running, waiting for it";

static std::string spoolFolder, bin;

static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

template <typename Check> static bool WaitFor(int seconds, Check check) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (check()) return true;
        Sleep(50);
    }
    return check();
}

// Two delivered jobs of an earlier run, their records alone.
static void WriteOldJobs() {
    CreateDirectoryA(spoolFolder.c_str(), NULL);
    for (unsigned n = 1; n <= 2; ++n) {
        jobmanager::JobRecord r;
        r.file = "job-0000" + std::to_string(n) + ".prn";
        r.names.port = "VOLAX1";
        r.names.document = "Served job " + std::to_string(n);
        r.size = 100 * n;
        r.destination = r.deliveredTo = "S1";
        r.state = jobmanager::JobState::kDelivered;
        r.attempts = 1;
        CHECK(spool::WriteWhole(spoolFolder + "\\job-0000" + std::to_string(n) + ".txt", jobmanager::FormatJobRecord(r)));
    }
    CHECK(spool::WriteWhole(spoolFolder + "\\next-job.txt", "3\r\n"));
}

static HANDLE StartRunhaven(const char* arguments, HWND* view) {
    std::string line = Quoted(bin + "runhaven.exe") + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    *view = NULL;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return NULL;
    CloseHandle(process.hThread);
    WaitFor(10, [view] { return (*view = FindWindowA(MANAGER_VIEW_CLASS, NULL)) != NULL; });
    return process.hProcess;
}

static std::string Title(HWND window) {
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// Whether `volaxctl destination list` says `name` is paused.
static bool ListedPaused(const std::string& name, bool paused) {
    RunRESULT r = RunProgram("volaxctl.exe", "destination list");
    for (const std::string& line : spool::Lines(r.output))
        if (line.compare(0, name.size() + 1, name + " ") == 0)
            return (line.find(" yes ") != std::string::npos) == paused;
    return false;
}

static void CheckClient() {
    // The service installed and not started yet (as at a logon that comes first): the window
    // waits for it, and no job manager starts in its place.
    HWND view = NULL;
    HANDLE process = StartRunhaven("", &view);
    CHECK(process && view);
    if (!process || !view) return;
    // The window is found as soon as it exists; it shows a moment later.
    CHECK(WaitFor(10, [&] { return IsWindowVisible(view) != FALSE; }));
    CHECK(WaitFor(10, [&] { return Title(view) == kServiceDown; }));
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) == NULL);  // no job manager's window: the monitor finds none
    RunRESULT started = RunProgram("volaxctl.exe", "manager start");
    CHECK_EQ(started.exitCode, 0u);
    if (started.exitCode) printf("  manager start said: %s\n", started.output.c_str());
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) == NULL);
    RemoteList jobs(GetDlgItem(view, IDC_RH_JOBS)), members(GetDlgItem(view, IDC_RH_MEMBERS));
    CHECK(jobs.Usable() && members.Usable());
    CHECK(WaitFor(10, [&] { return jobs.Count() == 2; }));
    CHECK_EQ(jobs.Text(0, kDocument), std::string("Served job 2"));
    CHECK(WaitFor(10, [&] { return members.Find(kName, "S1") >= 0; }));
    CHECK(Title(view).find("0 queued, 0 printing, 0 failed") != std::string::npos);

    // Pause and resume from the destinations menu go to the service.
    members.Select(members.Find(kName, "S1"));
    PostMessageA(view, WM_COMMAND, IDC_RH_PAUSE, 0);
    CHECK(WaitFor(10, [] { return ListedPaused("S1", true); }));
    CHECK(WaitFor(10, [&] { return members.Text(members.Find(kName, "S1"), kMemberState).find(", paused") != std::string::npos; }));
    members.Select(members.Find(kName, "S1"));
    PostMessageA(view, WM_COMMAND, IDC_RH_RESUME, 0);
    CHECK(WaitFor(10, [] { return ListedPaused("S1", false); }));

    // A second start opens this window and ends; one with -h ends too, showing nothing.
    ShowWindow(view, SW_HIDE);
    HWND same = NULL;
    HANDLE second = StartRunhaven("", &same);
    CHECK(second && WaitForSingleObject(second, 10000) == WAIT_OBJECT_0);
    if (second) CloseHandle(second);
    CHECK(same == view);
    CHECK(WaitFor(5, [&] { return IsWindowVisible(view) != FALSE; }));
    second = StartRunhaven(" -h", &same);
    CHECK(second && WaitForSingleObject(second, 10000) == WAIT_OBJECT_0);
    if (second) CloseHandle(second);
    CHECK(FindWindowA(MANAGER_WINDOW_CLASS, NULL) == NULL);

    // The service stopped: the caption says so; started again, the window is fed again.
    CHECK_EQ(RunProgram("volaxctl.exe", "manager stop").exitCode, 0u);
    CHECK(WaitFor(10, [&] { return Title(view) == kServiceDown; }));
    if (Title(view) != kServiceDown) printf("  caption: %s\n", Title(view).c_str());
    CHECK_EQ(RunProgram("volaxctl.exe", "manager start").exitCode, 0u);
    CHECK(WaitFor(15, [&] { return Title(view).find("0 queued, 0 printing, 0 failed") != std::string::npos; }));
    CHECK_EQ(jobs.Count(), 2);

    // Closing the window ends the window's program alone.
    PostMessageA(view, WM_CLOSE, 0, 0);
    CHECK(WaitForSingleObject(process, 10000) == WAIT_OBJECT_0);
    CloseHandle(process);
    RunRESULT status = RunProgram("volaxctl.exe", "manager status");
    CHECK(OutputHas(status, "the job manager's service VelmoraRunhaven is running"));
}

struct MUTE {
    HANDLE pipe;
    HANDLE done;
};

// Takes one connection and its message, answers nothing, and holds the connection until done.
static DWORD WINAPI MuteServer(LPVOID context) {
    MUTE* m = (MUTE*)context;
    char message[1024];
    DWORD n = 0;
    if (ConnectNamedPipe(m->pipe, NULL) || GetLastError() == ERROR_PIPE_CONNECTED) ReadFile(m->pipe, message, sizeof message, &n, NULL);
    WaitForSingleObject(m->done, 60000);
    return 0;
}

// With the service stopped, a pipe of its name that never answers: volaxctl's control command
// ends within its bound (10 s), says so, and fails.
static void CheckMutePipe() {
    MUTE m = {CreateNamedPipeA(JOB_PIPE_NAME, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                               4096, 4096, 0, NULL),
              CreateEventA(NULL, TRUE, FALSE, NULL)};
    CHECK(m.pipe != INVALID_HANDLE_VALUE);
    if (m.pipe == INVALID_HANDLE_VALUE) return;
    HANDLE thread = CreateThread(NULL, 0, MuteServer, &m, 0, NULL);
    std::string line = Quoted(bin + "volaxctl.exe") + " destination pause S1";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    DWORD code = 0xFFFFFFFF, began = GetTickCount();
    if (CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
        else TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    DWORD took = GetTickCount() - began;
    printf("  destination pause against a pipe that never answers: exit %lu after %lu ms\n", (unsigned long)code,
           (unsigned long)took);
    CHECK_EQ(code, 1u);
    CHECK(took < 25000);
    SetEvent(m.done);
    if (thread && WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0) CloseHandle(thread);
    CloseHandle(m.pipe);
    CloseHandle(m.done);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    spoolFolder = bin + "service_window_spool";
    spool::DeleteFolder(spoolFolder);
    SetString(kSettings, "SpoolFolder", spoolFolder);
    WriteOldJobs();
    // A destination on VOLAX1's list; no job goes to it.
    std::string destination = std::string(kManager) + "\\" CATEGORY_RAW "\\S1";
    SetString(destination, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(destination, DEST_VALUE_PORT, 9);
    RunRESULT r = RunProgram("volaxctl.exe", "install --nt --job-manager " + Quoted(bin + "runhaven.exe"));
    CHECK_EQ(r.exitCode, 0u);
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1", "", std::string("S1") + std::string(2, '\0'));
    if (r.exitCode == 0) {
        CheckClient();
        r = RunProgram("volaxctl.exe", "jobs");
        CHECK_EQ(r.exitCode, 0u);
        CHECK(OutputHas(r, "the jobs of the job manager's service VelmoraRunhaven, as it tells them over its pipe"));
        CHECK(OutputHas(r, "\"Served job 1\""));
        CHECK(OutputHas(r, "0 queued, 0 printing, 2 delivered"));
        CHECK_EQ(RunProgram("volaxctl.exe", "manager stop").exitCode, 0u);
        CheckMutePipe();
    }
    r = RunProgram("volaxctl.exe", "uninstall --force");
    CHECK_EQ(r.exitCode, 0u);
    if (r.exitCode) printf("  uninstall said: %s\n", r.output.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, destination.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("service_window_test");
}
