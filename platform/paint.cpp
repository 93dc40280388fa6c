// Window geometry, client surfaces and painting: InvalidateRect marks a window, the idle message
// loop sends WM_PAINT to the marked visible windows, BeginPaint erases (WM_ERASEBKGND) and gives
// a device context on the window's client surface.
#include "platform/host_ui.h"
#include "platform/host_internal.h"
#include "platform/ui_internal.h"

#include <map>

namespace host {
namespace internal {
namespace {

// Painting state of one window, created by its first InvalidateRect or BeginPaint. `erase` gathers
// requests until BeginPaint takes them, and `paints` counts WM_PAINT messages sent, whether or not
// the procedure draws.
struct PaintState {
    bool invalid = false;
    bool erase = false;
    unsigned long long since = 0;  // order of the invalidation, oldest painted first
    unsigned paints = 0;
};

std::map<HWND, Geometry> geometries;
// Ownership is shared, so whoever still holds a surface can use it after ForgetWindow has dropped
// the entry here.
std::map<HWND, std::shared_ptr<Surface>> surfaces;
std::map<HWND, PaintState> paintStates;
// Number of the latest invalidation; it only grows until reset, so a smaller `since` means an
// older mark.
unsigned long long invalidations = 0;

void ResetPaint() {
    geometries.clear();
    surfaces.clear();
    paintStates.clear();
    invalidations = 0;
}
ResetHook paintReset(ResetPaint);

}  // namespace

// Negative sizes are stored as 0, so client sizes are computed from sizes that are never negative.
void RecordGeometry(HWND window, int x, int y, int width, int height) {
    geometries[window] = Geometry{x, y, width < 0 ? 0 : width, height < 0 ? 0 : height};
}

void RecordCreation(HWND window, LPARAM createStruct) {
    const CREATESTRUCTA* cs = (const CREATESTRUCTA*)createStruct;
    if (cs) RecordGeometry(window, cs->x, cs->y, cs->cx, cs->cy);
}

// Leaves `geometry` untouched when it gives false.
bool GeometryOf(HWND window, Geometry* geometry) {
    auto it = geometries.find(window);
    if (it == geometries.end()) return false;
    *geometry = it->second;
    return true;
}

// May run inside a WM_PAINT, so painting code must look its entries up again after sending a
// message.
void ForgetWindow(HWND window) {
    geometries.erase(window);
    surfaces.erase(window);
    paintStates.erase(window);
}

void ClientSize(HWND window, int* width, int* height) {
    // List boxes go first because their scroll bar also takes width.
    if (ListBoxClientSize(window, width, height)) return;
    Geometry g;
    *width = *height = 0;
    if (!GeometryOf(window, &g)) return;
    DWORD style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    // Only a child window loses its border here: 100 x 20 becomes 98 x 18. For other windows the
    // recorded size is the client area.
    int border = (style & WS_CHILD) && (style & WS_BORDER) ? 1 : 0;
    *width = g.width - 2 * border > 0 ? g.width - 2 * border : 0;
    *height = g.height - 2 * border > 0 ? g.height - 2 * border : 0;
}

std::shared_ptr<Surface> WindowSurface(HWND window) {
    int w, h;
    ClientSize(window, &w, &h);
    std::shared_ptr<Surface>& s = surfaces[window];
    if (!s) s = std::make_shared<Surface>();
    // The size is checked at each request, so a list box whose scroll bar has just appeared gets a
    // surface of the new width here.
    if (s->width != w || s->height != h) s->Resize(w, h, kUnpainted);
    return s;
}

// A child shows only if each window up to its first non-child ancestor is visible too.
bool IsVisibleOnScreen(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        if (!IsWindow(w)) return false;
        DWORD style = (DWORD)GetWindowLongA(w, GWL_STYLE);
        if (!(style & WS_VISIBLE)) return false;
        if (!(style & WS_CHILD)) break;  // an owned popup is shown whatever its owner is
    }
    return true;
}

void PaintInvalidWindows() {
    // Each round searches afresh for the oldest mark, since a WM_PAINT handler may invalidate or
    // destroy windows and so change the map.
    for (;;) {
        HWND next = NULL;
        unsigned long long oldest = ~0ULL;
        for (auto& p : paintStates) {
            if (!p.second.invalid || !IsVisibleOnScreen(p.first)) continue;
            if (p.second.since < oldest) {
                oldest = p.second.since;
                next = p.first;
            }
        }
        // Hidden windows keep their mark and are painted by a later call once they are visible.
        if (!next) return;
        PaintState& state = paintStates[next];
        ++state.paints;
        SendMessageA(next, WM_PAINT, 0, 0);
        // A procedure that does not call BeginPaint leaves the area valid all the same, so that
        // the loop goes on (DefWindowProc's WM_PAINT validates on Windows).
        auto it = paintStates.find(next);
        // An invalidation made after BeginPaint cleared the mark has a new number, say 8 instead
        // of 7, and must survive for another round. An equal number means the old mark is still
        // the one that was just served.
        if (it != paintStates.end() && it->second.since == oldest) it->second.invalid = false;
    }
}

}  // namespace internal

using namespace internal;

void PaintNow() {
    PaintInvalidWindows();
}

unsigned PaintCount(HWND window) {
    auto it = paintStates.find(window);
    return it == paintStates.end() ? 0 : it->second.paints;
}

bool IsInvalid(HWND window) {
    auto it = paintStates.find(window);
    return it != paintStates.end() && it->second.invalid;
}

// A copy, which later painting does not change. A window that has no surface yet gives an empty
// picture of 0 x 0.
Picture WindowPicture(HWND window) {
    Picture p;
    auto it = surfaces.find(window);
    if (it != surfaces.end() && it->second) {
        p.width = it->second->width;
        p.height = it->second->height;
        p.pixels = it->second->pixels;
    }
    return p;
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
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PaintState& state = paintStates[window];
    // A window already marked keeps its number, and with it its place in the painting order.
    if (!state.invalid) state.since = ++invalidations;
    state.invalid = true;
    // Once asked for, erasing stays due until BeginPaint; a later call with FALSE does not cancel
    // it.
    state.erase = state.erase || erase;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto it = paintStates.find(window);
    // Paints at once, ahead of older marks of other windows. A window that is hidden or not marked
    // gets no message.
    if (it != paintStates.end() && it->second.invalid && IsVisibleOnScreen(window)) {
        ++it->second.paints;
        SendMessageA(window, WM_PAINT, 0, 0);
        // The procedure may have destroyed the window, which would leave `it` pointing at an
        // erased entry.
        auto again = paintStates.find(window);
        if (again != paintStates.end()) again->second.invalid = false;
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    if (!IsWindow(window) || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    PaintState& state = paintStates[window];
    // The flags are taken and cleared before WM_ERASEBKGND is sent, so an invalidation made during
    // erasing counts as a new one.
    bool erase = state.erase;
    state.invalid = false;
    state.erase = false;
    HDC dc = CreateSurfaceDC(WindowSurface(window));
    paint->hdc = dc;
    paint->fErase = FALSE;
    // fErase stays TRUE when the procedure answers 0, which leaves the background to the caller.
    if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    GetClientRect(window, &paint->rcPaint);
    paint->fRestore = paint->fIncUpdate = FALSE;
    return dc;
}

// Only releases the context; the window was already marked valid in BeginPaint.
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint) DeleteSurfaceDC(paint->hdc);
    return TRUE;
}

// Draws on the same surface as WM_PAINT does and leaves the window's mark alone. A null window is
// refused, so there is no context for the screen.
HDC WINAPI GetDC(HWND window) {
    if (!window || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    return CreateSurfaceDC(WindowSurface(window));
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    if (!SurfaceOf(dc)) return 0;
    DeleteSurfaceDC(dc);
    return 1;
}
