#include "jobmanager/window/queue_window.h"

#include "jobmanager/window/about_box.h"

#include "core/manager_control.h"
#include "core/registry_layout.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/win32/spool_files.h"
#include "resources/resource_ids.h"

#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <time.h>

#include <algorithm>

namespace runhaven {

namespace {

const UINT kChanged = WM_APP + 1;   // the worker has changes to take
const UINT kIconEvent = WM_APP + 2;  // the mouse on the notification icon
const UINT kLoaded = WM_APP + 3;    // the records of the folder have been read
const UINT kIconId = 1;
const UINT_PTR kRefreshTimer = 1;
const DWORD kRefreshPause = 100;  // ms between two refreshes of the lists
const UINT_PTR kListsTimer = 2;
const DWORD kListsPause = 2000;  // ms between two readings of the ports' lists
const UINT_PTR kAgeTimer = 3;
const DWORD kAgePause = 3600000;  // ms between two looks for rows past the age the folder keeps

// The reading of the folder's records, on a thread of its own, so that the window thread (which
// also answers the monitor) never waits for thousands of files; newest first and a batch at a
// time, so that the first screen of rows is there at once.
struct LoadWORK {
    // The thread gets its own copy of what it needs and does not touch the QueueWindow, which may
    // be gone before the reading ends.
    HWND window;
    std::string folder;
};
// Travels to the window as the LPARAM of kLoaded; once posted it belongs to Loaded, which deletes
// it.
struct LoadedBATCH {
    std::vector<RecordFILE> records;
};
const size_t kLoadBatch = 200;

DWORD WINAPI LoadThread(void* parameter) {
    LoadWORK* work = (LoadWORK*)parameter;
    HWND window = work->window;
    LoadRecordsNewestFirst(work->folder, kLoadBatch, [window](std::vector<RecordFILE>& records) {
        // The reader's last call can bring an empty batch, which needs no message.
        if (records.empty()) return true;
        LoadedBATCH* batch = new LoadedBATCH;
        // Swapping hands the records over without copying them and leaves the reader an empty
        // vector.
        batch->records.swap(records);
        if (PostMessageA(window, kLoaded, 0, (LPARAM)batch)) return true;
        delete batch;  // the window is gone
        return false;
    });
    delete work;
    return 0;
}

// In pixels, in the order of the column enums; used where no usable width was saved.
const int kJobWidths[kJobColumns] = {60, 180, 70, 70, 110, 70, 60, 130, 220};
const int kMemberWidths[kMemberColumns] = {110, 80, 150, 100, 110, 130, 260};

std::string LocalTime(unsigned long long seconds) {
    // The reverse of UnixTime: seconds become 100-ns ticks, moved from 1970 back to 1601. The next
    // line splits them into the low and high 32 bits of a FILETIME.
    unsigned long long ticks = seconds * 10000000ull + 116444736000000000ull;
    FILETIME utc = {(DWORD)ticks, (DWORD)(ticks >> 32)}, local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return "";
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return text;
}

unsigned long long Now() { return (unsigned long long)time(NULL); }

std::string WhereOf(const jobmanager::DestinationDATA& d) {
    switch (d.kind) {
    case jobmanager::DestinationKind::kRaw: return d.address + ":" + std::to_string(d.port);
    case jobmanager::DestinationKind::kLpr: return d.address + ":" + std::to_string(d.port) + " " + d.queue;
    case jobmanager::DestinationKind::kDevice: return d.device;
    case jobmanager::DestinationKind::kIpp: return d.uri;
    default: return d.problem.empty() ? d.name : d.problem;
    }
}

// Room around a text in a list view's cell or heading, beside the text's own width.
const int kCellMargin = 16;

// The width a column needs to show each of `texts` whole.
int FitWidth(HWND list, const std::vector<std::string>& texts) {
    int most = 0;
    for (const std::string& t : texts) {
        int w = (int)SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, (LPARAM)t.c_str());
        if (w > most) most = w;
    }
    return most + kCellMargin;
}

// `fits[i]`: texts column i shows whole at its default width, beside its heading. The default
// widths go to `defaults`.
void AddColumns(HWND list, const std::vector<std::string>& titles, const int* widths, int count,
                const std::vector<int>& saved, const std::vector<std::vector<std::string>>& fits,
                std::vector<int>* defaults) {
    defaults->clear();
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column;
        ZeroMemory(&column, sizeof column);
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        std::vector<std::string> shown = (size_t)i < fits.size() ? fits[i] : std::vector<std::string>();
        if ((size_t)i < titles.size()) shown.push_back(titles[i]);
        int fit = FitWidth(list, shown);
        defaults->push_back(fit > widths[i] ? fit : widths[i]);
        int width = (size_t)i < saved.size() && saved[i] > 0 && saved[i] < 4000 ? saved[i] : defaults->back();
        column.cx = width;
        std::string title = (size_t)i < titles.size() ? titles[i] : std::string();
        column.pszText = const_cast<char*>(title.c_str());
        column.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&column);
    }
}

// Whether the list view keeps its rows itself (LVS_OWNERDATA, COMCTL32 4.70 and later): there
// LVM_SETITEMCOUNT sets the rows. COMCTL32 4.00 of the first Windows 95 takes the count only as
// a hint and holds no rows.
bool ProbeVirtual(HWND list) {
    // Needs an empty list: asks for one row, sees whether the control reports it, then sets the
    // count back to 0.
    SendMessageA(list, LVM_SETITEMCOUNT, 1, 0);
    bool virtualRows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1;
    SendMessageA(list, LVM_SETITEMCOUNT, 0, 0);
    return virtualRows;
}

// The widths the user gave the columns; 0 for a column at its default width, which follows the
// language of the next start.
std::vector<int> ColumnWidths(HWND list, int count, const std::vector<int>& defaults) {
    std::vector<int> widths;
    for (int i = 0; i < count; ++i) {
        int width = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, (WPARAM)i, 0);
        widths.push_back((size_t)i < defaults.size() && width == defaults[i] ? 0 : width);
    }
    return widths;
}

}  // namespace

QueueWindow::QueueWindow(HINSTANCE instance, QueueFeed* feed, const Settings& settings, HWND manager, bool iconic,
                         const std::string& language)
    : instance_(instance),
      feed_(feed),
      folder_(settings.spoolFolder),
      monitorRoot_(settings.monitorRoot),
      keepRecords_(settings.keepRecords),
      keepDays_(settings.keepDays),
      manager_(manager),
      iconic_(iconic),
      texts_(instance, language),
      words_(texts_.Words()) {}

QueueWindow::~QueueWindow() { Destroy(); }

bool QueueWindow::Create(int show) {
    InitCommonControls();
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = MANAGER_VIEW_CLASS;
    RegisterClassA(&wc);  // fails harmlessly when it is registered already

    // Sent by a taskbar that starts (again, after Explorer ended): the icon must be added anew.
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    layout_ = LoadViewLayout();
    RECT r = layout_.placed ? layout_.place : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 900, CW_USEDEFAULT + 520};
    int width = layout_.placed ? r.right - r.left : 900, height = layout_.placed ? r.bottom - r.top : 520;
    window_ = CreateWindowExA(0, MANAGER_VIEW_CLASS, texts_.Text(IDS_RH_TITLE).c_str(), WS_OVERLAPPEDWINDOW,
                              layout_.placed ? r.left : CW_USEDEFAULT, layout_.placed ? r.top : CW_USEDEFAULT, width, height,
                              NULL, NULL, instance_, this);
    if (!window_) return false;
    MakeLists();
    feed_->Watch(window_, kChanged);
    if (feed_->ReadsFolder()) {
        loading_ = true;
        LoadJobs();
    }
    RefreshMembers();
    // Ports and their lists change without a job: read again now and then.
    SetTimer(window_, kListsTimer, kListsPause, NULL);
    SetTimer(window_, kAgeTimer, kAgePause, NULL);
    if (iconic_) AddIcon();
    ShowCounts();
    if (!iconic_) {
        ShowWindow(window_, show);
        UpdateWindow(window_);
    }
    return true;
}

// The notification-area icon's record, as Windows 95 knows it, naming this window's icon.
NOTIFYICONDATAA QueueWindow::IconData() const {
    NOTIFYICONDATAA icon;
    ZeroMemory(&icon, sizeof icon);
    // The size tells the shell which form of the structure it gets; in this one the tip has room
    // for 64 characters, its end included.
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = window_;
    icon.uID = kIconId;
    return icon;
}

void QueueWindow::Destroy() {
    if (!window_) return;
    feed_->Watch(NULL, 0);
    SaveLayout();
    if (icon_) {
        NOTIFYICONDATAA icon = IconData();
        Shell_NotifyIconA(NIM_DELETE, &icon);
        icon_ = false;
    }
    HWND w = window_;
    window_ = NULL;
    DestroyWindow(w);
}

void QueueWindow::MakeLists() {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    jobs_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 10, 10, window_, (HMENU)IDC_RH_JOBS, instance_,
                            NULL);
    members_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 10, 10, window_, (HMENU)IDC_RH_MEMBERS,
                               instance_, NULL);
    virtual_ = ProbeVirtual(jobs_);
    // A click anywhere on a row selects it (COMCTL32 4.70 and later; 4.00 ignores the message).
    for (HWND list : {jobs_, members_})
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // Default widths that show the headings and the texts of fixed words whole.
    std::vector<std::vector<std::string>> jobFits(kJobColumns), memberFits(kMemberColumns);
    jobFits[kJobState] = words_.jobStates;
    jobFits[kJobSize] = {"1023 " + words_.sizeUnits[0], "1023 " + words_.sizeUnits[1]};
    jobFits[kJobTime] = {"2000-12-31 23:59:59"};
    memberFits[kMemberKind] = words_.kinds;
    for (const std::string& state : words_.memberStates) {
        memberFits[kMemberState].push_back(state);
        memberFits[kMemberState].push_back(state + words_.paused);
    }
    memberFits[kMemberJob] = {"job-00000.prn"};
    memberFits[kMemberDelivered] = {"99999 / 1023 " + words_.sizeUnits[1]};
    AddColumns(jobs_, texts_.List(IDS_RH_JOB_COLUMNS), kJobWidths, kJobColumns, layout_.jobColumns, jobFits,
               &jobDefaults_);
    AddColumns(members_, texts_.List(IDS_RH_MEMBER_COLUMNS), kMemberWidths, kMemberColumns, layout_.memberColumns,
               memberFits, &memberDefaults_);
    Arrange();
}

// The jobs take two thirds of the height, the destinations the rest.
void QueueWindow::Arrange() {
    RECT c;
    GetClientRect(window_, &c);
    // For a client height of 600, `split` is 400: the jobs reach from 4 to 400 and the members
    // from 404 to 596, with 4 pixels left at the bottom.
    int gap = 4, h = c.bottom - c.top, split = h * 2 / 3;
    // WM_SIZE can arrive before the lists are made, hence the null checks here and below.
    if (jobs_) MoveWindow(jobs_, gap, gap, c.right - 2 * gap, split - gap, TRUE);
    if (members_) MoveWindow(members_, gap, split + gap, c.right - 2 * gap, h - split - 2 * gap, TRUE);
}

void QueueWindow::LoadJobs() {
    // LoadThread takes ownership and deletes it, on a thread or called directly.
    LoadWORK* work = new LoadWORK{window_, folder_};
    HANDLE thread = CreateThread(NULL, 0, LoadThread, work, 0, NULL);
    if (thread) {
        SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
        // Closing the handle does not end the thread; nothing here waits for it.
        CloseHandle(thread);
        return;
    }
    // The batches are posted in this case too, so they are taken in later, when the message loop
    // runs.
    LoadThread(work);  // no thread to be had: read them here
}

// The folder's records join the rows; a job that changed meanwhile keeps its newer row.
void QueueWindow::Loaded(LPARAM parameter) {
    // Older than every job that came in since the start: their rows go below, and the rows
    // selected stay where they are.
    LoadedBATCH* batch = (LoadedBATCH*)parameter;
    for (const RecordFILE& f : batch->records)
        if (rows_.Find(f.number) < 0) rows_.Put(f.record, f.number, f.written);
    delete batch;
    loading_ = false;
    TrimRows(false);
    SetRows(jobs_, rows_.Size());
    InvalidateRect(jobs_, NULL, FALSE);
    ShowCounts();
}

// The number of rows. Without virtual rows every row is an item whose texts still come from
// LVN_GETDISPINFO (LPSTR_TEXTCALLBACK): rows are only added or taken away at the end.
void QueueWindow::SetRows(HWND list, size_t count) {
    if (virtual_) {
        SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)count, 0);
        return;
    }
    // Adds or removes just the difference: going from 3 rows to 5 inserts items 3 and 4. The items
    // hold no text, so the kept ones need no update.
    size_t now = (size_t)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT;
    item.pszText = LPSTR_TEXTCALLBACKA;
    for (; now < count; ++now) {
        item.iItem = (int)now;
        // When an item cannot be added the loop ends, and the list shows fewer rows than asked
        // for.
        if (SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item) < 0) break;
    }
    for (; now > count; --now) SendMessageA(list, LVM_DELETEITEM, (WPARAM)(now - 1), 0);
}

void QueueWindow::Changed() {
    // A refresh is already due, and it will take this change along with the others.
    if (refreshWaits_) return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x54 is
    // 100 ms.
    if ((DWORD)(GetTickCount() - lastRefresh_) >= kRefreshPause) {
        TakeChanges();
        return;
    }
    refreshWaits_ = SetTimer(window_, kRefreshTimer, kRefreshPause, NULL) != 0;
    // Without a timer nothing would fetch the changes later, so they are taken at once.
    if (!refreshWaits_) TakeChanges();
}

void QueueWindow::TakeChanges() {
    lastRefresh_ = GetTickCount();
    FeedCHANGES changes = feed_->TakeChanges();
    if (!changes.records.empty() || changes.whole) {
        std::vector<unsigned> selected;
        for (int row : Selected(jobs_))
            if (const JobROW* r = rows_.At((size_t)row)) selected.push_back(r->number);
        bool added = false;
        if (changes.whole) {
            // Every job there is: rows of jobs gone meanwhile go too.
            rows_ = JobRows();
            added = true;
        }
        for (const jobmanager::StateRECORD& r : changes.records)
            added |= rows_.Put(r.record, JobNumber(r.record.file), r.changed);
        // A new or finished job may take the place of the oldest finished one the folder keeps.
        if (TrimRows(false)) added = true;
        if (added) {
            SetRows(jobs_, rows_.Size());
            Reselect(selected);
        }
        InvalidateRect(jobs_, NULL, FALSE);
    }
    RefreshMembers();
    ShowCounts();
}

// Every destination of the ports' lists (as volaxctl destination list shows them), with the
// pool's state of each.
void QueueWindow::RefreshMembers() {
    std::vector<jobmanager::DestinationSTATE> states =
        jobmanager::DestinationStates(jobmanager::ReadPortLists(monitorRoot_), feed_->Members());
    std::vector<std::string> selected;
    for (int row : Selected(members_))
        if ((size_t)row < memberRows_.size()) selected.push_back(memberRows_[(size_t)row].state.status.name);
    bool same = states.size() == memberRows_.size();
    memberRows_.clear();
    for (const jobmanager::DestinationSTATE& s : states) {
        jobmanager::DestinationDATA d = jobmanager::ResolveDestination(s.status.name);
        memberRows_.push_back({s, KindText(d.kind, words_), WhereOf(d)});
    }
    SetRows(members_, memberRows_.size());
    if (!same) {
        // Rows came or went: the selection stays with its destinations.
        LVITEMA item;
        ZeroMemory(&item, sizeof item);
        item.stateMask = LVIS_SELECTED;
        SendMessageA(members_, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
        item.state = LVIS_SELECTED;
        for (size_t i = 0; i < memberRows_.size(); ++i)
            for (const std::string& name : selected)
                if (memberRows_[i].state.status.name == name) SendMessageA(members_, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&item);
    }
    InvalidateRect(members_, NULL, FALSE);
}

// By count once the finished rows pass what the folder keeps by as many as the janitor lets
// pass before it looks (it looks after every 50 deliveries), so a walk of the rows comes once
// in 50 jobs, not with each; by age only as often as the janitor looks by itself.
bool QueueWindow::TrimRows(bool byAge) {
    const unsigned kSlack = 50;
    unsigned finished = rows_.Count(jobmanager::JobState::kDelivered) + rows_.Count(jobmanager::JobState::kCancelled);
    if (!byAge && finished <= keepRecords_ + kSlack) return false;
    return rows_.Trim(keepRecords_, keepDays_, Now()) != 0;
}

// The counts in the caption and the icon's tip, as the rows keep them.
void QueueWindow::ShowCounts() {
    unsigned queued = rows_.Count(jobmanager::JobState::kQueued), printing = rows_.Count(jobmanager::JobState::kPrinting),
             failed = rows_.Count(jobmanager::JobState::kFailed);
    char tip[RES_LONG_TEXT];
    std::string format = texts_.Text(IDS_RH_TIP);
    if (format.empty()) format = "%u %u %u";
    // The format comes from our own language module and takes exactly three numbers.
    wsprintfA(tip, format.c_str(), queued, printing, failed);
    // The counts of a job manager that cannot be reached would be old news; before the
    // folder's records are read they would say "0 failed" beside the failed jobs about to show.
    if (!feed_->Reached()) lstrcpynA(tip, texts_.Text(IDS_RH_SERVICE_DOWN).c_str(), sizeof tip);
    else if (loading_) lstrcpynA(tip, texts_.Text(IDS_RH_TITLE).c_str(), sizeof tip);
    SetWindowTextA(window_, tip);
    if (icon_) {
        NOTIFYICONDATAA icon = IconData();
        icon.uFlags = NIF_TIP;
        lstrcpynA(icon.szTip, tip, 64);
        Shell_NotifyIconA(NIM_MODIFY, &icon);
    }
}

void QueueWindow::AddIcon() {
    NOTIFYICONDATAA icon = IconData();
    icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = kIconEvent;
    icon.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    lstrcpynA(icon.szTip, texts_.Text(IDS_RH_TITLE).c_str(), 64);
    // When the shell refuses the icon this stays false, and ShowCounts and Destroy leave the icon
    // alone.
    icon_ = Shell_NotifyIconA(NIM_ADD, &icon) != FALSE;
}

// A list view in virtual mode asks for the text of each cell it draws.
void QueueWindow::Text(NMHDR* header) {
    NMLVDISPINFOA* info = (NMLVDISPINFOA*)header;
    LVITEMA& item = info->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    shown_.clear();
    if (header->hwndFrom == jobs_) {
        if (const JobROW* row = rows_.At((size_t)item.iItem))
            shown_ = JobColumnText(*row, (JobColumn)item.iSubItem, LocalTime, words_);
    } else if ((size_t)item.iItem < memberRows_.size()) {
        const MemberROW& m = memberRows_[(size_t)item.iItem];
        shown_ = MemberColumnText(m.state, (MemberColumn)item.iSubItem, m.kind, m.where, words_);
    }
    lstrcpynA(item.pszText, shown_.c_str(), item.cchTextMax);
}

std::vector<int> QueueWindow::Selected(HWND list) const {
    std::vector<int> rows;
    // Starting from -1 searches from the first row; each hit is where the next search begins, so
    // the rows come in rising order until -1 ends the loop.
    for (int i = -1; (i = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)i, MAKELPARAM(LVNI_SELECTED, 0))) != -1;)
        rows.push_back(i);
    return rows;
}

void QueueWindow::Reselect(const std::vector<unsigned>& numbers) {
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    // Index -1 means all rows: the old selection is cleared first, since it now marks the wrong
    // jobs.
    SendMessageA(jobs_, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
    for (unsigned n : numbers) {
        long row = rows_.Find(n);
        if (row < 0) continue;
        item.state = LVIS_SELECTED;
        SendMessageA(jobs_, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
    }
}

void QueueWindow::ShowMenu(HWND list, LPARAM at) {
    // The casts to short keep the sign: on a screen left of the main one 0xFFF0 means -16, not
    // 65520.
    POINT p = {(short)LOWORD(at), (short)HIWORD(at)};
    if (at == (LPARAM)-1) {  // from the keyboard: beside the focused row
        int row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, MAKELPARAM(LVNI_FOCUSED, 0));
        // LVM_GETITEMRECT reads from `left` which rectangle is wanted, before it fills in the
        // whole structure.
        RECT r = {LVIR_BOUNDS, 0, 0, 0};
        // Without a focused row the menu opens at the top of the list, 16 pixels in.
        if (row < 0 || !SendMessageA(list, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&r)) r.left = r.top = r.bottom = 0;
        p.x = r.left + 16;
        p.y = r.bottom;
        ClientToScreen(list, &p);
    }
    HMENU menu = texts_.Menu(list == jobs_ ? IDM_RH_JOB_MENU : IDM_RH_MEMBER_MENU);
    if (!menu) return;
    // The chosen command arrives at `window_` as WM_COMMAND and goes on to Act.
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, window_, NULL);
    DestroyMenu(menu);
}

void QueueWindow::ShowIconMenu() {
    HMENU menu = texts_.Menu(IDM_RH_TRAY_MENU);
    if (!menu) return;
    bool allPaused = !memberRows_.empty();
    for (const MemberROW& m : memberRows_) allPaused = allPaused && m.state.status.paused;
    HMENU popup = GetSubMenu(menu, 0);
    CheckMenuItem(popup, IDC_RH_PAUSE_ALL, MF_BYCOMMAND | (allPaused ? MF_CHECKED : MF_UNCHECKED));
    POINT p;
    GetCursorPos(&p);
    // Without the window in front the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, window_, NULL);
    PostMessageA(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void QueueWindow::Act(UINT command) {
    DWORD answer = CONTROL_DONE;
    auto keep = [&answer](DWORD code) {
        if (answer == CONTROL_DONE) answer = code;
    };
    switch (command) {
    case IDC_RH_RETRY:
    case IDC_RH_CANCEL: {
        // The numbers first: the rows may move while the question is open.
        std::vector<unsigned> numbers;
        for (int row : Selected(jobs_))
            if (const JobROW* r = rows_.At((size_t)row)) numbers.push_back(r->number);
        if (numbers.empty() || (command == IDC_RH_CANCEL && !AskCancel(numbers.size()))) return;
        for (unsigned n : numbers) keep(command == IDC_RH_RETRY ? feed_->Retry(n) : feed_->Cancel(n));
        break;
    }
    case IDC_RH_PAUSE:
    case IDC_RH_RESUME: {
        std::vector<std::string> names;
        for (int row : Selected(members_))
            if ((size_t)row < memberRows_.size()) names.push_back(memberRows_[(size_t)row].state.status.name);
        for (const std::string& name : names) keep(feed_->Pause(name, command == IDC_RH_PAUSE));
        break;
    }
    case IDC_RH_PAUSE_ALL: {
        bool allPaused = !memberRows_.empty();
        for (const MemberROW& m : memberRows_) allPaused = allPaused && m.state.status.paused;
        std::vector<std::string> names;
        for (const MemberROW& m : memberRows_) names.push_back(m.state.status.name);
        for (const std::string& name : names) keep(feed_->Pause(name, !allPaused));
        break;
    }
    case IDC_RH_OPEN: Open(); return;
    case IDC_RH_EXIT: End(); return;
    case IDC_RH_ABOUT: ShowAboutBox(window_, texts_); return;
    default: return;
    }
    TakeChanges();
    Answer(answer);
}

bool QueueWindow::AskCancel(size_t count) {
    char question[RES_LONG_TEXT + 16];
    std::string format = texts_.Text(IDS_RH_CANCEL_ASK);
    // The format comes from our own language module and takes exactly one number.
    if (format.empty() || format.size() > RES_LONG_TEXT - 16) format = "Cancel %u job(s)?";
    wsprintfA(question, format.c_str(), (unsigned)count);
    return MessageBoxA(window_, question, texts_.Text(IDS_RH_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
           IDYES;
}

void QueueWindow::Answer(DWORD code) {
    UINT id = code == CONTROL_NO_JOB ? IDS_RH_NO_JOB
            : code == CONTROL_NOT_NOW ? IDS_RH_NOT_NOW
            : code == CONTROL_NO_DESTINATION ? IDS_RH_NO_DESTINATION
            : code == CONTROL_REFUSED ? IDS_RH_ADMINS_ONLY
            : code == kFeedUnreachable ? IDS_RH_SERVICE_DOWN : 0;
    if (id) MessageBoxA(window_, texts_.Text(id).c_str(), texts_.Text(IDS_RH_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
}

void QueueWindow::Key(HWND list, WORD key) {
    // GetKeyState sets the high bit while the key is down, which makes the value negative.
    bool control = GetKeyState(VK_CONTROL) < 0;
    if (list == jobs_) {
        if (key == VK_DELETE) Act(IDC_RH_CANCEL);
        else if (control && key == 'R') Act(IDC_RH_RETRY);
    } else if (control && key == 'P') {
        Act(IDC_RH_PAUSE);
    } else if (control && key == 'U') {
        Act(IDC_RH_RESUME);
    }
}

void QueueWindow::End() {
    if (manager_) PostMessageA(manager_, WM_CLOSE, 0, 0);
    else PostQuitMessage(0);
}

void QueueWindow::Open() {
    // A minimized window needs SW_RESTORE; SW_SHOW brings back one that was hidden behind its
    // icon.
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
}

void QueueWindow::KeepPlace() {
    // Remembers normal placement only. A minimized or maximized rectangle, or that of a hidden
    // window, would otherwise replace the place to come back to.
    if (!window_ || IsIconic(window_) || IsZoomed(window_) || !IsWindowVisible(window_)) return;
    GetWindowRect(window_, &layout_.place);
    layout_.placed = true;
}

void QueueWindow::SaveLayout() {
    KeepPlace();
    layout_.jobColumns = ColumnWidths(jobs_, kJobColumns, jobDefaults_);
    layout_.memberColumns = ColumnWidths(members_, kMemberColumns, memberDefaults_);
    SaveViewLayout(layout_);
}

LRESULT CALLBACK QueueWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QueueWindow* self;
    if (message == WM_NCCREATE) {
        self = (QueueWindow*)((CREATESTRUCTA*)lParam)->lpCreateParams;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)self);
        self->window_ = window;
    } else {
        self = (QueueWindow*)GetWindowLongPtrA(window, GWLP_USERDATA);
    }
    if (!self || !self->window_) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT QueueWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_ && taskbarCreated_) {
        // The taskbar started again and knows no icon: ours comes back, with its tip.
        if (iconic_) {
            icon_ = false;
            AddIcon();
            ShowCounts();
        }
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        Arrange();
        KeepPlace();
        return 0;
    case WM_MOVE: KeepPlace(); return 0;
    case WM_NOTIFY: {
        NMHDR* header = (NMHDR*)lParam;
        if (header->code == LVN_GETDISPINFOA) Text(header);
        else if (header->code == LVN_KEYDOWN) Key(header->hwndFrom, ((NMLVKEYDOWN*)lParam)->wVKey);
        return 0;
    }
    case WM_CONTEXTMENU:
        if ((HWND)wParam == jobs_ || (HWND)wParam == members_) {
            ShowMenu((HWND)wParam, lParam);
            return 0;
        }
        break;
    case WM_COMMAND: Act(LOWORD(wParam)); return 0;
    case kChanged: Changed(); return 0;
    case WM_TIMER:
        if (wParam == kListsTimer) {
            RefreshMembers();
            return 0;
        }
        if (wParam == kAgeTimer) {
            if (TrimRows(true)) {
                SetRows(jobs_, rows_.Size());
                InvalidateRect(jobs_, NULL, FALSE);
                ShowCounts();
            }
            return 0;
        }
        if (wParam != kRefreshTimer) break;
        KillTimer(window_, kRefreshTimer);
        refreshWaits_ = false;
        TakeChanges();
        return 0;
    case kLoaded: Loaded(lParam); return 0;
    case kIconEvent:
        if (lParam == WM_RBUTTONUP) ShowIconMenu();
        else if (lParam == WM_LBUTTONDBLCLK) Open();
        return 0;
    case WM_SETFOCUS: SetFocus(jobs_); return 0;
    case WM_CLOSE:
        // Behind its icon the window only hides; otherwise closing it ends runhaven.
        if (iconic_) {
            SaveLayout();
            ShowWindow(window_, SW_HIDE);
        } else {
            End();
        }
        return 0;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace runhaven
