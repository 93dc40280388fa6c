// The port dialog's procedure: fills the dialog from the record, forwards the check list's
// drawing, and on OK checks the typed name and returns the ticked candidates.
#include "dialog/port_dialog.h"

#include "admin/catalogue.h"
#include "dialog/check_list.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <new>

#define PORT_NAME_SIZE 64     // a port name of at most 63 characters and its NUL
#define MESSAGE_SIZE 256      // the taken-name message, formatted from string 403
#define FORMAT_LIMIT 1025     // the most that wsprintfA writes, 1024 characters, and a NUL

GetConfigDATA* dialogConfig;
GCheckListITEM* dialogItems;
HWND dialogList;
static int itemCount;  // entries of dialogItems

// The item array lives in one block of the process heap.
static GCheckListITEM* NewItems(int count) {
    if ((SIZE_T)count > ((SIZE_T)-1) / sizeof(GCheckListITEM)) return NULL;
    GCheckListITEM* items = (GCheckListITEM*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)count * sizeof(GCheckListITEM));
    if (!items) return NULL;
    for (int i = 0; i < count; ++i) new (&items[i]) GCheckListITEM();
    return items;
}

static void DestroyItems() {
    // The list forgets the items first, so that nothing can reach them once they are gone.
    if (dialogList) SendMessageA(dialogList, LB_RESETCONTENT, 0, 0);
    if (dialogItems) {
        for (int i = 0; i < itemCount; ++i) dialogItems[i].~GCheckListITEM();
        HeapFree(GetProcessHeap(), 0, dialogItems);
    }
    dialogItems = NULL;
    itemCount = 0;
}

static BOOL InitDialog(HWND dialog, GetConfigDATA* config) {
    dialogConfig = config;
    SetWindowTextA(dialog, config->title);
    HWND nameField = GetDlgItem(dialog, IDC_PORT_NAME);
    // The field takes no more than a port name may hold, so a longer name cannot be typed or
    // pasted; one cut later would name another port.
    if (nameField) SendMessageA(nameField, EM_LIMITTEXT, PORT_NAME_SIZE - 1, 0);
    SetDlgItemTextA(dialog, IDC_PORT_NAME, config->portName);
    EnableWindow(nameField, config->nameEditable ? TRUE : FALSE);
    SetDlgItemTextA(dialog, IDC_MONITOR_NAME, config->monitorName);

    dialogList = GetDlgItem(dialog, IDC_PORT_LIST);
    dialogItems = NULL;
    int count = config->portCount > 0 && config->ports ? config->portCount : 0;
    if (dialogList) {
        SubclassCheckList(dialogList);
        if (count > 0) dialogItems = NewItems(count);
    }
    itemCount = dialogItems ? count : 0;
    if (!dialogList || (count > 0 && !dialogItems)) {
        EndDialog(dialog, -1);  // the dialog cannot show the candidates: nothing is chosen
        return TRUE;
    }
    SendMessageA(dialogList, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        dialogItems[i].SetText(config->ports[i].pPortName);
        for (int k = 0; config->selected && k < config->selectedCount; ++k) {
            if (config->selected[k] == i) {
                dialogItems[i].Check();
                break;
            }
        }
        AddCheckListItem(dialogList, &dialogItems[i]);
    }

    HWND top = dialog;
    for (HWND up = GetParent(top); up; up = GetParent(top)) top = up;
    BringWindowToTop(top);
    BringWindowToTop(dialog);
    return TRUE;
}

// The message that the typed name is taken: string 403 formatted with the name, cut to what the
// 256-character buffer holds. wsprintfA knows no buffer size, so it writes into one as large as
// anything it can write (1024 characters, not always with a NUL).
static void ShowNameTaken(HWND dialog, LPCSTR name) {
    ResSTR format(IDS_NAME_TAKEN, RES_LONG_TEXT);
    char formatted[FORMAT_LIMIT];
    wsprintfA(formatted, format.text, name);
    formatted[FORMAT_LIMIT - 1] = 0;
    char message[MESSAGE_SIZE];
    lstrcpynA(message, formatted, MESSAGE_SIZE);
    ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
    MessageBoxA(dialog, message, caption.text, MB_OK);
}

static BOOL IsChosen(const GetConfigDATA* config, int i) {
    GCheckListITEM* item = GetCheckListItem(dialogList, i);
    return item && item->state == CHECK_CHECKED && config->ports[i].pPortName != NULL;
}

static BOOL Accept(HWND dialog) {
    GetConfigDATA* config = dialogConfig;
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
        BOOL taken = FALSE;
        if (PortNameExists(name, &taken) && taken) {
            ShowNameTaken(dialog, name);
            return FALSE;
        }
    }

    int chosen = 0;
    for (int i = 0; i < config->portCount; ++i) chosen += IsChosen(config, i) ? 1 : 0;
    int* selected = NULL;
    if (chosen > 0) {
        selected = (int*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)chosen * sizeof(int));
        if (!selected) return FALSE;  // nothing changes; the user may try again or cancel
        int next = 0;
        for (int i = 0; i < config->portCount && next < chosen; ++i)
            if (IsChosen(config, i)) selected[next++] = i;
    }

    if (config->nameEditable) lstrcpyA(config->portName, name);
    StoreSelection(config, selected, chosen);
    DestroyItems();
    EndDialog(dialog, IDOK);
    return TRUE;
}

INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return InitDialog(dialog, (GetConfigDATA*)lParam);
    case WM_DRAWITEM:
        DrawCheckListItem(dialogList, (const DRAWITEMSTRUCT*)lParam);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            return Accept(dialog);
        case IDCANCEL:
            DestroyItems();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        DestroyItems();  // a dialog that ended some other way leaves no items behind
        return FALSE;
    }
    return FALSE;
}
