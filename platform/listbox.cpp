// The single-selection list box, as Wine's and Windows' behave where the check list relies on
// them: the styles are taken at creation (changing GWL_STYLE later changes nothing), an owner-
// drawn list without LBS_HASSTRINGS keeps the LB_ADDSTRING value as item data, LB_SETCURSEL moves
// the caret, LB_SETCARETINDEX fails while there is a selection, a press selects the entry under
// the pointer (nothing below the last one), a double click only notifies, the arrow and page keys
// move caret and selection, and changed entries are redrawn at once through WM_DRAWITEM to the
// parent. Sorting (LBS_SORT) and multiple selection are not modelled: entries keep their order.
#include "platform/host_ui.h"
#include "platform/host_internal.h"
#include "platform/ui_internal.h"

#include <map>
#include <string>

namespace host {
namespace internal {
namespace {

// Height of every entry unless a variable-height list measures another or LB_SETITEMHEIGHT changes
// it. It is also the proposal in WM_MEASUREITEM and the answer to LB_GETITEMHEIGHT on an empty
// list.
const int kDefaultItemHeight = 16;

// Which member carries the added value depends on KeepsStrings: `text` when strings are kept,
// otherwise `data`. A list with strings starts with data 0, and LB_SETITEMDATA can change it in
// either kind.
struct Entry {
    ULONG_PTR data;
    std::string text;
    int height;
};

// State of one list box window. `selected` is -1 when nothing is selected, while `caret` and `top`
// are indexes that stay at 0 in an empty list, so code that uses them must check Count() or
// Valid() first.
struct ListBox {
    DWORD style = 0;  // as created
    std::vector<Entry> entries;
    int caret = 0;
    int selected = -1;
    int top = 0;
    bool redraw = true;
    bool focused = false;
    bool captured = false;

    bool OwnerDraw() const { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // A plain list keeps strings whatever its style says; LBS_HASSTRINGS matters only for an
    // owner-drawn one.
    bool KeepsStrings() const { return !OwnerDraw() || (style & LBS_HASSTRINGS); }
    int Count() const { return (int)entries.size(); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
};

// Pointers into a std::map stay good until their own entry is erased, which happens on
// WM_NCDESTROY. Any message sent to the parent may destroy the window, so the procedure calls Find
// again before it goes on with the list.
std::map<HWND, ListBox> lists;

void ResetListBoxes() {
    lists.clear();
}
ResetHook listBoxReset(ResetListBoxes);

// Gives null before WM_NCCREATE, after WM_NCDESTROY and for windows of other classes.
// ListBoxClientSize relies on this to tell list boxes from the rest.
ListBox* Find(HWND window) {
    auto it = lists.find(window);
    return it == lists.end() ? nullptr : &it->second;
}

int ClientHeight(HWND window) {
    int w, h;
    ClientSize(window, &w, &h);
    return h;
}

// Top of entry i relative to the client area (negative above the first visible entry).
int EntryTop(const ListBox& list, int i) {
    // With heights of 16 and top index 2, entry 4 lies at 32 and entry 1 at -16.
    int y = 0;
    if (i >= list.top)
        for (int k = list.top; k < i; ++k) y += list.entries[k].height;
    else
        for (int k = i; k < list.top; ++k) y -= list.entries[k].height;
    return y;
}

// The highest top index that still fills the client area with entries.
int MaxTop(const ListBox& list, int height) {
    // Adds heights from the last entry upwards until they no longer fit. Ten entries of 16 in 50
    // pixels: 16, 32, 48, then 64 at index 6 is too much, so the answer is 7 and entries 7 to 9
    // show. An empty list gives 0.
    int sum = 0;
    for (int i = list.Count() - 1; i >= 0; --i) {
        sum += list.entries[i].height;
        // When the last entry alone is taller than the client area, i + 1 would lie past the end,
        // so the last index is the answer.
        if (sum > height) return i + 1 < list.Count() ? i + 1 : list.Count() - 1;
    }
    return 0;
}

// Entries wholly visible from the top index, at least one.
int PageSize(const ListBox& list, int height) {
    int n = 0, sum = 0;
    for (int i = list.top; i < list.Count(); ++i) {
        sum += list.entries[i].height;
        if (sum > height) break;
        ++n;
    }
    // A page of 0 would leave the page keys without a step, so an entry taller than the client
    // area still counts as one.
    return n > 0 ? n : 1;
}

// Index of the entry at client coordinate y, or -1 above the client area and below the last entry.
// The local `top` is in pixels, list.top is an index.
int EntryAt(const ListBox& list, int y) {
    if (y < 0) return -1;
    int top = 0;
    for (int i = list.top; i < list.Count(); ++i) {
        int bottom = top + list.entries[i].height;
        if (y < bottom) return i;
        top = bottom;
    }
    return -1;
}

// Focus changes are reported even without LBS_NOTIFY, everything else only with it. The send is
// synchronous and the parent may destroy the list box meanwhile, so callers return straight after
// it and do not touch the list again.
void Notify(HWND window, const ListBox& list, WORD code) {
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
    if (!always && !(list.style & LBS_NOTIFY)) return;
    HWND parent = GetParent(window);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongA(window, GWL_ID), code), (LPARAM)window);
}

// Fills the structure from the current state, so callers must update caret, selection and focus
// before they draw. An index outside the list, such as -1, leaves itemData 0 and takes a rectangle
// of the default height.
void FillDrawItem(HWND window, const ListBox& list, int i, UINT action, HDC dc, DRAWITEMSTRUCT* d) {
    int w, h;
    ClientSize(window, &w, &h);
    d->CtlType = ODT_LISTBOX;
    d->CtlID = (UINT)GetWindowLongA(window, GWL_ID);
    d->itemID = (UINT)i;
    d->itemAction = action;
    d->itemState = 0;
    d->hwndItem = window;
    d->hDC = dc;
    if (list.Valid(i)) {
        int top = EntryTop(list, i);
        d->rcItem = RECT{0, top, w, top + list.entries[i].height};
        d->itemData = list.entries[i].data;
        if (i == list.selected) d->itemState |= ODS_SELECTED;
    } else {  // an empty list with the focus: only a focus rectangle can be drawn
        d->rcItem = RECT{0, 0, w, kDefaultItemHeight};
        d->itemData = 0;
    }
    if (list.focused && i == list.caret) d->itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(window)) d->itemState |= ODS_DISABLED;
}

// Redraws one entry now (or, with i = -1, the focus of an empty list), as a list box does when
// its selection or focus changes.
void DrawNow(HWND window, int i, UINT action) {
    ListBox* list = Find(window);
    // Only owner-drawn lists are drawn at once. While redrawing is off or the window is hidden,
    // the state still changes but nothing is sent.
    if (!list || !list->redraw || !list->OwnerDraw() || !IsVisibleOnScreen(window)) return;
    if (i >= 0) {
        if (!list->Valid(i)) return;
        int top = EntryTop(*list, i);
        // Skips an entry that lies wholly outside: in 48 pixels an entry starting at 48 is not
        // drawn, one starting at 47 is.
        if (top + list->entries[i].height <= 0 || top >= ClientHeight(window)) return;
    }
    HWND parent = GetParent(window);
    if (!parent) return;
    HDC dc = GetDC(window);
    DRAWITEMSTRUCT d;
    FillDrawItem(window, *list, i, action, dc, &d);
    // The structure lives on this stack frame and the context is released below, so the parent can
    // use both only while it handles the message.
    SendMessageA(parent, WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
    ReleaseDC(window, dc);
}

// Sets the top index, held between 0 and MaxTop. A real change marks the whole window for painting
// instead of moving pixels; an unchanged index costs no repaint.
void ScrollTo(HWND window, ListBox& list, int top) {
    int max = MaxTop(list, ClientHeight(window));
    if (top > max) top = max;
    if (top < 0) top = 0;
    if (top != list.top) {
        list.top = top;
        InvalidateRect(window, NULL, TRUE);
    }
}

// Scrolls until entry i shows: wholly, or at least in part.
void MakeVisible(HWND window, ListBox& list, int i, bool wholly) {
    if (!list.Valid(i)) return;
    int height = ClientHeight(window);
    int top = list.top;
    if (i < top) {
        top = i;
    } else {
        // The search runs on a copy, so the list's own top index changes only in ScrollTo, which
        // also invalidates. With heights of 16, 40 pixels and top 0, entry 3 needs top 2 to show
        // wholly (16 + 16 <= 40), but top 1 is enough to show it in part (32 < 40).
        ListBox probe = list;
        while (probe.top < i) {
            int t = EntryTop(probe, i);
            bool shows = wholly ? t + probe.entries[i].height <= height : t < height;
            if (shows) break;
            ++probe.top;
        }
        top = probe.top;
    }
    ScrollTo(window, list, top);
}

// The new caret is stored before drawing, so the old entry is drawn without ODS_FOCUS and the new
// one with it. Without the focus neither looks different, so nothing is drawn.
void MoveCaret(HWND window, ListBox& list, int caret) {
    if (caret == list.caret) return;
    int old = list.caret;
    list.caret = caret;
    if (list.focused) {
        DrawNow(window, old, ODA_FOCUS);
        DrawNow(window, caret, ODA_FOCUS);
    }
}

// Stores the selection first, for the same reason as MoveCaret; i = -1 clears it. It sends no
// notification: the mouse and key handlers do that themselves, and LB_SETCURSEL stays silent.
void Select(HWND window, ListBox& list, int i) {
    if (i == list.selected) return;
    int old = list.selected;
    list.selected = i;
    if (old >= 0) DrawNow(window, old, ODA_SELECT);
    if (i >= 0) DrawNow(window, i, ODA_SELECT);
}

}  // namespace

// Client size without border and scroll bar, or false when the window is not a list box, which
// sends ClientSize on to its general rule.
bool ListBoxClientSize(HWND window, int* width, int* height) {
    ListBox* list = Find(window);
    if (!list) return false;
    Geometry g;
    GeometryOf(window, &g);
    DWORD style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    int border = (style & WS_BORDER) ? 1 : 0;
    int w = g.width - 2 * border, h = g.height - 2 * border;
    int total = 0;
    for (const Entry& e : list->entries) total += e.height;
    // The bar takes its width when the entries overflow the height, or always with
    // LBS_DISABLENOSCROLL. Adding or removing entries can therefore change the client width: 120
    // wide with a border and a 17 pixel bar, it goes from 118 to 101.
    if ((style & WS_VSCROLL) && ((list->style & LBS_DISABLENOSCROLL) || total > h)) w -= kScrollBarWidth;
    *width = w > 0 ? w : 0;
    *height = h > 0 ? h : 0;
    return true;
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creates the state that all other messages need. RecordCreation stores the geometry from
    // which the client size is computed.
    if (message == WM_NCCREATE) {
        RecordCreation(window, lParam);
        ListBox list;
        list.style = (DWORD)((const CREATESTRUCTA*)lParam)->style;
        lists[window] = list;
        return TRUE;
    }
    ListBox* list = Find(window);
    if (!list) return DefWindowProcA(window, message, wParam, lParam);
    // The cast turns a wParam of -1 back into a negative index, which the range checks below
    // depend on. It means something only for messages that carry an index.
    int index = (int)wParam;

    switch (message) {
    case WM_NCDESTROY:
        // The state goes together with geometry, surface and paint state, so a later window with
        // the same handle value starts afresh.
        lists.erase(window);
        ForgetWindow(window);
        return 0;

    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // For LB_INSERTSTRING, -1 means append, and an index equal to the count is valid as well.
        if (message == LB_INSERTSTRING && index != -1 && (index < 0 || index > list->Count())) return LB_ERR;
        int at = message == LB_ADDSTRING ? list->Count() : (index == -1 ? list->Count() : index);
        // The measuring request goes to the parent before the entry exists, as on Windows.
        Entry e{0, std::string(), kDefaultItemHeight};
        if (list->KeepsStrings()) e.text = lParam ? (const char*)lParam : "";
        else e.data = (ULONG_PTR)lParam;
        if (list->style & LBS_OWNERDRAWVARIABLE) {
            MEASUREITEMSTRUCT m = {ODT_LISTBOX, (UINT)GetWindowLongA(window, GWL_ID), (UINT)at, 0,
                                   (UINT)kDefaultItemHeight, e.data};
            HWND parent = GetParent(window);
            if (parent) SendMessageA(parent, WM_MEASUREITEM, (WPARAM)m.CtlID, (LPARAM)&m);
            // The parent ran code while measuring and may have destroyed this window, so the old
            // pointer must not be used.
            list = Find(window);
            if (!list) return LB_ERR;
            // Takes a measured height from 1 to 255; 0 or anything larger falls back to the
            // default.
            e.height = m.itemHeight > 0 && m.itemHeight < 256 ? (int)m.itemHeight : kDefaultItemHeight;
        }
        list->entries.insert(list->entries.begin() + at, e);
        // Selection and caret stay on their entries: with entry 2 selected, inserting at 1 makes
        // it 3. No selection (-1) is below every position and stays. The caret does not move for
        // the first entry, as it would then point past the end.
        if (list->selected >= at) ++list->selected;
        if (list->caret >= at && list->Count() > 1) ++list->caret;
        InvalidateRect(window, NULL, TRUE);
        return at;
    }
    case LB_DELETESTRING: {
        if (!list->Valid(index)) return LB_ERR;
        list->entries.erase(list->entries.begin() + index);
        if (list->selected == index) list->selected = -1;
        else if (list->selected > index) --list->selected;
        // A caret behind the removed entry moves down with its entry. If the caret's own entry
        // goes, it keeps its index and so lands on the next one, or steps back when the last went:
        // caret 3 of four becomes 2.
        if (list->caret > index || list->caret >= list->Count()) list->caret = list->caret > 0 ? list->caret - 1 : 0;
        // Fewer entries can lower the highest allowed top index, so the present one is clamped
        // again.
        ScrollTo(window, *list, list->top);
        InvalidateRect(window, NULL, TRUE);
        return list->Count();
    }
    case LB_RESETCONTENT:
        list->entries.clear();
        list->caret = 0;
        list->selected = -1;
        list->top = 0;
        InvalidateRect(window, NULL, TRUE);
        return LB_OKAY;
    case LB_GETCOUNT:
        return list->Count();
    case LB_GETITEMDATA:
        return list->Valid(index) ? (LRESULT)list->entries[index].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!list->Valid(index)) return LB_ERR;
        list->entries[index].data = (ULONG_PTR)lParam;
        return LB_OKAY;
    case LB_GETTEXTLEN:
        if (!list->Valid(index)) return LB_ERR;
        // Characters without the terminating zero. Without strings it is the size of the item data
        // that LB_GETTEXT writes, so a buffer must hold at least that many bytes.
        return list->KeepsStrings() ? (LRESULT)list->entries[index].text.size() : (LRESULT)sizeof(ULONG_PTR);
    case LB_GETTEXT: {
        if (!list->Valid(index) || !lParam) return LB_ERR;
        if (!list->KeepsStrings()) {  // an owner-drawn list without strings gives the item data
            *(ULONG_PTR*)lParam = list->entries[index].data;
            return sizeof(ULONG_PTR);
        }
        lstrcpyA((LPSTR)lParam, list->entries[index].text.c_str());
        return (LRESULT)list->entries[index].text.size();
    }
    case LB_GETCURSEL:
        return list->selected;
    case LB_SETCURSEL:
        if (index == -1) {
            Select(window, *list, -1);
            // LB_ERR is the normal answer to clearing the selection, not a failure. The caret
            // stays where it was.
            return LB_ERR;
        }
        if (!list->Valid(index)) return LB_ERR;
        MoveCaret(window, *list, index);
        Select(window, *list, index);
        MakeVisible(window, *list, index, false);
        return index;
    case LB_GETSEL:
        return list->Valid(index) ? (index == list->selected ? 1 : 0) : LB_ERR;
    case LB_GETCARETINDEX:
        return list->caret;
    case LB_SETCARETINDEX:
        if (list->selected != -1 || !list->Valid(index)) return LB_ERR;
        MoveCaret(window, *list, index);
        // A zero lParam asks for the whole entry to show; otherwise a visible part is enough.
        MakeVisible(window, *list, index, lParam == 0);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return list->top;
    case LB_SETTOPINDEX:
        // ScrollTo clamps the index, so one out of range still succeeds.
        ScrollTo(window, *list, index);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        RECT* r = (RECT*)lParam;
        int w, h;
        ClientSize(window, &w, &h);
        if (list->Count() == 0 && index == 0) {  // Wine gives the client area here
            if (r) *r = RECT{0, 0, w, h};
            return 1;
        }
        if (!list->Valid(index) || !r) return LB_ERR;
        int top = EntryTop(*list, index);
        *r = RECT{0, top, w, top + list->entries[index].height};
        // The rectangle is filled in either case; the result tells whether any part of the entry
        // is in the client area.
        return (r->bottom > 0 && r->top < h) ? 1 : 0;
    }
    case LB_GETITEMHEIGHT:
        if (list->Count() == 0) return kDefaultItemHeight;
        if (!list->Valid(index)) return LB_ERR;
        return list->entries[index].height;
    case LB_SETITEMHEIGHT:
        if (!list->Valid(index) || LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        list->entries[index].height = LOWORD(lParam);
        InvalidateRect(window, NULL, TRUE);
        return LB_OKAY;

    case WM_GETDLGCODE:
        // Tells the dialog manager to leave arrow keys and characters to the list instead of using
        // them for navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        // Set before drawing, so that the caret entry is drawn with ODS_FOCUS; WM_KILLFOCUS clears
        // it first for the opposite effect.
        list->focused = true;
        DrawNow(window, list->Count() ? list->caret : -1, ODA_FOCUS);
        Notify(window, *list, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        list->focused = false;
        DrawNow(window, list->Count() ? list->caret : -1, ODA_FOCUS);
        Notify(window, *list, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, NULL, TRUE);
        return 0;
    case WM_SETREDRAW:
        // Turning redrawing on again does not mark the window, so a caller that changed entries
        // meanwhile must invalidate it.
        list->redraw = wParam != 0;
        return 0;

    case WM_LBUTTONDOWN: {
        if (GetFocus() != window) SetFocus(window);
        // SetFocus can run the parent's code through the focus notifications, so the list is
        // looked up again.
        list = Find(window);
        if (!list) return 0;
        list->captured = true;
        // The cast to short keeps a position above the window negative: 0xFFFB is -5, which hits
        // no entry.
        int i = EntryAt(*list, (short)HIWORD(lParam));
        if (i >= 0) {
            MoveCaret(window, *list, i);
            Select(window, *list, i);
            MakeVisible(window, *list, i, false);
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        list->captured = true;
        Notify(window, *list, LBN_DBLCLK);
        return 0;
    case WM_LBUTTONUP:
        // Only a release that follows a press notifies, but it does so even if the selection is
        // unchanged or the press hit no entry. A double click thus gives LBN_SELCHANGE, LBN_DBLCLK
        // and LBN_SELCHANGE again.
        if (list->captured) {
            list->captured = false;
            Notify(window, *list, LBN_SELCHANGE);
        }
        return 0;
    case WM_KEYDOWN: {
        int n = list->Count();
        if (n == 0) return 0;
        int page = PageSize(*list, ClientHeight(window));
        int caret = list->caret;
        switch (wParam) {
        case VK_UP:
            caret -= 1;
            break;
        case VK_DOWN:
            caret += 1;
            break;
        case VK_PRIOR:
            // A page step is one less than the page, so one entry stays in view as overlap: a page
            // of 3 moves by 2. A page of 1 or 2 moves by 1.
            caret -= page - 1 > 0 ? page - 1 : 1;
            break;
        case VK_NEXT:
            caret += page - 1 > 0 ? page - 1 : 1;
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = n - 1;
            break;
        default:
            return 0;
        }
        // Steps beyond either end stop at the first or last entry. The notification below is sent
        // even then, for instance for the up key on entry 0.
        if (caret < 0) caret = 0;
        if (caret >= n) caret = n - 1;
        MoveCaret(window, *list, caret);
        Select(window, *list, caret);
        MakeVisible(window, *list, caret, true);
        Notify(window, *list, LBN_SELCHANGE);
        return 0;
    }
    case WM_CHAR:
        return 0;

    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window, &r);
        FillRect((HDC)wParam, &r, (HBRUSH)(ULONG_PTR)(COLOR_WINDOW + 1));
        // A nonzero result tells BeginPaint that the background is done.
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        // BeginPaint may send WM_ERASEBKGND, so the list is looked up again before use.
        list = Find(window);
        if (dc && list && list->redraw) {
            int w, h;
            ClientSize(window, &w, &h);
            HWND parent = GetParent(window);
            int y = 0;
            // Starts at the top index with y = 0 and stops at the first entry that begins below
            // the client area; one cut off at the bottom is still drawn.
            for (int i = list->top; i < list->Count() && y < h; ++i) {
                if (list->OwnerDraw() && parent) {
                    DRAWITEMSTRUCT d;
                    FillDrawItem(window, *list, i, ODA_DRAWENTIRE, dc, &d);
                    SendMessageA(parent, WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
                    list = Find(window);
                    // The window went away while the parent drew. Leaving the loop avoids the null
                    // pointer, and EndPaint still releases the context.
                    if (!list) break;
                }
                y += list->entries[i].height;
            }
            // Covers what lies under the last entry, where removed entries may still be on the
            // surface if no erase was asked for. Three entries of 16 in 100 pixels leave 48 to
            // 100.
            RECT below = {0, y, w, h};
            if (y < h) FillRect(dc, &below, (HBRUSH)(ULONG_PTR)(COLOR_WINDOW + 1));
        }
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace internal
}  // namespace host
