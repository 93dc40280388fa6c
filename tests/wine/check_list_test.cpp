// The check list on the real Win32 API: a real list box subclassed by the monitor's code, its
// toggles by key and mouse, and an entry painted by the real GDI into a memory bitmap.
#include "wine_check.h"

#include "dialog/check_list.h"

#include <stdlib.h>

static const int kListId = 501;
// Counts the WM_DRAWITEM messages that reach the parent; CheckToggles zeroes it just before the
// repaint it wants to observe.
static int drawRequests = 0;

// An owner-drawn list box asks its parent to paint each entry, so the painter under test has to be
// called from here.
static LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DRAWITEM) {
        ++drawRequests;
        DrawCheckListItem(((DRAWITEMSTRUCT*)lp)->hwndItem, (DRAWITEMSTRUCT*)lp);
        return TRUE;
    }
    return DefWindowProcA(w, m, wp, lp);
}

static HWND parent;

// The list keeps pointers to the items, not copies, so the array must outlive the window. The
// global parent must already exist.
static HWND MakeList(GCheckListITEM* items, int count) {
    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE |
                                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 150, 100, parent, (HMENU)kListId,
                                GetModuleHandleA(NULL), NULL);
    SubclassCheckList(list);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) AddCheckListItem(list, &items[i]);
    return list;
}

// PeekMessage returns posted messages only; notifications that the list box sends go straight to
// ParentProc and are not counted. Matching messages are removed, so each call counts what came
// since the last one.
static int PostedCommands(HWND list) {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        if (m.wParam == MAKEWPARAM(kListId, LBN_SELCHANGE) && m.lParam == (LPARAM)list) ++n;
    return n;
}

static void CheckToggles() {
    GCheckListITEM items[10];
    for (int i = 0; i < 10; ++i) {
        char label[16];
        wsprintfA(label, "PORT%d", i);
        items[i].SetText(label);
    }
    HWND list = MakeList(items, 10);
    CHECK(GetCheckListItem(list, 3) == &items[3]);
    // Index 10 is one past the last entry and must give NULL, not a stray pointer.
    CHECK(GetCheckListItem(list, 10) == NULL);

    // Presses: x 14 toggles, x 15 only selects; the caret follows the press.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14, 8));
    // Each press is paired with a release because a list box captures the mouse on the press and
    // holds it until the button goes up.
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(14, 8));
    CHECK_EQ(items[0].state, CHECK_CHECKED);
    // Entries are 16 pixels high, so y 24 lies in entry 1, as y 8 lies in entry 0 and y 40 in
    // entry 2.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 24));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(15, 24));
    CHECK_EQ(items[1].state, CHECK_UNCHECKED);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    CHECK_EQ(PostedCommands(list), 0);

    // The space key toggles the caret entry and posts one notification.
    SendMessageA(list, WM_CHAR, ' ', 0);
    CHECK_EQ(items[1].state, CHECK_CHECKED);
    CHECK_EQ(PostedCommands(list), 1);
    // Any other character must neither toggle nor post.
    SendMessageA(list, WM_CHAR, 'x', 0);
    CHECK_EQ(items[1].state, CHECK_CHECKED);
    CHECK_EQ(PostedCommands(list), 0);

    // A double click on the box toggles once.
    LPARAM box = MAKELPARAM(5, 40);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, box);
    SendMessageA(list, WM_LBUTTONUP, 0, box);
    // Windows sends down, up, double click, up. If the double click toggled as well, the entry
    // would be back to unchecked at the end.
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, box);
    SendMessageA(list, WM_LBUTTONUP, 0, box);
    CHECK_EQ(items[2].state, CHECK_CHECKED);

    // The refresh after a toggle keeps the first visible entry and the selection.
    SendMessageA(list, LB_SETTOPINDEX, 3, 0);
    SendMessageA(list, LB_SETCURSEL, 5, 0);
    SendMessageA(list, WM_CHAR, ' ', 0);
    CHECK_EQ(items[5].state, CHECK_CHECKED);
    CHECK_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 3);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 5);
    drawRequests = 0;
    // Paints at once, but only if part of the list is invalid, so a count above zero shows that a
    // repaint was pending.
    UpdateWindow(list);
    CHECK(drawRequests > 0);
    DestroyWindow(list);
}

// A 40 x 16 entry painted into a 32-bit memory bitmap.
struct Raster {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Raster() {
        dc = CreateCompatibleDC(NULL);
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 40;
        // A negative height makes the bitmap top-down, with row 0 at the top.
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        old = SelectObject(dc, bitmap);
        // Magenta is none of the colours the checks expect, so a pixel the painter misses is
        // counted as wrong and printed as '?'.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        RECT all = {0, 0, 40, 16};
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
    }
    ~Raster() {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Distance from (px, py) to the segment (ax, ay)-(bx, by), squared, in quarter pixels.
static double Distance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    // The foot of the perpendicular as a share of the segment, held to 0 to 1 so that points
    // beyond an end measure to that end. For (7, 7) and the segment (7, 10)-(4, 7) this is 9 / 18
    // = 0.5, the nearest point is (5.5, 8.5), and the result is 1.5² + 1.5² = 4.5. The two ends
    // must differ, or the division is by zero.
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey;
}

// Calls the painter directly on a memory bitmap, so the test picks the item state itself and can
// read back every pixel. The picture is also printed as text, which shows where a failed check
// went wrong.
static void CheckEntryPicture(int state, int disabled, UINT itemState) {
    printf("entry: state %d, disabled %d, item state %u\n", state, disabled, itemState);
    GCheckListITEM item("COM1:", state);
    item.disabled = disabled;
    HWND list = MakeList(&item, 1);
    Raster r;
    DRAWITEMSTRUCT d = {ODT_LISTBOX, (UINT)kListId, 0, ODA_DRAWENTIRE, itemState, list, r.dc, {0, 0, 40, 16}, 0};
    DrawCheckListItem(list, &d);
    bool greyInside = state == CHECK_THIRD_STATE || disabled;
    bool ticked = state != CHECK_UNCHECKED;
    COLORREF inside = greyInside ? RGB(192, 192, 192) : RGB(255, 255, 255);
    int wrong = 0, tickPixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 17; ++x) {
            COLORREF c = GetPixel(r.dc, x, y);
            putchar(c == RGB(255, 255, 255) ? '.' : c == RGB(128, 128, 128) ? 'o' : c == RGB(192, 192, 192) ? 'g'
                                                                                  : c == 0 ? '#' : '?');
            // The outline is the one-pixel ring from 1 to 14 in both directions; it encloses a 12
            // x 12 inside and leaves a white margin at row and column 0.
            bool outline = (x >= 1 && x <= 14 && (y == 1 || y == 14)) || (y >= 1 && y <= 14 && (x == 1 || x == 14));
            bool inBox = x >= 2 && x <= 13 && y >= 2 && y <= 13;
            if (outline) {
                wrong += c != RGB(128, 128, 128);
            } else if (!inBox) {
                wrong += c != RGB(255, 255, 255);
            } else {
                // The tick: black on its strokes, the inside colour away from them; the pen's
                // width decides the pixels in between.
                double px = x + 0.5, py = y + 0.5;
                // The tick is two strokes that meet at (7, 10), and the nearer one decides. Pixel
                // (7, 9) has its centre on the right stroke and must be black; pixel (2, 2) is
                // 22.5 away, squared, which is over 4, so it must have the inside colour.
                double closest = Distance(px, py, 7, 10, 4, 7);
                double other = Distance(px, py, 7, 10, 12, 5);
                if (other < closest) closest = other;
                if (!ticked || closest > 2.0 * 2.0) wrong += c != inside;
                else if (closest <= 0.5 * 0.5) wrong += c != 0;
                else wrong += c != 0 && c != inside;
                tickPixels += c == 0;
            }
        }
        putchar('\n');
    }
    CHECK_EQ(wrong, 0);
    if (ticked) CHECK(tickPixels >= 14);
    else CHECK_EQ(tickPixels, 0);

    // The label band: rows 1 to 14 from x 17 in the background colour, with the text on it.
    COLORREF background = (itemState & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
    int bandWrong = 0, textPixels = 0;
    // Rows 0 and 15 stay white even for a selected entry: the highlight fills only the 14 rows
    // between them.
    for (int x = 17; x < 40; ++x) {
        bandWrong += GetPixel(r.dc, x, 0) != RGB(255, 255, 255);
        bandWrong += GetPixel(r.dc, x, 15) != RGB(255, 255, 255);
        for (int y = 1; y < 15; ++y) textPixels += GetPixel(r.dc, x, y) != background;
    }
    CHECK_EQ(bandWrong, 0);
    CHECK(textPixels > 10);
    // The bottom right corner of the band lies clear of the label, so it shows the plain
    // background; the text count above would also pass on a band filled with the wrong colour.
    CHECK_EQ(GetPixel(r.dc, 39, 14), background);
    CHECK(GetPixel(r.dc, 16, 8) == RGB(255, 255, 255));

    // What the painter leaves selected and set.
    CHECK(GetCurrentObject(r.dc, OBJ_PEN) == GetStockObject(NULL_PEN));
    CHECK(GetCurrentObject(r.dc, OBJ_BRUSH) == GetStockObject(NULL_BRUSH));
    CHECK(GetCurrentObject(r.dc, OBJ_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    CHECK_EQ(GetTextColor(r.dc), RGB(0, 0, 0));
    CHECK_EQ(GetBkColor(r.dc), RGB(255, 255, 255));
    CHECK_EQ(GetBkMode(r.dc), OPAQUE);
    SelectObject(r.dc, GetStockObject(BLACK_PEN));
    // The list goes while `item` still exists, because it holds a pointer to it.
    DestroyWindow(list);
}

int main() {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "Check List Parent";
    RegisterClassA(&wc);
    // Visible, because a child of a hidden parent gets no painting and the draw count in
    // CheckToggles would stay zero.
    parent = CreateWindowExA(0, "Check List Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL, NULL,
                             wc.hInstance, NULL);
    CHECK(parent != NULL);

    CheckToggles();
    CheckEntryPicture(CHECK_UNCHECKED, 0, 0);
    CheckEntryPicture(CHECK_CHECKED, 0, 0);
    // The last two cases reach a grey inside by different routes, the third state and a disabled
    // entry, and both use the highlight colour behind the label.
    CheckEntryPicture(CHECK_THIRD_STATE, 0, ODS_SELECTED);
    CheckEntryPicture(CHECK_CHECKED, 1, ODS_SELECTED | ODS_FOCUS);

    DestroyWindow(parent);
    return winecheck::Finish("check_list_test");
}
