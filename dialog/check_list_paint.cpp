// Painting one check list entry: a white entry, a grey box (filled grey for a third-state or
// disabled item), a black tick for a checked or third-state one, and the label, highlighted when
// the entry is selected. The box column stays white.
#include "dialog/check_list.h"

#define BOX_OUTLINE_COLOR RGB(128, 128, 128)
#define LABEL_OFFSET 17  // from the entry's left edge: the box (15) and a gap of 2

void DrawCheckListItem(HWND list, const DRAWITEMSTRUCT* request) {
    GCheckListITEM* item = GetCheckListItem(list, (int)request->itemID);
    if (!item) return;
    HDC dc = request->hDC;
    const RECT& entry = request->rcItem;

    SelectObject(dc, GetStockObject(NULL_PEN));
    FillRect(dc, &entry, (HBRUSH)GetStockObject(WHITE_BRUSH));

    RECT box = {entry.left + 1, entry.top + 1, entry.left + 15, entry.bottom - 1};
    if (item->state == CHECK_THIRD_STATE || item->disabled) {
        RECT inside = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        FillRect(dc, &inside, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    }

    HPEN outline = CreatePen(PS_SOLID, 1, BOX_OUTLINE_COLOR);
    if (outline) {
        HGDIOBJ previous = SelectObject(dc, outline);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, previous);
        DeleteObject(outline);
    }

    if (item->state == CHECK_CHECKED || item->state == CHECK_THIRD_STATE) {
        int cx = (box.left + box.right) / 2 - 1;
        int cy = (box.top + box.bottom) / 2 + 2;
        HPEN tick = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        if (tick) {
            HGDIOBJ previous = SelectObject(dc, tick);
            MoveToEx(dc, cx, cy, NULL);
            LineTo(dc, cx - 3, cy - 3);
            MoveToEx(dc, cx, cy, NULL);
            LineTo(dc, cx + 5, cy - 5);
            SelectObject(dc, previous);
            DeleteObject(tick);
        }
    }

    RECT label = {box.right + 2, entry.top + 1, entry.right, entry.bottom - 1};
    SelectObject(dc, GetStockObject((GetVersion() & 0x0F) >= 4 ? DEFAULT_GUI_FONT : SYSTEM_FONT));
    BOOL selected = (request->itemState & ODS_SELECTED) != 0;
    COLORREF textColor;
    if (item->disabled) textColor = GetSysColor(COLOR_GRAYTEXT);
    else if (selected) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    else textColor = GetSysColor(COLOR_BTNTEXT);
    SetTextColor(dc, textColor);
    SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255));
    LPCSTR text = item->text ? item->text : "";
    ExtTextOutA(dc, entry.left + LABEL_OFFSET, entry.top + 1, ETO_OPAQUE, &label, text, (UINT)lstrlenA(text), NULL);

    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
}
