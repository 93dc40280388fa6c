// runhaven's window: the jobs of the spool folder (newest first) and every destination of the
// ports' lists with the pool's state of it, in two list views in report view (a click anywhere
// on a row selects it), updated when its feed (queue_feed.h: the delivery worker of this
// process, or the job manager's service over its pipe) says something changed.
// Its menus act on the selected rows through the feed's steering (the same calls a
// control message from volaxctl makes). Run hidden ("-h"), it stays hidden behind an icon in
// the notification area, whose tip gives the queue's counts and whose menu opens the window,
// pauses or resumes every member and ends runhaven; the icon comes back when the taskbar does
// (a restarted Explorer sends "TaskbarCreated" to every top-level window).
#pragma once

#include "jobmanager/core/destination_states.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/window/job_rows.h"
#include "jobmanager/window/queue_feed.h"
#include "jobmanager/window/window_layout.h"
#include "jobmanager/window/window_texts.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace runhaven {

class QueueWindow {
public:
    // `manager` is the job manager's own window: closing this window ends runhaven through
    // it, unless the window lives behind its icon (`iconic`), where closing only hides it.
    // Without one (a window of the service's, in a user's session) closing ends this
    // program's message loop, and the service runs on.
    // `settings` give the spool folder, the monitor's key and what the folder keeps;
    // `language` is what /LANG named ("" for none).
    QueueWindow(HINSTANCE instance, QueueFeed* feed, const Settings& settings, HWND manager, bool iconic,
                const std::string& language);
    ~QueueWindow();
    QueueWindow(const QueueWindow&) = delete;
    QueueWindow& operator=(const QueueWindow&) = delete;

    // Creates the window (shown with `show` unless iconic), reads the spool folder's records
    // (when the feed does not bring them) and starts watching the feed. false when the window cannot be made.
    bool Create(int show);
    // Saves the layout, takes the icon away and destroys the window.
    void Destroy();
    HWND Window() const { return window_; }

private:
    NOTIFYICONDATAA IconData() const;
    struct MemberROW {
        jobmanager::DestinationSTATE state;
        std::string kind, where;
    };

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void MakeLists();
    void Arrange();
    void LoadJobs();
    void Loaded(LPARAM work);
    void SetRows(HWND list, size_t count);
    // A change of the worker: taken at once when none was taken lately, otherwise at the end
    // of the pause, so that a burst of jobs costs the window thread (which also answers the
    // monitor) one refresh per pause, not one per change.
    void Changed();
    void TakeChanges();
    void RefreshMembers();
    void ShowCounts();
    // Drops the rows of the jobs whose records the spool folder's janitor removes; true when
    // any went.
    bool TrimRows(bool byAge);
    void Text(NMHDR* header);
    void ShowMenu(HWND list, LPARAM at);
    void ShowIconMenu();
    void Act(UINT command);
    // Whether the user agrees to cancel `count` jobs (their data go).
    bool AskCancel(size_t count);
    void Key(HWND list, WORD key);
    // The selected rows of a list.
    std::vector<int> Selected(HWND list) const;
    // The job numbers selected, kept across rows that come in above them.
    void Reselect(const std::vector<unsigned>& numbers);
    void Answer(DWORD code);
    void Open();
    // Ends runhaven (through the job manager's window), or this window's program only.
    void End();
    void KeepPlace();
    void SaveLayout();
    void AddIcon();

    HINSTANCE instance_;
    QueueFeed* feed_;
    std::string folder_, monitorRoot_;
    unsigned keepRecords_, keepDays_;
    HWND manager_;
    bool iconic_;
    HWND window_ = NULL, jobs_ = NULL, members_ = NULL;
    bool icon_ = false;
    bool refreshWaits_ = false;  // a change waits for the refresh timer
    bool loading_ = false;       // the folder's records are still being read: no counts yet
    DWORD lastRefresh_ = 0;      // GetTickCount of the last refresh
    bool virtual_ = true;  // the list views keep no rows of their own
    UINT taskbarCreated_ = 0;  // the message a new taskbar sends
    WindowTexts texts_;
    RowWORDS words_;
    ViewLAYOUT layout_;
    std::vector<int> jobDefaults_, memberDefaults_;  // the columns' default widths
    JobRows rows_;
    std::vector<MemberROW> memberRows_;
    std::string shown_;  // the text last handed to a list view, alive until the next
};

}  // namespace runhaven
