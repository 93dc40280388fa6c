// Plumbing shared by the user-interface files of the host layer (windows, dialogs, controls,
// painting, graphics, the scripted user). Not for tests.
#pragma once

#include "tests/host/win32/host_ui.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace internal {

// ---- The window record ----
// What a window class keeps for each of its windows (list box entries, an edit's selection, a
// dialog's result). It lives in the window's record and goes with it.
struct ControlState {
    virtual ~ControlState() = default;
};

// Everything the layer knows of one window, in one place: created with the window and erased
// with it, so no part of the layer has to forget a destroyed window by itself.
struct WindowRecord {
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = NULL;
    LONG id = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = NULL;
    LONG userData = 0;
    std::map<int, LONG> extra;  // SetWindowLongA at offsets 0 and above (DWL_* of dialogs)
    unsigned long long order = 0;  // of creation

    // Position and size in pixels, for windows of the layer's own classes (dialogs and their
    // controls, from WM_NCCREATE's CREATESTRUCTA); other windows have a 0 x 0 client area.
    bool placed = false;
    int x = 0, y = 0, width = 0, height = 0;

    // Painting: the invalid area (always the whole client area here) and what was drawn.
    bool invalid = false;
    bool erase = false;
    unsigned long long invalidSince = 0;  // oldest invalidation painted first
    unsigned paints = 0;
    std::vector<DrawCall> drawing;  // since the last BeginPaint

    std::unique_ptr<ControlState> control;
};

WindowRecord* FindWindowRecord(HWND window);
// The class's state of a window, or null when the window is gone or holds another kind.
template <class State>
State* ControlOf(HWND window) {
    WindowRecord* w = FindWindowRecord(window);
    return w ? dynamic_cast<State*>(w->control.get()) : nullptr;
}

// Takes a window's place from WM_NCCREATE's CREATESTRUCTA (the layer's own classes do this).
void RecordCreation(HWND window, LPARAM createStruct);

// The client area's size: the window's own size less its border and, for a list box, the
// vertical scroll bar while it is shown.
void ClientSize(HWND window, int* width, int* height);
bool ListBoxClientSize(HWND window, int* width, int* height);
const int kScrollBarWidth = 17;

// ---- Painting ----
// Sends WM_PAINT to every visible window with an invalid area, oldest first; the dialog loop
// calls it whenever its queue is empty, as Windows generates WM_PAINT then.
void PaintInvalidWindows();
bool IsVisibleOnScreen(HWND window);  // the window and all its ancestors are visible

// A device context that records into a window's drawing (GetDC, BeginPaint).
HDC CreateWindowDC(HWND window);
bool DeleteWindowDC(HDC dc);  // false when `dc` is no window's device context

// ---- Classes and dialogs ----
// Registers the layer's window classes ("#32770", "Button", "Edit", "Static", "ListBox") when
// missing.
void EnsureControlClasses();
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The innermost modal dialog whose loop is running, or null.
HWND ActiveDialog();
// The dialog manager's tab order: the first control after `from` (null: from the start) that
// has WS_TABSTOP, is visible and is enabled.
HWND NextTabItem(HWND dialog, HWND from);
// The dialog manager's handling of Tab, Return and Escape; true when it took the message.
bool DialogKey(HWND dialog, const MSG& message);

}  // namespace internal
}  // namespace host
