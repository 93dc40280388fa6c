// The port dialog: its record, and its procedure, which fills the dialog from the record,
// forwards the check list's drawing, and on OK checks the typed name and returns the ticked
// candidates.
#include "dialog/port_dialog.h"

#include "core/monitor_key.h"
#include "core/stored_list.h"
#include "dialog/check_list.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <new>

#define MESSAGE_SIZE 256      // the taken-name message, formatted from string 403
#define FORMAT_LIMIT 1025     // the most that wsprintfA writes, 1024 characters, and a NUL

GetConfigDATA::GetConfigDATA()
    : title(NULL), monitorName(NULL), portCount(0), ports(NULL), nameEditable(0), portName(NULL),
      selectedCount(0), selected(NULL), nameCheck(NULL), missingCount(0) {}

GetConfigDATA::~GetConfigDATA() {
    StoreSelection(this, NULL, 0);
}

void StoreSelection(GetConfigDATA* config, int* selected, int count) {
    if (config->selected && config->selected != selected) HeapFree(GetProcessHeap(), 0, config->selected);
    config->selected = selected;
    config->selectedCount = count;
}

PortDialogSTATE* GetPortDialogState(HWND dialog) {
    return (PortDialogSTATE*)GetWindowLongPtrA(dialog, DWLP_USER);
}

// The item array lives in one block of the process heap.
static GCheckListITEM* NewItems(int count) {
    if ((SIZE_T)count > ((SIZE_T)-1) / sizeof(GCheckListITEM)) return NULL;
    GCheckListITEM* items = (GCheckListITEM*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)count * sizeof(GCheckListITEM));
    if (!items) return NULL;
    for (int i = 0; i < count; ++i) new (&items[i]) GCheckListITEM();
    return items;
}

static void DestroyItems(PortDialogSTATE* state) {
    // The list forgets the items first, so that nothing can reach them once they are gone.
    if (state->list) SendMessageA(state->list, LB_RESETCONTENT, 0, 0);
    if (state->items) {
        for (int i = 0; i < state->itemCount; ++i) state->items[i].~GCheckListITEM();
        HeapFree(GetProcessHeap(), 0, state->items);
    }
    state->items = NULL;
    state->itemCount = 0;
}

// The last of a dialog: its items and its state.
static void DestroyState(HWND dialog) {
    PortDialogSTATE* state = GetPortDialogState(dialog);
    if (!state) return;
    DestroyItems(state);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    HeapFree(GetProcessHeap(), 0, state);
}

static BOOL InitDialog(HWND dialog, GetConfigDATA* config) {
    PortDialogSTATE* state = (PortDialogSTATE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PortDialogSTATE));
    if (!state) {
        EndDialog(dialog, -1);  // nothing to keep the candidates in: nothing is chosen
        return TRUE;
    }
    state->config = config;
    SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)state);
    SetWindowTextA(dialog, config->title);
    SetDlgItemTextA(dialog, IDC_PORT_NAME, config->portName);
    // The field takes no more than a port name may hold, so that OK never cuts a longer one.
    SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_LIMITTEXT, PORT_NAME_SIZE - 1, 0);
    EnableWindow(GetDlgItem(dialog, IDC_PORT_NAME), config->nameEditable ? TRUE : FALSE);
    SetDlgItemTextA(dialog, IDC_MONITOR_NAME, config->monitorName);

    state->list = GetDlgItem(dialog, IDC_PORT_LIST);
    int count = config->portCount > 0 && config->ports ? config->portCount : 0;
    if (state->list) {
        SubclassCheckList(state->list);
        if (count > 0) state->items = NewItems(count);
    }
    state->itemCount = state->items ? count : 0;
    if (!state->list || (count > 0 && !state->items)) {
        EndDialog(dialog, -1);  // the dialog cannot show the candidates: nothing is chosen
        return TRUE;
    }
    GCheckListITEM* items = state->items;
    SendMessageA(state->list, LB_RESETCONTENT, 0, 0);
    // Stored names that no port bears now are marked, so that the user sees them and decides.
    int firstMissing = count - (config->missingCount > 0 && config->missingCount <= count ? config->missingCount : 0);
    ResSTR notFound(IDS_NOT_FOUND, RES_SHORT_TEXT);
    for (int i = 0; i < count; ++i) {
        if (i >= firstMissing) {
            char label[PORT_NAME_SIZE + RES_SHORT_TEXT + 2];
            lstrcpynA(label, config->ports[i].pPortName ? config->ports[i].pPortName : "", PORT_NAME_SIZE);
            lstrcatA(label, " ");
            lstrcatA(label, notFound.text);
            items[i].SetText(label);
        } else {
            items[i].SetText(config->ports[i].pPortName);
        }
        for (int k = 0; config->selected && k < config->selectedCount; ++k) {
            if (config->selected[k] == i) {
                items[i].Check();
                break;
            }
        }
        AddCheckListItem(state->list, &items[i]);
    }

    HWND top = dialog;
    for (HWND up = GetParent(top); up; up = GetParent(top)) top = up;
    BringWindowToTop(top);
    BringWindowToTop(dialog);
    return TRUE;
}

// A message about the typed name: string `id` formatted with the name, cut to what the
// 256-character buffer holds. wsprintfA knows no buffer size, so it writes into one as large as
// anything it can write (1024 characters, not always with a NUL). The name is then selected, so
// that typing replaces it.
static void RefuseName(HWND dialog, UINT id, LPCSTR name) {
    ResSTR format(id, RES_LONG_TEXT);
    char formatted[FORMAT_LIMIT];
    wsprintfA(formatted, format.text, name);
    formatted[FORMAT_LIMIT - 1] = 0;
    char message[MESSAGE_SIZE];
    lstrcpynA(message, formatted, MESSAGE_SIZE);
    ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
    MessageBoxA(dialog, message, caption.text, MB_OK);
    SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_SETSEL, 0, -1);
}

// A name the port list cannot hold: a backslash would make it a path of keys, a comma would
// split it where names are listed with commas.
static BOOL HoldsSeparator(LPCSTR name) {
    for (; *name; ++name)
        if (*name == '\\' || *name == ',') return TRUE;
    return FALSE;
}

static BOOL IsChosen(const PortDialogSTATE* state, int i) {
    GCheckListITEM* item = GetCheckListItem(state->list, i);
    return item && item->state == CHECK_CHECKED && state->config->ports[i].pPortName != NULL;
}

static BOOL Accept(HWND dialog, PortDialogSTATE* state) {
    GetConfigDATA* config = state->config;
    char name[PORT_NAME_SIZE + 1];  // one more, to see a name that is too long
    name[0] = 0;
    if (config->nameEditable) {
        GetDlgItemTextA(dialog, IDC_PORT_NAME, name, sizeof name);
        if (lstrlenA(name) >= PORT_NAME_SIZE) {
            // Only another program can have put it there, past the field's limit. The dialog
            // stays open with the characters beyond the limit selected.
            SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_SETSEL, PORT_NAME_SIZE - 1, -1);
            return FALSE;
        }
        // Refused here, with the dialog and the user's ticks kept, rather than after it closed.
        if (!name[0]) {
            RefuseName(dialog, IDS_NAME_EMPTY, name);
            return FALSE;
        }
        if (HoldsSeparator(name)) {
            RefuseName(dialog, IDS_NAME_UNUSABLE, name);
            return FALSE;
        }
        BOOL taken = FALSE;
        if (config->nameCheck && config->nameCheck(name, &taken) && taken) {
            RefuseName(dialog, IDS_NAME_TAKEN, name);
            return FALSE;
        }
    }

    int chosen = 0, bytes = 1;  // the list's final NUL
    for (int i = 0; i < config->portCount; ++i) {
        if (!IsChosen(state, i)) continue;
        ++chosen;
        bytes += lstrlenA(config->ports[i].pPortName) + 1;
    }
    // More than a port's list holds would be refused when stored, after the dialog closed;
    // here the user keeps the ticks and unticks some.
    if (bytes > DESTINATION_BLOCK_SIZE) {
        ResSTR text(IDS_LIST_TOO_LONG, RES_LONG_TEXT);
        ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
        MessageBoxA(dialog, text.text, caption.text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    int* selected = NULL;
    if (chosen > 0) {
        selected = (int*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)chosen * sizeof(int));
        if (!selected) return FALSE;  // nothing changes; the user may try again or cancel
        int next = 0;
        for (int i = 0; i < config->portCount && next < chosen; ++i)
            if (IsChosen(state, i)) selected[next++] = i;
    }

    if (config->nameEditable) lstrcpyA(config->portName, name);
    StoreSelection(config, selected, chosen);
    DestroyItems(state);
    EndDialog(dialog, IDOK);
    return TRUE;
}

INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return InitDialog(dialog, (GetConfigDATA*)lParam);
    PortDialogSTATE* state = GetPortDialogState(dialog);
    if (!state) return FALSE;  // before WM_INITDIALOG, or a dialog that could not keep its state
    switch (message) {
    case WM_DRAWITEM:
        DrawCheckListItem(state->list, (const DRAWITEMSTRUCT*)lParam);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            return Accept(dialog, state);
        case IDCANCEL:
            DestroyItems(state);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        DestroyState(dialog);  // however the dialog ended, it leaves nothing behind
        return FALSE;
    }
    return FALSE;
}
