// Plumbing shared by the user-interface files of the host layer (dialogs, controls, painting,
// graphics, the scripted user). Not for tests.
#pragma once

#include "platform/windows_host.h"

#include <memory>
#include <vector>

namespace host {
namespace internal {

// ---- Pictures ----
// What a device context draws on: a window's client area or a memory raster.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    void Resize(int w, int h, COLORREF fill);
    void Put(int x, int y, COLORREF color) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[(size_t)y * width + x] = color;
    }
    COLORREF At(int x, int y) const {
        return (x >= 0 && y >= 0 && x < width && y < height) ? pixels[(size_t)y * width + x] : CLR_INVALID;
    }
};
// A device context on a surface, with the default objects selected (GetDC, BeginPaint).
HDC CreateSurfaceDC(const std::shared_ptr<Surface>& surface);
void DeleteSurfaceDC(HDC dc);
std::shared_ptr<Surface> SurfaceOf(HDC dc);

// ---- The built-in font ----
// Each glyph is 9 rows of 5 pixels (bit 4 is the leftmost pixel): rows 0 to 6 stand on the
// baseline, rows 7 and 8 hold descenders. Characters without a glyph get a hollow box.
const unsigned char* GlyphRows(unsigned char c);
const int kGlyphCellWidth = 6;

// ---- Window geometry ----
// Position and size of a window created by one of the layer's own classes (dialogs and their
// controls), in pixels; other windows have none and a 0 x 0 client area.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
void RecordGeometry(HWND window, int x, int y, int width, int height);
void RecordCreation(HWND window, LPARAM createStruct);  // from WM_NCCREATE's CREATESTRUCTA
bool GeometryOf(HWND window, Geometry* geometry);
void ForgetWindow(HWND window);  // at WM_NCDESTROY: geometry, surface, invalid state

// The client area's size: the window's own size less its border and, for a list box, the
// vertical scroll bar while it is shown.
void ClientSize(HWND window, int* width, int* height);
bool ListBoxClientSize(HWND window, int* width, int* height);
const int kScrollBarWidth = 17;

// The client surface of a window, sized to its client area.
std::shared_ptr<Surface> WindowSurface(HWND window);

// ---- Painting ----
// Sends WM_PAINT to every visible window with an invalid area, oldest first; the dialog loop
// calls it whenever its queue is empty, as Windows generates WM_PAINT then.
void PaintInvalidWindows();
bool IsVisibleOnScreen(HWND window);  // the window and all its ancestors are visible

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
