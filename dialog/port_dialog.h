// The port dialog: the user names a new port and picks the port's destinations in a check list.
#pragma once

#include "dialog/check_list_item.h"

// The dialog's parameter and result record. It owns `selected` alone: a block of the process heap
// (HeapAlloc, so that whoever fills it may grow it with HeapReAlloc), released by the destructor
// and by StoreSelection when a new array replaces it. Everything else belongs to the caller.
// A record starts all zero.
struct GetConfigDATA {
    LPCSTR title;                // the dialog's caption
    LPCSTR monitorName;          // shown in control 201
    int portCount;               // candidate destination ports
    const PORT_INFO_2A* ports;   // portCount entries; only pPortName is read
    int nameEditable;            // nonzero while a port is being added
    LPSTR portName;              // the caller's 64-byte name buffer
    int selectedCount;           // entries of `selected`
    int* selected;               // indices into `ports`, or null

    GetConfigDATA();
    ~GetConfigDATA();
    GetConfigDATA(const GetConfigDATA&) = delete;
    GetConfigDATA& operator=(const GetConfigDATA&) = delete;
};

static_assert(sizeof(GetConfigDATA) == 32, "eight pointers and 32-bit integers");

// Makes `selected` (count entries, a process-heap block or null) the record's selection and
// releases the array it held before.
void StoreSelection(GetConfigDATA* config, int* selected, int count);

// The open dialog's record, items (item i for candidate i, null once destroyed) and check list,
// set at WM_INITDIALOG; one port dialog can be open at a time.
extern GetConfigDATA* dialogConfig;
extern GCheckListITEM* dialogItems;
extern HWND dialogList;

// The dialog procedure for template 1; the creation parameter is the GetConfigDATA. OK ends the
// dialog with IDOK after the record has taken the chosen name (when it may be edited) and the
// ticked candidates in ascending order; a taken name is refused with a message and the dialog
// stays open. Cancel ends it with IDCANCEL and leaves the record as it was. A template without
// the check list, or no memory for the items, ends the dialog at once with -1.
INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
