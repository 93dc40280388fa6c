// runhaven's window, read from outside as a user's tools would see it: started on a spool
// folder with five jobs its jobs list holds them newest first; a job printed while it is open
// comes in as a new row and goes from printing to delivered; the destinations list shows a
// member down once its server is gone; retry, pause and resume from its menus act on the
// records and the pool's state; its size and column widths come back at the next start;
// started with -h it stays hidden until a start by hand opens it. Saves a picture of the window as build/demo/runhaven.png.
#include "print_job.h"
#include "registry_values.h"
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

#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char kRoot[] = MONITOR_KEY;
static const char kManager[] = MANAGER_KEY;
static const char kSettings[] = MANAGER_SETTINGS_KEY;
static const int kDocument = 1, kState = 3, kDestination = 4;  // job columns
static const int kName = 0, kMemberState = 3;                 // destination columns

static std::string spoolFolder, bin;
static MONITOR table;

// A list view of another process, read and steered through memory of that process, as
// LVM_GETITEMTEXT and LVM_SETITEMSTATE take pointers.
class RemoteList {
public:
    explicit RemoteList(HWND list) : list_(list) {
        DWORD pid = 0;
        GetWindowThreadProcessId(list, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        memory_ = process_ ? (char*)VirtualAllocEx(process_, NULL, 4096, MEM_COMMIT, PAGE_READWRITE) : NULL;
    }
    ~RemoteList() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    bool Usable() const { return list_ && memory_; }
    int Count() const { return (int)SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0); }
    std::string Text(int row, int column) const {
        if (!memory_) return "";
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = memory_ + 512;
        item.cchTextMax = 1024;
        char text[1024] = "";
        SIZE_T n = 0;
        if (!WriteProcessMemory(process_, memory_, &item, sizeof item, &n)) return "";
        SendMessageA(list_, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)memory_);
        if (!ReadProcessMemory(process_, memory_ + 512, text, sizeof text, &n)) return "";
        text[sizeof text - 1] = 0;
        return text;
    }
    // The first row whose `column` reads `text`, or -1.
    int Find(int column, const std::string& text) const {
        for (int row = 0, n = Count(); row < n; ++row)
            if (Text(row, column) == text) return row;
        return -1;
    }
    // Selects `row` alone, as a click on it does.
    void Select(int row) const {
        SetState(-1, 0);
        SetState(row, LVIS_SELECTED | LVIS_FOCUSED);
    }
    int ColumnWidth(int column) const { return (int)SendMessageA(list_, LVM_GETCOLUMNWIDTH, (WPARAM)column, 0); }
    void SetColumnWidth(int column, int width) const {
        SendMessageA(list_, LVM_SETCOLUMNWIDTH, (WPARAM)column, MAKELPARAM(width, 0));
    }

private:
    void SetState(int row, UINT state) const {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = state;
        SIZE_T n = 0;
        if (WriteProcessMemory(process_, memory_, &item, sizeof item, &n))
            SendMessageA(list_, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)memory_);
    }
    HWND list_;
    HANDLE process_ = NULL;
    char* memory_ = NULL;
};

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

static std::string Pattern(size_t n) {
    std::string v(n, '\0');
    unsigned seed = 99;
    for (size_t i = 0; i < n; ++i) v[i] = (char)((seed = seed * 1103515245u + 12345u) >> 16);
    return v;
}

// The five old jobs, newest first, with their documents; a job printed now comes in on top,
// shows printing to its member while it goes out and then delivered.
static void CheckJobsList(const RemoteList& jobs) {
    CHECK(WaitFor(10, [&] { return jobs.Count() == 5; }));  // read on a thread of their own
    for (int row = 0; row < 5; ++row) {
        CHECK(jobs.Text(row, 0) == std::to_string(5 - row));
        CHECK(jobs.Text(row, kDocument) == "Old job " + std::to_string(5 - row));
        CHECK(jobs.Text(row, kState) == "delivered");
    }
    // 8 MiB at 1 MiB/s: several seconds of printing, more than the sockets' buffers hold.
    Job live{"VOLAX1", "Live job", Pattern(8 << 20)};
    CHECK(PrintJob(table, live, "Window test", 1 << 20));
    CHECK(WaitFor(10, [&] { return jobs.Count() == 6; }));
    CHECK(jobs.Text(0, kDocument) == "Live job");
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
    Job doomed{"VOLAX2", "Waits for W2", Pattern(5000)};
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
    unsigned w1 = sinks.Start("W1", "sink 1048576"), w2 = sinks.Start("W2", "sink 1048576");
    CHECK(w1 && w2);
    AddRaw("W1", w1);
    AddRaw("W2", w2);
    SetDestinations("VOLAX1", "W1");
    SetDestinations("VOLAX2", "W2");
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
        RemoteList jobs(GetDlgItem(view, IDC_RH_JOBS)), members(GetDlgItem(view, IDC_RH_MEMBERS));
        CHECK(jobs.Usable() && members.Usable());
        CheckJobsList(jobs);
        CheckDownAndRetry(view, jobs, members, sinks);
        CheckPause(view, members);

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
            CHECK(WaitFor(10, [&] { return again.Count() == 7; }));  // the old five and the two of this run
            CHECK(EndRunhaven(process, view));
        }

        // Hidden, as the monitor starts it: the window exists but is not shown; its caption
        // carries the queue's counts, as the icon's tip does.
        process = StartRunhaven(" -h", &view);
        CHECK(process && view);
        if (process && view) {
            CHECK(!IsWindowVisible(view));
            char title[128] = "";
            GetWindowTextA(view, title, sizeof title);
            CHECK(std::string(title).find("0 queued, 0 printing, 0 failed") != std::string::npos);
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
    for (const char* name : {"W1", "W2"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kManager) + "\\" CATEGORY_RAW "\\" + name).c_str());
    for (const char* port : {"VOLAX1", "VOLAX2"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\" PORTS_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    sinks.StopAll();
    spool::DeleteFolder(spoolFolder);
    return winecheck::Finish("runhaven_window_test");
}
