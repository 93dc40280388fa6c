// Window states that the dialog manager works with: enabled, visible, the keyboard focus, the
// z-order requests, and control identifiers.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

namespace host {
namespace internal {
namespace {

// May still name a window that has since been destroyed; GetFocus clears such a handle when it is
// next asked.
HWND focus = NULL;
// Accepted requests in call order, repeats included; no real z-order is kept.
std::vector<HWND> broughtToTop;

}  // namespace

// Clears the focus silently: unlike SetFocus(NULL), no window gets WM_KILLFOCUS.
void ResetWindowState() {
    focus = NULL;
    broughtToTop.clear();
}

}  // namespace internal

// The reference is to the live list, so later requests show up in it and a reset empties it.
const std::vector<HWND>& BroughtToTop() {
    return internal::broughtToTop;
}

}  // namespace host

using namespace host;
using namespace host::internal;

// Gives TRUE when the window was disabled before. A window that loses the keyboard focus by
// being disabled leaves no window with the focus.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    BOOL wasDisabled = (style & WS_DISABLED) ? TRUE : FALSE;
    // WM_ENABLE goes out only on a real change; enabling an enabled window just returns FALSE.
    if (enable && wasDisabled) {
        SetWindowLongA(window, GWL_STYLE, (LONG)(style & ~WS_DISABLED));
        SendMessageA(window, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        SetWindowLongA(window, GWL_STYLE, (LONG)(style | WS_DISABLED));
        // The style is already written, so a WM_KILLFOCUS handler that asks IsWindowEnabled sees
        // the window disabled.
        if (focus == window) SetFocus(NULL);
        SendMessageA(window, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    if (!IsWindow(window)) return FALSE;
    return (GetWindowLongA(window, GWL_STYLE) & WS_DISABLED) ? FALSE : TRUE;
}

BOOL WINAPI IsWindowVisible(HWND window) {
    return IsVisibleOnScreen(window) ? TRUE : FALSE;
}

BOOL WINAPI BringWindowToTop(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    broughtToTop.push_back(window);
    return TRUE;
}

HWND WINAPI SetFocus(HWND window) {
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    HWND previous = focus;
    if (previous == window) return previous;
    // Stored before any message goes out, so GetFocus inside a WM_KILLFOCUS handler gives the new
    // window.
    focus = window;
    if (previous && IsWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, (WPARAM)window, 0);
    // The WM_KILLFOCUS handler may itself have moved the focus. The nested call has then sent its
    // own messages, and a WM_SETFOCUS from here would be stale.
    if (window && focus == window) SendMessageA(window, WM_SETFOCUS, (WPARAM)previous, 0);
    return previous;
}

HWND WINAPI GetFocus() {
    if (focus && !IsWindow(focus)) focus = NULL;
    return focus;
}

int WINAPI GetDlgCtrlID(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return (int)GetWindowLongA(window, GWL_ID);
}

int WINAPI GetWindowTextLengthA(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The window procedure supplies the length, so a control that answers WM_GETTEXTLENGTH itself
    // decides the result.
    return (int)SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
}
