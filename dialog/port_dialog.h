// The port dialog: the user names a new port and picks the port's destinations in a check list.
#pragma once

#include "dialog/check_list_item.h"

// The dialog's parameter and result record. It owns `selected` alone: a block of the process heap
// (HeapAlloc, so that whoever fills it may grow it with HeapReAlloc), released by the destructor
// and by StoreSelection when a new array replaces it. Everything else belongs to the caller.
// A record starts all zero.
//
// The dialog asks `nameCheck`, when the caller gives one, whether a typed name is taken: TRUE
// when it could tell, with *taken set; FALSE when it could not (the name is then let through,
// and whoever stores the port checks again).
typedef BOOL (*PortNameCHECK)(LPCSTR name, BOOL* taken);

struct GetConfigDATA {
    LPCSTR title;                // the dialog's caption
    LPCSTR monitorName;          // shown in control 201
    int portCount;               // candidate destination ports
    const PORT_INFO_2A* ports;   // portCount entries; only pPortName is read
    int nameEditable;            // nonzero while a port is being added
    LPSTR portName;              // the caller's 64-byte name buffer
    int selectedCount;           // entries of `selected`
    int* selected;               // indices into `ports`, or null
    PortNameCHECK nameCheck;     // whether a typed name is taken; null: every name is free
    int missingCount;            // the last entries of `ports` are stored names no port has now

    GetConfigDATA();
    ~GetConfigDATA();
    GetConfigDATA(const GetConfigDATA&) = delete;
    GetConfigDATA& operator=(const GetConfigDATA&) = delete;
};

static_assert(sizeof(GetConfigDATA) == SIZE_PORT_DIALOG_CONFIG, "ten pointers and 32-bit integers");

// Makes `selected` (count entries, a process-heap block or null) the record's selection and
// releases the array it held before.
void StoreSelection(GetConfigDATA* config, int* selected, int count);

// What an open port dialog keeps beside its window (in DWLP_USER), from WM_INITDIALOG until the
// window goes: the caller's record, the items (item i for candidate i, null once destroyed) and
// the check list. Each dialog has its own, so dialogs on several threads do not meet.
struct PortDialogSTATE {
    GetConfigDATA* config;
    GCheckListITEM* items;
    int itemCount;
    HWND list;
};

// The state of the open port dialog `dialog`; null before WM_INITDIALOG and after it is gone.
PortDialogSTATE* GetPortDialogState(HWND dialog);

// The dialog procedure for template 1; the creation parameter is the GetConfigDATA. OK ends the
// dialog with IDOK after the record has taken the chosen name (when it may be edited) and the
// ticked candidates in ascending order; a taken name is refused with a message and the dialog
// stays open. Cancel ends it with IDCANCEL and leaves the record as it was. A template without
// the check list, or no memory for the items or the state, ends the dialog at once with -1.
INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
