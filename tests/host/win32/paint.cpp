// Window geometry and painting: InvalidateRect marks a window, the idle message loop sends
// WM_PAINT to the marked visible windows, BeginPaint erases (WM_ERASEBKGND) and gives a device
// context that records into the window's drawing.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

namespace host {
namespace internal {
namespace {

unsigned long long invalidations = 0;

}  // namespace

void ResetPaint() {
    invalidations = 0;
}

void RecordCreation(HWND window, LPARAM createStruct) {
    const CREATESTRUCTA* cs = (const CREATESTRUCTA*)createStruct;
    WindowRecord* w = FindWindowRecord(window);
    if (!cs || !w) return;
    w->placed = true;
    w->x = cs->x;
    w->y = cs->y;
    w->width = cs->cx < 0 ? 0 : cs->cx;
    w->height = cs->cy < 0 ? 0 : cs->cy;
}

void ClientSize(HWND window, int* width, int* height) {
    if (ListBoxClientSize(window, width, height)) return;
    *width = *height = 0;
    WindowRecord* w = FindWindowRecord(window);
    if (!w || !w->placed) return;
    int border = (w->style & WS_CHILD) && (w->style & WS_BORDER) ? 1 : 0;
    *width = w->width - 2 * border > 0 ? w->width - 2 * border : 0;
    *height = w->height - 2 * border > 0 ? w->height - 2 * border : 0;
}

bool IsVisibleOnScreen(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        WindowRecord* r = FindWindowRecord(w);
        if (!r || !(r->style & WS_VISIBLE)) return false;
        if (!(r->style & WS_CHILD)) break;  // an owned popup is shown whatever its owner is
    }
    return true;
}

void PaintInvalidWindows() {
    for (;;) {
        HWND next = NULL;
        unsigned long long oldest = ~0ULL;
        for (HWND window : AllWindows()) {
            WindowRecord* w = FindWindowRecord(window);
            if (w->invalid && w->invalidSince < oldest && IsVisibleOnScreen(window)) {
                oldest = w->invalidSince;
                next = window;
            }
        }
        if (!next) return;
        ++FindWindowRecord(next)->paints;
        SendMessageA(next, WM_PAINT, 0, 0);
        // A procedure that does not call BeginPaint leaves the area valid all the same, so that
        // the loop goes on (DefWindowProc's WM_PAINT validates on Windows).
        WindowRecord* w = FindWindowRecord(next);
        if (w && w->invalidSince == oldest) w->invalid = false;
    }
}

}  // namespace internal

using namespace internal;

void PaintNow() {
    PaintInvalidWindows();
}

unsigned PaintCount(HWND window) {
    WindowRecord* w = FindWindowRecord(window);
    return w ? w->paints : 0;
}

bool IsInvalid(HWND window) {
    WindowRecord* w = FindWindowRecord(window);
    return w && w->invalid;
}

const std::vector<DrawCall>& WindowDrawing(HWND window) {
    static const std::vector<DrawCall> none;
    WindowRecord* w = FindWindowRecord(window);
    return w ? w->drawing : none;
}

}  // namespace host

using namespace host;
using namespace host::internal;

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    if (!IsWindow(window) || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int w, h;
    ClientSize(window, &w, &h);
    *rect = RECT{0, 0, w, h};
    return TRUE;
}

// The whole client area is marked whatever the rectangle says; a null window (every window) is
// accepted and marks nothing.
BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL erase) {
    if (!window) return TRUE;
    WindowRecord* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!w->invalid) w->invalidSince = ++invalidations;
    w->invalid = true;
    w->erase = w->erase || erase;
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowRecord* w = FindWindowRecord(window);
    if (!w || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    bool erase = w->erase;
    w->invalid = false;
    w->erase = false;
    w->drawing.clear();
    HDC dc = CreateWindowDC(window);
    paint->hdc = dc;
    paint->fErase = FALSE;
    if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    GetClientRect(window, &paint->rcPaint);
    paint->fRestore = paint->fIncUpdate = FALSE;
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint) DeleteWindowDC(paint->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND window) {
    if (!window || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    return CreateWindowDC(window);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    return DeleteWindowDC(dc) ? 1 : 0;
}
