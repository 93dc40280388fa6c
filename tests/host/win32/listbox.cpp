// The single-selection list box, as Wine's and Windows' behave where the check list relies on
// them: the styles are taken at creation (changing GWL_STYLE later changes nothing), an owner-
// drawn list without LBS_HASSTRINGS keeps the LB_ADDSTRING value as item data, LB_SETCURSEL moves
// the caret, LB_SETCARETINDEX fails while there is a selection, a press selects the entry under
// the pointer (nothing below the last one), a double click only notifies, the arrow and page keys
// move caret and selection, and changed entries are redrawn at once through WM_DRAWITEM to the
// parent. Sorting (LBS_SORT) and multiple selection are not modelled: entries keep their order.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

#include <string>

namespace host {
namespace internal {
namespace {

const int kDefaultItemHeight = 16;

struct Entry {
    ULONG_PTR data;
    std::string text;
    int height;
};

struct ListBox : ControlState {
    DWORD style = 0;  // as created
    std::vector<Entry> entries;
    int caret = 0;
    int selected = -1;
    int top = 0;
    bool redraw = true;
    bool focused = false;
    bool captured = false;

    bool OwnerDraw() const { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool KeepsStrings() const { return !OwnerDraw() || (style & LBS_HASSTRINGS); }
    int Count() const { return (int)entries.size(); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
};

ListBox* Find(HWND window) {
    return ControlOf<ListBox>(window);
}

int ClientHeight(HWND window) {
    int w, h;
    ClientSize(window, &w, &h);
    return h;
}

// Top of entry i relative to the client area (negative above the first visible entry).
int EntryTop(const ListBox& list, int i) {
    int y = 0;
    if (i >= list.top)
        for (int k = list.top; k < i; ++k) y += list.entries[k].height;
    else
        for (int k = i; k < list.top; ++k) y -= list.entries[k].height;
    return y;
}

// The highest top index that still fills the client area with entries.
int MaxTop(const ListBox& list, int height) {
    int sum = 0;
    for (int i = list.Count() - 1; i >= 0; --i) {
        sum += list.entries[i].height;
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
    return n > 0 ? n : 1;
}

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

void Notify(HWND window, const ListBox& list, WORD code) {
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
    if (!always && !(list.style & LBS_NOTIFY)) return;
    HWND parent = GetParent(window);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongA(window, GWL_ID), code), (LPARAM)window);
}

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
    if (!list || !list->redraw || !list->OwnerDraw() || !IsVisibleOnScreen(window)) return;
    if (i >= 0) {
        if (!list->Valid(i)) return;
        int top = EntryTop(*list, i);
        if (top + list->entries[i].height <= 0 || top >= ClientHeight(window)) return;
    }
    HWND parent = GetParent(window);
    if (!parent) return;
    HDC dc = GetDC(window);
    DRAWITEMSTRUCT d;
    FillDrawItem(window, *list, i, action, dc, &d);
    SendMessageA(parent, WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
    ReleaseDC(window, dc);
}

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

void MoveCaret(HWND window, ListBox& list, int caret) {
    if (caret == list.caret) return;
    int old = list.caret;
    list.caret = caret;
    if (list.focused) {
        DrawNow(window, old, ODA_FOCUS);
        DrawNow(window, caret, ODA_FOCUS);
    }
}

void Select(HWND window, ListBox& list, int i) {
    if (i == list.selected) return;
    int old = list.selected;
    list.selected = i;
    if (old >= 0) DrawNow(window, old, ODA_SELECT);
    if (i >= 0) DrawNow(window, i, ODA_SELECT);
}

// ---- Message handlers ----

void OnCreate(HWND window, LPARAM createStruct) {
    RecordCreation(window, createStruct);
    WindowRecord* w = FindWindowRecord(window);
    if (!w) return;
    ListBox* list = new ListBox();
    list->style = (DWORD)((const CREATESTRUCTA*)createStruct)->style;
    w->control.reset(list);
}

// LB_ADDSTRING and LB_INSERTSTRING. An owner-drawn variable list asks its parent for the entry's
// height first, before the entry exists, as on Windows.
LRESULT AddEntry(HWND window, ListBox* list, bool append, int index, LPARAM value) {
    if (!append && index != -1 && (index < 0 || index > list->Count())) return LB_ERR;
    int at = append || index == -1 ? list->Count() : index;
    Entry e{0, std::string(), kDefaultItemHeight};
    if (list->KeepsStrings()) e.text = value ? (const char*)value : "";
    else e.data = (ULONG_PTR)value;
    if (list->style & LBS_OWNERDRAWVARIABLE) {
        MEASUREITEMSTRUCT m = {ODT_LISTBOX, (UINT)GetWindowLongA(window, GWL_ID), (UINT)at, 0,
                               (UINT)kDefaultItemHeight, e.data};
        HWND parent = GetParent(window);
        if (parent) SendMessageA(parent, WM_MEASUREITEM, (WPARAM)m.CtlID, (LPARAM)&m);
        list = Find(window);
        if (!list) return LB_ERR;
        e.height = m.itemHeight > 0 && m.itemHeight < 256 ? (int)m.itemHeight : kDefaultItemHeight;
    }
    list->entries.insert(list->entries.begin() + at, e);
    if (list->selected >= at) ++list->selected;
    if (list->caret >= at && list->Count() > 1) ++list->caret;
    InvalidateRect(window, NULL, TRUE);
    return at;
}

LRESULT DeleteEntry(HWND window, ListBox* list, int index) {
    if (!list->Valid(index)) return LB_ERR;
    list->entries.erase(list->entries.begin() + index);
    if (list->selected == index) list->selected = -1;
    else if (list->selected > index) --list->selected;
    if (list->caret > index || list->caret >= list->Count()) list->caret = list->caret > 0 ? list->caret - 1 : 0;
    ScrollTo(window, *list, list->top);
    InvalidateRect(window, NULL, TRUE);
    return list->Count();
}

LRESULT ResetContent(HWND window, ListBox* list) {
    list->entries.clear();
    list->caret = 0;
    list->selected = -1;
    list->top = 0;
    InvalidateRect(window, NULL, TRUE);
    return LB_OKAY;
}

// An owner-drawn list without strings gives its item data as the text.
LRESULT GetText(const ListBox* list, int index, LPARAM buffer) {
    if (!list->Valid(index) || !buffer) return LB_ERR;
    if (!list->KeepsStrings()) {
        *(ULONG_PTR*)buffer = list->entries[index].data;
        return sizeof(ULONG_PTR);
    }
    lstrcpyA((LPSTR)buffer, list->entries[index].text.c_str());
    return (LRESULT)list->entries[index].text.size();
}

// The entries and what they hold: count, item data, texts.
LRESULT EntryMessage(ListBox* list, UINT message, int index, LPARAM lParam) {
    switch (message) {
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
        return list->KeepsStrings() ? (LRESULT)list->entries[index].text.size() : (LRESULT)sizeof(ULONG_PTR);
    default:  // LB_GETTEXT
        return GetText(list, index, lParam);
    }
}

// Selection, caret and scrolling. LB_SETCURSEL moves the caret; LB_SETCARETINDEX fails while
// there is a selection (both as Wine's list box behaves).
LRESULT SelectionMessage(HWND window, ListBox* list, UINT message, int index, LPARAM lParam) {
    switch (message) {
    case LB_GETCURSEL:
        return list->selected;
    case LB_SETCURSEL:
        if (index == -1) {
            Select(window, *list, -1);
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
        MakeVisible(window, *list, index, lParam == 0);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return list->top;
    default:  // LB_SETTOPINDEX
        ScrollTo(window, *list, index);
        return LB_OKAY;
    }
}

// Entry rectangles and heights. An empty list gives the client area for entry 0, as Wine does.
LRESULT GeometryMessage(HWND window, ListBox* list, UINT message, int index, LPARAM lParam) {
    switch (message) {
    case LB_GETITEMRECT: {
        RECT* r = (RECT*)lParam;
        int w, h;
        ClientSize(window, &w, &h);
        if (list->Count() == 0 && index == 0) {
            if (r) *r = RECT{0, 0, w, h};
            return 1;
        }
        if (!list->Valid(index) || !r) return LB_ERR;
        int top = EntryTop(*list, index);
        *r = RECT{0, top, w, top + list->entries[index].height};
        return (r->bottom > 0 && r->top < h) ? 1 : 0;
    }
    case LB_GETITEMHEIGHT:
        if (list->Count() == 0) return kDefaultItemHeight;
        if (!list->Valid(index)) return LB_ERR;
        return list->entries[index].height;
    default:  // LB_SETITEMHEIGHT
        if (!list->Valid(index) || LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        list->entries[index].height = LOWORD(lParam);
        InvalidateRect(window, NULL, TRUE);
        return LB_OKAY;
    }
}

void OnFocus(HWND window, ListBox* list, bool focused) {
    list->focused = focused;
    DrawNow(window, list->Count() ? list->caret : -1, ODA_FOCUS);
    Notify(window, *list, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// A press selects the entry under the pointer (nothing below the last one); the release
// notifies. A double click only notifies.
void OnMouse(HWND window, ListBox* list, UINT message, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        if (GetFocus() != window) SetFocus(window);
        list = Find(window);
        if (!list) return;
        list->captured = true;
        int i = EntryAt(*list, (short)HIWORD(lParam));
        if (i >= 0) {
            MoveCaret(window, *list, i);
            Select(window, *list, i);
            MakeVisible(window, *list, i, false);
        }
    } else if (message == WM_LBUTTONDBLCLK) {
        list->captured = true;
        Notify(window, *list, LBN_DBLCLK);
    } else if (list->captured) {  // WM_LBUTTONUP
        list->captured = false;
        Notify(window, *list, LBN_SELCHANGE);
    }
}

// The arrow, page, Home and End keys move caret and selection together.
void OnKey(HWND window, ListBox* list, WPARAM key) {
    int n = list->Count();
    if (n == 0) return;
    int page = PageSize(*list, ClientHeight(window));
    int step = page - 1 > 0 ? page - 1 : 1;
    int caret = list->caret;
    switch (key) {
    case VK_UP:
        caret -= 1;
        break;
    case VK_DOWN:
        caret += 1;
        break;
    case VK_PRIOR:
        caret -= step;
        break;
    case VK_NEXT:
        caret += step;
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = n - 1;
        break;
    default:
        return;
    }
    if (caret < 0) caret = 0;
    if (caret >= n) caret = n - 1;
    MoveCaret(window, *list, caret);
    Select(window, *list, caret);
    MakeVisible(window, *list, caret, true);
    Notify(window, *list, LBN_SELCHANGE);
}

// Every visible entry goes to the parent as WM_DRAWITEM (owner-drawn lists); the rest of the
// client area below the entries is filled with the window colour.
void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    ListBox* list = Find(window);
    if (dc && list && list->redraw) {
        int w, h;
        ClientSize(window, &w, &h);
        HWND parent = GetParent(window);
        int y = 0;
        for (int i = list->top; i < list->Count() && y < h; ++i) {
            if (list->OwnerDraw() && parent) {
                DRAWITEMSTRUCT d;
                FillDrawItem(window, *list, i, ODA_DRAWENTIRE, dc, &d);
                SendMessageA(parent, WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
                list = Find(window);
                if (!list) break;
            }
            y += list->entries[i].height;
        }
        RECT below = {0, y, w, h};
        if (y < h) FillRect(dc, &below, (HBRUSH)(ULONG_PTR)(COLOR_WINDOW + 1));
    }
    EndPaint(window, &ps);
}

}  // namespace

bool ListBoxClientSize(HWND window, int* width, int* height) {
    ListBox* list = Find(window);
    WindowRecord* w = FindWindowRecord(window);
    if (!list || !w) return false;
    int border = (w->style & WS_BORDER) ? 1 : 0;
    int cw = w->width - 2 * border, ch = w->height - 2 * border;
    int total = 0;
    for (const Entry& e : list->entries) total += e.height;
    if ((w->style & WS_VSCROLL) && ((list->style & LBS_DISABLENOSCROLL) || total > ch)) cw -= kScrollBarWidth;
    *width = cw > 0 ? cw : 0;
    *height = ch > 0 ? ch : 0;
    return true;
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        OnCreate(window, lParam);
        return TRUE;
    }
    ListBox* list = Find(window);
    if (!list) return DefWindowProcA(window, message, wParam, lParam);
    int index = (int)wParam;
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
        return AddEntry(window, list, message == LB_ADDSTRING, index, lParam);
    case LB_DELETESTRING:
        return DeleteEntry(window, list, index);
    case LB_RESETCONTENT:
        return ResetContent(window, list);
    case LB_GETCOUNT:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_GETTEXTLEN:
    case LB_GETTEXT:
        return EntryMessage(list, message, index, lParam);
    case LB_GETCURSEL:
    case LB_SETCURSEL:
    case LB_GETSEL:
    case LB_GETCARETINDEX:
    case LB_SETCARETINDEX:
    case LB_GETTOPINDEX:
    case LB_SETTOPINDEX:
        return SelectionMessage(window, list, message, index, lParam);
    case LB_GETITEMRECT:
    case LB_GETITEMHEIGHT:
    case LB_SETITEMHEIGHT:
        return GeometryMessage(window, list, message, index, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        OnFocus(window, list, message == WM_SETFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, NULL, TRUE);
        return 0;
    case WM_SETREDRAW:
        list->redraw = wParam != 0;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        OnMouse(window, list, message, lParam);
        return 0;
    case WM_KEYDOWN:
        OnKey(window, list, wParam);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window, &r);
        FillRect((HDC)wParam, &r, (HBRUSH)(ULONG_PTR)(COLOR_WINDOW + 1));
        return 1;
    }
    case WM_PAINT:
        OnPaint(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace internal
}  // namespace host
