// The check list control: entries, subclassing, toggling by key and mouse, refresh.
#include "dialog/check_list.h"

// The style bits the check list needs (notify, owner-drawn variable, no integral height) and the
// ones it cannot have (sorting, strings).
#define CHECK_LIST_STYLE_SET (LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT)
#define CHECK_LIST_STYLE_CLEAR (LBS_SORT | LBS_HASSTRINGS)

// The sum of the set bits is 0x001 + 0x020 + 0x100 = 0x121 and of the cleared ones 0x002 + 0x040 =
// 0x42. They share no bit, so SubclassCheckList may apply them in either order.
static_assert(CHECK_LIST_STYLE_SET == 0x121 && CHECK_LIST_STYLE_CLEAR == 0x42, "list box style bits");

GCheckListITEM* GetCheckListItem(HWND list, int index) {
    // A failed count is LB_ERR (-1), which puts every index out of range. The check keeps the
    // LB_ERR of a bad index from being cast to a pointer.
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) return NULL;
    return (GCheckListITEM*)SendMessageA(list, LB_GETITEMDATA, (WPARAM)index, 0);
}

LRESULT AddCheckListItem(HWND list, GCheckListITEM* item) {
    // In an owner-drawn list box without strings, lParam itself becomes the entry's item data,
    // which is where GetCheckListItem finds the pointer again.
    return SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)item);
}

LRESULT InsertCheckListItem(HWND list, int index, GCheckListITEM* item) {
    return SendMessageA(list, LB_INSERTSTRING, (WPARAM)index, (LPARAM)item);
}

void SubclassCheckList(HWND list) {
    LONG_PTR previous = GetWindowLongPtrA(list, GWLP_WNDPROC);
    SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)CheckListWndProc);
    SetWindowLongPtrA(list, GWLP_USERDATA, previous);
    LONG style = GetWindowLongA(list, GWL_STYLE);
    SetWindowLongA(list, GWL_STYLE, (style | CHECK_LIST_STYLE_SET) & ~CHECK_LIST_STYLE_CLEAR);
}

void RefreshCheckList(HWND list) {
    // Both positions are read before anything changes, and put back while redrawing is off.
    LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    LRESULT selection = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(list, NULL, TRUE);
    SendMessageA(list, LB_SETTOPINDEX, (WPARAM)top, 0);
    if (selection != LB_ERR) SendMessageA(list, LB_SETCURSEL, (WPARAM)selection, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

// The item under the caret that the user may toggle, or null.
static GCheckListITEM* CaretItem(HWND list, LRESULT* caret) {
    *caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
    if (*caret < 0) return NULL;
    return GetCheckListItem(list, (int)*caret);
}

static void ToggleByKey(HWND list, WPARAM character) {
    LRESULT caret;
    GCheckListITEM* item = CaretItem(list, &caret);
    if (!item || !item->IsEnabled()) return;
    if (character != ' ') return;
    item->Toggle();
    RefreshCheckList(list);
    HWND parent = GetParent(list);
    if (parent) {
        // The id goes in the low word and LBN_SELCHANGE (1) in the high word: control 5 gives
        // 0x10005. The list box sends no such notice for a selection set by message, so it is
        // posted here.
        WPARAM command = (WPARAM)(GetDlgCtrlID(list) & 0xFFFF) + ((WPARAM)LBN_SELCHANGE << 16);
        PostMessageA(parent, WM_COMMAND, command, (LPARAM)list);
    }
}

static void ToggleByPress(HWND list, LPARAM point) {
    LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
    if (caret < 0) return;
    RECT entry = {0, 0, 0, 0};
    SendMessageA(list, LB_GETITEMRECT, (WPARAM)caret, (LPARAM)&entry);
    GCheckListITEM* item = GetCheckListItem(list, (int)caret);
    if (!item || !item->IsEnabled()) return;
    unsigned x = LOWORD(point), y = HIWORD(point);
    // An x of 14 toggles and 15 does not. The bottom check ignores a press in the empty space
    // below the caret entry. As unsigned words, negative coordinates become large and fall
    // outside.
    if (x < CHECK_BOX_COLUMN && (LONG)y < entry.bottom) {
        item->Toggle();
        RefreshCheckList(list);
    }
}

LRESULT CALLBACK CheckListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = (WNDPROC)GetWindowLongPtrA(list, GWLP_USERDATA);
    if (message == WM_CHAR) {
        ToggleByKey(list, wParam);
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        LRESULT result = CallWindowProcA(previous, list, message, wParam, lParam);
        ToggleByPress(list, lParam);
        return result;
    }
    return CallWindowProcA(previous, list, message, wParam, lParam);
}
