// User part of the host layer: window classes, windows, the message queue and message boxes.
// SendMessageA calls the window procedure synchronously; PostMessageA queues for the calling
// thread. Handles are never reused, so a destroyed window's handle stays invalid.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>

namespace host {
namespace internal {
namespace {

// Keeps the registered classes and a map from handle to WindowRecord, which the window calls look
// up before they act. CreateWindowExA makes the record, then sends WM_NCCREATE and WM_CREATE to
// the class's procedure; DestroyWindow sends the closing messages and erases the record. Posted
// messages wait in the queue until PeekMessageA or GetMessageA takes them, and DispatchMessageA
// hands them to SendMessageA. The queue belongs to one thread, while classes, windows, message
// boxes and handlers are shared by the whole process.
struct WindowClass {
    WNDCLASSA wc;
    std::string name;
};

std::vector<WindowClass> classes;
std::map<ULONG_PTR, WindowRecord> windows;
// Rises by 4 per window (0x00D00004, then 0x00D00008) and is not set back by ResetUser, so a
// handle kept across a reset does not name a newer window.
ULONG_PTR nextWindowHandle = 0x00D00004;
unsigned long long windowOrder = 0;
thread_local std::deque<MSG> queue;
std::vector<MessageBoxCall> messageBoxes;
std::function<int(const MessageBoxCall&)> messageBoxAnswer;
std::function<bool()> idleHandler;

const WindowClass* FindClass(const std::string& name) {
    for (const WindowClass& c : classes)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

// A null `window` accepts messages for any window, and a range of 0 to 0 accepts any message;
// otherwise both ends of the range are included.
bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
    if (window && m.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

}  // namespace

// The pointer stays good while other windows come and go, since map nodes do not move, but it dies
// when this window is destroyed. Look it up again after any call that can run a window procedure.
WindowRecord* FindWindowRecord(HWND window) {
    auto it = windows.find((ULONG_PTR)window);
    return it == windows.end() ? nullptr : &it->second;
}

// Drops the records without sending WM_DESTROY or WM_NCDESTROY, and empties only the calling
// thread's queue.
void ResetUser() {
    classes.clear();
    windows.clear();
    queue.clear();
    messageBoxes.clear();
    messageBoxAnswer = nullptr;
    idleHandler = nullptr;
}

void SetIdleHandler(std::function<bool()> handler) {
    idleHandler = std::move(handler);
}

std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    for (auto& w : windows) all.push_back((HWND)w.first);
    return all;  // handles rise with creation
}

// A null `parent` lists the top-level windows. The creation order stands first in each pair, so
// the sort goes by it.
std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<std::pair<unsigned long long, HWND>> found;
    for (auto& w : windows)
        if (w.second.parent == parent) found.push_back({w.second.order, (HWND)w.first});
    std::sort(found.begin(), found.end());
    std::vector<HWND> children;
    for (auto& f : found) children.push_back(f.second);
    return children;
}

}  // namespace internal

using namespace internal;

const std::vector<MessageBoxCall>& MessageBoxes() {
    return messageBoxes;
}
void AnswerMessageBoxes(std::function<int(const MessageBoxCall&)> answer) {
    messageBoxAnswer = std::move(answer);
}
size_t WindowCount() {
    return windows.size();
}
size_t QueuedMessageCount() {
    return queue.size();
}

}  // namespace host

using namespace host;
using namespace host::internal;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.wc = *windowClass;
    c.name = windowClass->lpszClassName;
    // The caller's string need not outlive the registration, so no pointer to it is kept.
    c.wc.lpszClassName = NULL;  // the name lives in `name`
    classes.push_back(c);
    // Counted after the push, so the first class gets 0xC001 and a success is never 0.
    return (ATOM)(0xC000 + classes.size());
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // This points into `classes`. It must not be used once the first message is sent below,
    // because a procedure that registers a class may move the vector.
    const WindowClass* c = className ? FindClass(className) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    if (parent && parent != HWND_MESSAGE && !FindWindowRecord(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    ULONG_PTR handle = nextWindowHandle;
    // Advanced before any message goes out, so a window created inside WM_CREATE gets a handle of
    // its own.
    nextWindowHandle += 4;
    WindowRecord& w = windows[handle];
    w.className = c->name;
    w.title = windowName ? windowName : "";
    w.style = style;
    w.exStyle = exStyle;
    // HWND_MESSAGE names no record, so such a window is stored as a top-level one; the
    // CREATESTRUCTA still carries the value as passed.
    w.parent = parent == HWND_MESSAGE ? NULL : parent;
    // For a child window the menu argument carries the control's id.
    w.id = (style & WS_CHILD) ? (LONG)(ULONG_PTR)menu : 0;
    w.proc = c->wc.lpfnWndProc;
    w.instance = instance;
    w.order = windowOrder++;
    HWND hwnd = (HWND)handle;

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // The record must already be in the map, since SendMessageA finds the procedure there. A 0
    // from WM_NCCREATE skips WM_CREATE; either refusal destroys the window, so its procedure still
    // gets WM_DESTROY and WM_NCDESTROY.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) || SendMessageA(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return NULL;
    }
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND window) {
    if (!FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The parent hears WM_DESTROY while its children still exist, and WM_NCDESTROY after they are
    // gone.
    SendMessageA(window, WM_DESTROY, 0, 0);
    // The children are collected first because each nested DestroyWindow erases from the map that
    // this loop walks.
    std::vector<HWND> children;
    for (auto& w : windows)
        if (w.second.parent == window) children.push_back((HWND)w.first);
    for (HWND child : children) DestroyWindow(child);
    // Procedures have run since the first check and may have destroyed this window already.
    if (FindWindowRecord(window)) SendMessageA(window, WM_NCDESTROY, 0, 0);
    windows.erase((ULONG_PTR)window);
    // Messages still queued for the window go with it, so the loop does not later dispatch to a
    // dead handle.
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->hwnd == window) it = queue.erase(it);
        else ++it;
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
    return FindWindowRecord(window) != nullptr;
}

// Searches the top-level windows, oldest first, by class (without case) and, when given, title.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    // An unknown class sets an error; a known class with no matching window gives NULL and leaves
    // the last error alone.
    if (className && !FindClass(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    HWND found = NULL;
    unsigned long long best = ~0ULL;
    for (auto& w : windows) {
        if (w.second.parent) continue;
        if (className && !SameName(w.second.className, className)) continue;
        if (windowName && w.second.title != windowName) continue;
        if (w.second.order < best) {
            best = w.second.order;
            found = (HWND)w.first;
        }
    }
    return found;
}

HWND WINAPI GetParent(HWND window) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    return w->parent;
}

// Acts on the record directly, so the text messages that SetWindowTextA and GetWindowTextA send
// end here unless the window's procedure handles them itself.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        // A 0 here would make CreateWindowExA give up.
        return TRUE;
    case WM_CLOSE:
        // This erases the record, so `w` must not be touched afterwards.
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT:
        w->title = lParam ? (const char*)lParam : "";
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        // The size includes the NUL: with wParam 4 the title "Hello" is copied as "Hel" and the
        // result is 3.
        lstrcpynA((LPSTR)lParam, w->title.c_str(), (int)wParam);
        return lstrlenA((LPCSTR)lParam);
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->title.size();
    case WM_ENABLE:
        return 0;
    default:
        return 0;
    }
}

// Calls the given procedure, not the one in the record, so a replacement procedure can pass
// messages on to the one it replaced.
LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return (LONG)(LONG_PTR)w->proc;
    case GWL_HINSTANCE:
        return (LONG)(LONG_PTR)w->instance;
    case GWL_HWNDPARENT:
        return (LONG)(LONG_PTR)w->parent;
    case GWL_STYLE:
        return (LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG)w->exStyle;
    case GWL_USERDATA:
        return w->userData;
    case GWL_ID:
        return w->id;
    default:
        // An offset that was never set reads as 0, and reading it adds no entry.
        if (index >= 0) {
            auto it = w->extra.find(index);
            return it == w->extra.end() ? 0 : it->second;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read before the switch overwrites it. A result of 0 may be a former value of 0 or a failure;
    // only the failure sets the last error.
    LONG old = GetWindowLongA(window, index);
    switch (index) {
    case GWL_WNDPROC:
        // Takes effect with the next message, since SendMessageA reads the procedure afresh for
        // each one.
        w->proc = (WNDPROC)(LONG_PTR)value;
        break;
    case GWL_HINSTANCE:
        w->instance = (HINSTANCE)(LONG_PTR)value;
        break;
    case GWL_HWNDPARENT:
        w->parent = (HWND)(LONG_PTR)value;
        break;
    case GWL_STYLE:
        w->style = (DWORD)value;
        break;
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)value;
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    case GWL_ID:
        w->id = value;
        break;
    default:
        if (index < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->extra[index] = value;
        break;
    }
    return old;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (!FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through the procedure, so a class may keep its text elsewhere; the result is whatever
    // the procedure answers.
    return SendMessageA(window, WM_SETTEXT, 0, (LPARAM)text) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size) {
    if (!FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (text && size > 0) text[0] = 0;
        return 0;
    }
    return (int)SendMessageA(window, WM_GETTEXT, (WPARAM)size, (LPARAM)text);
}

BOOL WINAPI ShowWindow(HWND window, int show) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the WS_VISIBLE bit changes and no message is sent; any value but SW_HIDE shows the
    // window. The result is the former state.
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    if (show == SW_HIDE) w->style &= ~WS_VISIBLE;
    else w->style |= WS_VISIBLE;
    return wasVisible;
}

// A send to a window that does not exist gives 0 and ERROR_INVALID_WINDOW_HANDLE, as on Windows.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The procedure may destroy the window and erase `w`, so nothing reads the record after the
    // call.
    WNDPROC proc = w->proc;
    return proc(window, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed: the message is queued for the thread itself, and DispatchMessageA
    // later ignores it.
    if (window && !FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = POINT{0, 0};
    queue.push_back(m);
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    // Waits its turn behind messages already queued; the exit code travels in wParam.
    PostMessageA(NULL, WM_QUIT, (WPARAM)exitCode, 0);
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, first, last)) continue;
        if (msg) *msg = *it;
        // The message is copied out first, and the loop ends here because erasing invalidates the
        // iterator. Without PM_REMOVE the same message is found again next time.
        if (remove & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The host cannot block: when nothing matches, the idle handler (a scripted user) is asked to
// act; when there is none, or it has nothing left to do, the program is stuck and the test
// stops here.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    for (;;) {
        // `msg` must not be null here, unlike in PeekMessageA, because its message is read to spot
        // WM_QUIT.
        if (PeekMessageA(msg, window, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        // True from the handler means it acted, so the queue is searched again, even if nothing
        // that matches was posted.
        if (!idleHandler || !idleHandler()) {
            fprintf(stderr, "host layer: GetMessageA would wait for ever (no message, nothing scripted)\n");
            abort();
        }
    }
}

// Keys that make characters produce a WM_CHAR after their WM_KEYDOWN, as on Windows.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    WPARAM key = msg->wParam;
    WPARAM ch = 0;
    if (key == 0x20 || key == 0x0D || key == 0x08 || key == 0x1B || (key >= '0' && key <= '9')) ch = key;
    else if (key >= 'A' && key <= 'Z') ch = key - 'A' + 'a';
    if (!ch) return FALSE;
    PostMessageA(msg->hwnd, WM_CHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxCall call{owner, text ? text : "", caption ? caption : "Error", type};
    // Recorded before the handler runs, so the handler finds this call in MessageBoxes(). It is
    // passed the local copy, which stays good if a nested box makes the vector grow.
    messageBoxes.push_back(call);
    return messageBoxAnswer ? messageBoxAnswer(call) : IDOK;
}
