// runhaven's window, read from outside as a user's tools would see it: started on a spool
// folder with five jobs its jobs list holds them newest first; every destination of every port
// is listed before a job went to it; a job printed while it is open comes in as a new row and
// goes from printing to delivered; the destinations list shows a member down once its server is
// gone; retry, pause and resume from its menus act on the records and the pool's state; Del
// asks before it cancels; a job whose printer has not closed yet is printing in both lists and
// the caption, and counts to its printer after a kill; rows select by a click anywhere, columns
// fit their texts, sizes read as Explorer's; its size and column widths come back at the next
// start; /LANG=DEU makes every text German; started with -h it stays hidden until a start by
// hand opens it, and its icon comes back after a taskbar restart. Saves a picture of the window
// as build/demo/runhaven.png.
#include "print_job.h"
#include "program_runner.h"
#include "registry_values.h"
#include "remote_list.h"
#include "slow_sinks.h"
#include "spool_folder.h"
#include "window_picture.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool_state.h"
#include "monitor/monitor_table.h"
#include "resources/resource_ids.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const int kDocument = 1, kState = 3, kDestination = 4, kSize = 5;  // job columns
static const int kName = 0, kKind = 1, kMemberState = 3, kMemberJob = 4, kDelivered = 5;  // destination columns

static std::string spoolFolder, bin;
static MONITOR table;

static void AddRaw(const std::string& name, unsigned port) {
    std::string key = std::string(kManager) + "\\" CATEGORY_RAW "\\" + name;
    SetString(key, DEST_VALUE_ADDRESS, "127.0.0.1");
    SetDword(key, DEST_VALUE_PORT, port);
}

static void SetDestinations(const std::string& port, const std::string& name) {
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port, "", name + std::string(2, '\0'));
}

// Five delivered jobs of an earlier run, with their records and nothing else.
static void WriteOldJobs() {
    CreateDirectoryA(spoolFolder.c_str(), NULL);
    for (unsigned n = 1; n <= 5; ++n) {
        jobmanager::JobRecord r;
        r.file = "job-0000" + std::to_string(n) + ".prn";
        r.names.port = "VOLAX1";
        r.names.printer = "Window test";
        r.names.document = "Old job " + std::to_string(n);
        r.size = 1000 + n;
        r.destination = r.deliveredTo = "W1";
        r.state = jobmanager::JobState::kDelivered;
        r.attempts = 1;
        std::string text = jobmanager::FormatJobRecord(r);
        HANDLE f = CreateFileA((spoolFolder + "\\job-0000" + std::to_string(n) + ".txt").c_str(), GENERIC_WRITE, 0, NULL,
                               CREATE_ALWAYS, 0, NULL);
        DWORD written = 0;
        WriteFile(f, text.data(), (DWORD)text.size(), &written, NULL);
        CloseHandle(f);
    }
    HANDLE f = CreateFileA((spoolFolder + "\\next-job.txt").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    WriteFile(f, "6\r\n", 3, &written, NULL);
    CloseHandle(f);
}

static HANDLE StartRunhaven(const char* arguments, HWND* view) {
    std::string line = "\"" + bin + "runhaven.exe\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    *view = NULL;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return NULL;
    CloseHandle(process.hThread);
    for (int i = 0; i < 200 && !*view; ++i) {
        *view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        if (!*view) Sleep(50);
    }
    Sleep(300);  // its first rows
    return process.hProcess;
}

static bool EndRunhaven(HANDLE process, HWND close) {
    PostMessageA(close, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Waits until `check` holds, up to `seconds`.
template <typename Check> static bool WaitFor(int seconds, Check check) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (check()) return true;
        Sleep(50);
    }
    return check();
}

static spool::Record RecordOf(const std::string& document) {
    for (spool::Record& r : spool::ReadRecords(spoolFolder))
        if (r["document"] == document) return r;
    return spool::Record();
}

static jobmanager::MemberSTATUS StateOf(const std::string& name) {
    std::string text;
    spool::ReadWhole(spoolFolder + "\\" + jobmanager::kPoolStateFile, &text);
    for (const jobmanager::MemberSTATUS& m : jobmanager::ParsePoolState(text))
        if (m.name == name) return m;
    return jobmanager::MemberSTATUS();
}

// The five old jobs, newest first, with their documents; a job printed now comes in on top,
// shows printing to its member while it goes out and then delivered.
static void CheckJobsList(const RemoteList& jobs) {
    CHECK(WaitFor(10, [&] { return jobs.Count() == 5; }));  // read on a thread of their own
    for (int row = 0; row < 5; ++row) {
        CHECK(jobs.Text(row, 0) == std::to_string(5 - row));
        CHECK(jobs.Text(row, kDocument) == "Old job " + std::to_string(5 - row));
        CHECK(jobs.Text(row, kState) == "delivered");
        CHECK(jobs.Text(row, kSize) == std::to_string(1000 + 5 - row) + " bytes");
    }
    // 8 MiB at 1 MiB/s: several seconds of printing, more than the sockets' buffers hold.
    Job live{"VOLAX1", "Live job", Pattern(8 << 20, 99)};
    CHECK(PrintJob(table, live, "Window test", 1 << 20));
    CHECK(WaitFor(10, [&] { return jobs.Count() == 6; }));
    CHECK(jobs.Text(0, kDocument) == "Live job");
    CHECK(jobs.Text(0, kSize) == "8.00 MB");
    CHECK(jobs.Text(1, kDocument) == "Old job 5");
    // The states the row goes through, each once, in order.
    std::vector<std::string> seen;
    std::string printingTo;
    WaitFor(30, [&] {
        std::string state = jobs.Text(0, kState);
        if (seen.empty() || seen.back() != state) seen.push_back(state);
        if (state == "printing") printingTo = jobs.Text(0, kDestination);
        return state == "delivered";
    });
    if (!seen.empty() && seen.front() == "queued") seen.erase(seen.begin());
    CHECK(seen == (std::vector<std::string>{"printing", "delivered"}));
    CHECK(printingTo == "W1");
    CHECK(RecordOf("Live job")["state"] == "delivered");
}

// W2's server is stopped: a job for it fails, W2 shows down in the destinations list with the
// reason; a new server behind W2 and Retry from the jobs menu deliver the job.
static void CheckDownAndRetry(HWND view, const RemoteList& jobs, const RemoteList& members, SlowSinks& sinks) {
    sinks.Stop("W2");
    Sleep(300);
    Job doomed{"VOLAX2", "Waits for W2", Pattern(5000, 99)};
    CHECK(PrintJob(table, doomed, "Window test", 1 << 20));
    bool down = WaitFor(20, [&] {
        int row = members.Find(kName, "W2");
        return row >= 0 && members.Text(row, kMemberState).compare(0, 4, "down") == 0;
    });
    CHECK(down);
    int w2 = members.Find(kName, "W2");
    CHECK(w2 >= 0 && !members.Text(w2, 6).empty());  // its last error
    CHECK(WaitFor(20, [] { return RecordOf("Waits for W2")["state"] == "failed"; }));
    int row = jobs.Find(kDocument, "Waits for W2");
    CHECK(row >= 0);
    CHECK(WaitFor(5, [&] { return jobs.Text(row, kState) == "failed"; }));

    unsigned port = sinks.Start("W2B", "sink 8388608");
    CHECK(port != 0);
    AddRaw("W2", port);
    jobs.Select(row);
    PostMessageA(view, WM_COMMAND, IDC_RH_RETRY, 0);
    CHECK(WaitFor(20, [] { return RecordOf("Waits for W2")["state"] == "delivered"; }));
    CHECK(WaitFor(5, [&] { return jobs.Text(jobs.Find(kDocument, "Waits for W2"), kState) == "delivered"; }));
    CHECK(WaitFor(5, [&] { return members.Text(members.Find(kName, "W2"), kMemberState) == "idle"; }));
}

// Every destination of every port is listed before any job went to it, as not tried yet, with
// its kind in words.
static void CheckEveryDestination(const RemoteList& members) {
    CHECK(WaitFor(5, [&] { return members.Count() == 4; }));
    for (const char* name : {"W1", "W2", "W3", "Archive"}) {
        int row = members.Find(kName, name);
        CHECK(row >= 0);
        if (row < 0) continue;
        CHECK(members.Text(row, kMemberState) == "not tried yet");
        CHECK(members.Text(row, kKind) == "network printer (RAW)");
        CHECK(members.Text(row, kDelivered) == "");
    }
}

// The window as a Windows user expects it: a click anywhere on a row selects it; each column
// at its default width shows its heading whole, the destinations' kinds and the jobs' states too.
static void CheckColumns(const RemoteList& jobs, const RemoteList& members) {
    for (const RemoteList* list : {&jobs, &members}) {
        CHECK(list->ExtendedStyle() & LVS_EX_FULLROWSELECT);
        CHECK_EQ(list->RowHitIn(0, 3), 0);  // the state column of the first row
        int columns = list->Columns();
        CHECK(columns >= 7);
        for (int c = 0; c < columns; ++c) {
            std::string heading = list->Heading(c);
            int need = list->StringWidth(heading) + 12, has = list->ColumnWidth(c);
            if (need > has) printf("  column \"%s\" is %d wide, its heading needs %d\n", heading.c_str(), has, need);
            CHECK(!heading.empty() && need <= has);
        }
    }
    for (int row = 0; row < members.Count(); ++row)
        for (int c : {kKind, kMemberState}) CHECK(members.StringWidth(members.Text(row, c)) + 12 <= members.ColumnWidth(c));
    for (int row = 0; row < jobs.Count(); ++row)
        for (int c : {kState, kSize}) CHECK(jobs.StringWidth(jobs.Text(row, c)) + 12 <= jobs.ColumnWidth(c));
}

// The message box `owner` shows, or NULL after 10 s.
static HWND MessageBoxOf(HWND owner) {
    HWND found = NULL;
    WaitFor(10, [&] {
        for (HWND w = FindWindowExA(NULL, NULL, "#32770", NULL); w && !found; w = FindWindowExA(NULL, w, "#32770", NULL))
            if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) found = w;
        return found != NULL;
    });
    return found;
}

// Del on a failed job asks first: "No" keeps the job and its data, "Yes" cancels it and its
// data go.
static void CheckDeleteAsks(HWND view, const RemoteList& jobs, SlowSinks& sinks) {
    sinks.Stop("W2B");
    Sleep(300);
    Job doomed{"VOLAX2", "Fails, then Del", Pattern(3000, 99)};
    CHECK(PrintJob(table, doomed, "Window test", 1 << 20));
    CHECK(WaitFor(20, [] { return RecordOf("Fails, then Del")["state"] == "failed"; }));
    int row = -1;
    CHECK(WaitFor(5, [&] {
        row = jobs.Find(kDocument, "Fails, then Del");
        return row >= 0 && jobs.Text(row, kState) == "failed";
    }));
    std::string data = spoolFolder + "\\" + RecordOf("Fails, then Del")["file"];
    CHECK(GetFileAttributesA(data.c_str()) != INVALID_FILE_ATTRIBUTES);
    for (int answer : {IDNO, IDYES}) {
        jobs.Select(row);
        PostMessageA(jobs.Handle(), WM_KEYDOWN, VK_DELETE, 0);
        HWND box = MessageBoxOf(view);
        CHECK(box != NULL);
        if (!box) return;
        char text[512] = "";
        GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
        CHECK(strstr(text, "Cancel 1 job") != NULL);
        PostMessageA(box, WM_COMMAND, (WPARAM)answer, 0);
        CHECK(WaitFor(5, [&] { return !IsWindow(box); }));
        if (answer == IDNO) {
            Sleep(300);
            CHECK(RecordOf("Fails, then Del")["state"] == "failed");
            CHECK(GetFileAttributesA(data.c_str()) != INVALID_FILE_ATTRIBUTES);
        }
    }
    CHECK(WaitFor(5, [] { return RecordOf("Fails, then Del")["state"] == "cancelled"; }));
    CHECK(GetFileAttributesA(data.c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK(WaitFor(5, [&] { return jobs.Text(jobs.Find(kDocument, "Fails, then Del"), kState) == "cancelled"; }));
}

// The last line of `text` that holds `part`, "" when none does.
static std::string LineWith(const std::string& text, const std::string& part) {
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos) found = line;
        start = end + 1;
    }
    return found;
}

static std::string Title(HWND view) {
    char title[256] = "";
    GetWindowTextA(view, title, sizeof title);
    return title;
}

// W3 takes every byte and keeps the connection 30 s before it closes: the record says delivered
// at once (a restart must not send the job again), but W3 still has the job, and the job's row,
// W3's row and the caption's counts all say printing. runhaven killed meanwhile, the next start
// counts the job to W3 as its record says. Returns the new runhaven's process and `*view`.
static HANDLE CheckCloseAwaitedAndKilled(HANDLE process, HWND* view, const RemoteList& jobs, const RemoteList& members) {
    unsigned delivered = StateOf("W3").jobs;
    Job job{"VOLAX3", "Awaits the close", Pattern(5000, 99)};
    CHECK(PrintJob(table, job, "Window test", 1 << 20));
    CHECK(WaitFor(20, [] { return RecordOf("Awaits the close")["state"] == "delivered"; }));
    std::string file = RecordOf("Awaits the close")["file"];
    bool agree = WaitFor(5, [&] {
        int row = jobs.Find(kDocument, "Awaits the close"), w3 = members.Find(kName, "W3");
        return row >= 0 && w3 >= 0 && jobs.Text(row, kState) == "printing" && jobs.Text(row, kDestination) == "W3" &&
               members.Text(w3, kMemberState) == "printing" && members.Text(w3, kMemberJob) == file;
    });
    if (!agree) {
        int row = jobs.Find(kDocument, "Awaits the close"), w3 = members.Find(kName, "W3");
        printf("  job: %s to %s; W3: %s %s\n", jobs.Text(row, kState).c_str(), jobs.Text(row, kDestination).c_str(),
               members.Text(w3, kMemberState).c_str(), members.Text(w3, kMemberJob).c_str());
    }
    CHECK(agree);
    CHECK(Title(*view).find("0 queued, 1 printing, 0 failed") != std::string::npos);
    CHECK(RecordOf("Awaits the close")["member"] == "W3");
    // volaxctl says the same, from the records and the pool's state.
    RunRESULT listed = RunProgram("volaxctl.exe", "jobs");
    std::string line = LineWith(listed.output, file);
    if (line.find(" printing ") == std::string::npos) printf("  volaxctl jobs: %s\n", line.c_str());
    CHECK(line.find(" printing ") != std::string::npos && line.find(" W3 ") != std::string::npos);
    CHECK(listed.output.find("0 queued, 1 printing, ") != std::string::npos);
    RunRESULT pool = RunProgram("volaxctl.exe", "destination list");
    CHECK(LineWith(pool.output, "W3 ").find(" printing ") != std::string::npos);
    CHECK(LineWith(pool.output, "Archive ").find(" not tried yet ") != std::string::npos);

    CHECK(TerminateProcess(process, 9));
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    CHECK_EQ(StateOf("W3").jobs, delivered);  // the count waited for the close
    process = StartRunhaven("", view);
    CHECK(process && *view);
    CHECK(WaitFor(10, [&] { return StateOf("W3").jobs == delivered + 1; }));
    CHECK(StateOf("W3").bytes >= 5000);
    spool::Record r = RecordOf("Awaits the close");
    CHECK(r["state"] == "delivered" && r["member"].empty());
    CHECK(GetFileAttributesA((spoolFolder + "\\" + file).c_str()) == INVALID_FILE_ATTRIBUTES);
    return process;
}

// Pause and Resume from the destinations menu reach the pool's state and the list.
static void CheckPause(HWND view, const RemoteList& members) {
    int w1 = members.Find(kName, "W1");
    CHECK(w1 >= 0);
    members.Select(w1);
    PostMessageA(view, WM_COMMAND, IDC_RH_PAUSE, 0);
    CHECK(WaitFor(5, [] { return StateOf("W1").paused; }));
    CHECK(WaitFor(5, [&] { return members.Text(members.Find(kName, "W1"), kMemberState) == "idle, paused"; }));
    CHECK(!StateOf("W2").paused);
    PostMessageA(view, WM_COMMAND, IDC_RH_RESUME, 0);
    CHECK(WaitFor(5, [] { return !StateOf("W1").paused && StateOf("W1").name == "W1"; }));
}

// Runs a Unix program and waits up to 20 s for `made` to appear.
static bool RunUnix(std::string line, const std::string& made) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return WaitFor(20, [&] { return GetFileAttributesA(made.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

static void SavePicture(HWND view) {
    std::string demo = bin + "..\\..\\demo";
    CreateDirectoryA(demo.c_str(), NULL);
    std::string bmp = demo + "\\runhaven.bmp", png = demo + "\\runhaven.png";
    DeleteFileA(png.c_str());
    int width = 0, height = 0;
    bool saved = SaveWindowPicture(view, bmp, &width, &height);
    CHECK(saved);
    if (!saved) return;
    Sleep(200);
    CHECK(RunUnix("/usr/bin/env convert \"" + RealServers::UnixPath(bmp) + "\" \"" + RealServers::UnixPath(png) + "\"",
                  png));
    printf("  picture of the window (%dx%d): build/demo/runhaven.png\n", width, height);
    DeleteFileA(bmp.c_str());
}

// With /LANG=DEU every text of the window is German: the caption, the headings, the states of
// jobs and destinations, the kinds and the sizes.
static void CheckGerman() {
    HWND view = NULL;
    HANDLE process = StartRunhaven(" /LANG=DEU", &view);
    CHECK(process && view);
    if (!process || !view) return;
    RemoteList jobs(GetDlgItem(view, IDC_RH_JOBS)), members(GetDlgItem(view, IDC_RH_MEMBERS));
    CHECK(WaitFor(10, [&] { return jobs.Count() == 9; }));
    CHECK(Title(view).find("0 wartend, 0 im Druck, 0 Fehler") != std::string::npos);
    const char* jobHeadings[] = {"Auftrag", "Dokument", "Anschluss", "Status", "Ziel", "Gr\xF6\xDF" "e", "Versuche", "Zeit",
                                 "Letzter Fehler"};
    for (int c = 0; c < 9; ++c) CHECK(jobs.Heading(c) == jobHeadings[c]);
    CHECK(members.Heading(1) == "Art");
    int old = jobs.Find(kDocument, "Old job 1"), cancelled = jobs.Find(kDocument, "Fails, then Del");
    CHECK(old >= 0 && jobs.Text(old, kState) == "geliefert" && jobs.Text(old, kSize) == "1001 Bytes");
    CHECK(cancelled >= 0 && jobs.Text(cancelled, kState) == "abgebrochen");
    int live = jobs.Find(kDocument, "Live job");
    CHECK(live >= 0 && jobs.Text(live, kSize) == "8,00 MB");
    int archive = members.Find(kName, "Archive"), w1 = members.Find(kName, "W1");
    CHECK(archive >= 0 && members.Text(archive, kMemberState) == "noch nicht versucht");
    CHECK(archive >= 0 && members.Text(archive, kKind) == "Netzwerkdrucker (RAW)");
    CHECK(w1 >= 0 && members.Text(w1, kMemberState) == "bereit");
    CheckColumns(jobs, members);
    CHECK(EndRunhaven(process, view));
}

// Why runhaven cannot start is said in the window's language too: a spool folder below a file
// cannot be made, and the box says so in German.
static void CheckStartFailureInGerman() {
    std::string blocker = spoolFolder + "-file";
    HANDLE f = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    CHECK(f != INVALID_HANDLE_VALUE);
    CloseHandle(f);
    SetString(kSettings, SETTING_SPOOL_FOLDER, blocker + "\\spool");
    std::string line = "\"" + bin + "runhaven.exe\" /LANG=DEU";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    HWND box = NULL;
    WaitFor(10, [&] {
        for (HWND w = FindWindowExA(NULL, NULL, "#32770", NULL); w && !box; w = FindWindowExA(NULL, w, "#32770", NULL)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == process.dwProcessId) box = w;
        }
        return box != NULL;
    });
    CHECK(box != NULL);
    // The box's text is read once it is there: a box just found may not have its text yet.
    char text[512] = "";
    if (box)
        WaitFor(10, [&] {
            GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
            return strstr(text, "kann nicht starten") != NULL;
        });
    if (!strstr(text, "kann nicht starten")) printf("  the box says: %s\n", text);
    CHECK(strstr(text, "kann nicht starten") != NULL && strstr(text, "spool") != NULL);
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD code = 0;
    CHECK(WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &code);
    CHECK_EQ(code, 2u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileA(blocker.c_str());
    SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
}

// A taskbar that starts again knows no icon: runhaven, told so by "TaskbarCreated", adds its
// icon again. The test plays the restart: it takes the icon away from the notification area and
// sends the message.
static void CheckIconComesBack(HWND view) {
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = view;
    icon.uID = 1;
    auto known = [&icon] { return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE; };
    CHECK(WaitFor(5, known));  // runhaven's icon is there
    CHECK(Shell_NotifyIconA(NIM_DELETE, &icon));
    CHECK(!known());
    SendMessageA(view, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    CHECK(WaitFor(5, known));
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    spoolFolder = spool::PrivateFolder("volax-window-");
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    WriteOldJobs();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SlowSinks sinks("window-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart));
    unsigned w1 = sinks.Start("W1", "sink 1048576"), w2 = sinks.Start("W2", "sink 1048576"),
             w3 = sinks.Start("W3", "noclose 1048576 30");
    CHECK(w1 && w2 && w3);
    AddRaw("W1", w1);
    AddRaw("W2", w2);
    AddRaw("W3", w3);
    AddRaw("Archive", 9);  // listed by a port no job goes to
    SetDestinations("VOLAX1", "W1");
    SetDestinations("VOLAX2", "W2");
    SetDestinations("VOLAX3", "W3");
    SetDestinations("VOLAX4", "Archive");
    SetString(kRoot, MONITOR_VALUE_EXE_PATH, bin + "runhaven.exe");
    SetString(kSettings, SETTING_SPOOL_FOLDER, spoolFolder);
    SetDword(kSettings, SETTING_RETRY_PAUSE, 500);
    SetDword(kSettings, SETTING_RETRY_PAUSE_MAX, 500);
    SetDword(kSettings, SETTING_RETRY_LIMIT, 1);
    SetDword(kSettings, SETTING_CONNECT_TIMEOUT, 1500);

    HMODULE dll = LoadLibraryA((bin + "volaxmon.dll").c_str());
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    CHECK(init && init((LPSTR)kRoot, &table));

    HWND view = NULL;
    HANDLE process = w1 && w2 && init ? StartRunhaven("", &view) : NULL;
    CHECK(process && view);
    if (process && view) {
        CHECK(IsWindowVisible(view));
        HWND manager = FindWindowA(MANAGER_WINDOW_CLASS, NULL);
        CHECK(manager && !IsWindowVisible(manager));
        {
            RemoteList jobs(GetDlgItem(view, IDC_RH_JOBS)), members(GetDlgItem(view, IDC_RH_MEMBERS));
            CHECK(jobs.Usable() && members.Usable());
            CheckEveryDestination(members);
            CheckJobsList(jobs);
            CheckColumns(jobs, members);
            CheckDownAndRetry(view, jobs, members, sinks);
            CheckDeleteAsks(view, jobs, sinks);
            CheckPause(view, members);
            process = CheckCloseAwaitedAndKilled(process, &view, jobs, members);
        }
        CHECK(process && view);
        RemoteList jobs(GetDlgItem(view, IDC_RH_JOBS));
        CHECK(WaitFor(10, [&] { return jobs.Count() == 9; }));  // the old five and the four of this run
        int closed = jobs.Find(kDocument, "Awaits the close");
        CHECK(closed >= 0 && jobs.Text(closed, kState) == "delivered");

        // A size and a column width of the user's, kept through a restart.
        SetWindowPos(view, NULL, 20, 30, 860, 480, SWP_NOZORDER);
        jobs.SetColumnWidth(kDocument, 250);
        Sleep(300);
        SavePicture(view);
        CHECK(EndRunhaven(process, view));  // closing the window ends runhaven
        CHECK(!FindWindowA(MANAGER_WINDOW_CLASS, NULL));
        process = StartRunhaven("", &view);
        CHECK(process && view);
        if (process && view) {
            RECT r = {};
            GetWindowRect(view, &r);
            CHECK_EQ(r.right - r.left, 860);
            CHECK_EQ(r.bottom - r.top, 480);
            RemoteList again(GetDlgItem(view, IDC_RH_JOBS));
            CHECK_EQ(again.ColumnWidth(kDocument), 250);
            CHECK(WaitFor(10, [&] { return again.Count() == 9; }));
            CHECK(EndRunhaven(process, view));
        }

        CheckGerman();
        CheckStartFailureInGerman();

        // Hidden, as the monitor starts it: the window exists but is not shown; its caption
        // carries the queue's counts, as the icon's tip does.
        process = StartRunhaven(" -h", &view);
        CHECK(process && view);
        if (process && view) {
            CHECK(!IsWindowVisible(view));
            char title[128] = "";
            GetWindowTextA(view, title, sizeof title);
            CHECK(std::string(title).find("0 queued, 0 printing, 0 failed") != std::string::npos);
            CheckIconComesBack(view);
            // A start by hand while it runs opens its window and ends.
            HWND same = NULL;
            HANDLE second = StartRunhaven("", &same);
            CHECK(second && WaitForSingleObject(second, 10000) == WAIT_OBJECT_0);
            if (second) CloseHandle(second);
            CHECK(same == view);
            CHECK(WaitFor(5, [&] { return IsWindowVisible(view) != FALSE; }));
            CHECK(EndRunhaven(process, FindWindowA(MANAGER_WINDOW_CLASS, NULL)));
        }
    }
    if (dll) FreeLibrary(dll);
    for (const char* name : {"W1", "W2", "W3", "Archive"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kManager) + "\\" CATEGORY_RAW "\\" + name).c_str());
    for (const char* port : {"VOLAX1", "VOLAX2", "VOLAX3", "VOLAX4"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    sinks.StopAll();
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("runhaven_window_test");
}
