// The check list: an owner-drawn list box without strings and unsorted, whose entries carry
// GCheckListITEM pointers as item data. The owner creates the items, adds them in order, forwards
// every WM_DRAWITEM to DrawCheckListItem and destroys the items when it is done with the list;
// the list neither copies nor frees them.
#pragma once

#include "dialog/check_list_item.h"

// The box column: a press left of this x toggles the entry under the caret.
#define CHECK_BOX_COLUMN 15

// The item of entry `index`, or null when the list has no such entry.
GCheckListITEM* GetCheckListItem(HWND list, int index);
// The list's answers to LB_ADDSTRING and LB_INSERTSTRING: the new entry's index or an error code.
LRESULT AddCheckListItem(HWND list, GCheckListITEM* item);
LRESULT InsertCheckListItem(HWND list, int index, GCheckListITEM* item);
// Installs CheckListWndProc on an existing list box (the previous procedure goes to the window's
// user-data slot, which nothing else may use) and sets the check list's style bits. Once per
// list, before any entry is added.
void SubclassCheckList(HWND list);
// The space key toggles the caret entry and posts WM_COMMAND (control id, LBN_SELCHANGE, the
// list) to the parent; a press in the box column toggles it silently. Character messages never
// reach the list's own procedure.
LRESULT CALLBACK CheckListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// Repaints the whole list and keeps its first visible entry and its selection.
void RefreshCheckList(HWND list);
// Paints one entry for a WM_DRAWITEM request: box, tick, label.
void DrawCheckListItem(HWND list, const DRAWITEMSTRUCT* request);
