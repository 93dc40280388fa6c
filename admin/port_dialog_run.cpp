// One run of the port dialog: the candidates, the stored choice, the dialog, the new choice.
#include "admin/port_dialog_run.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "admin/port_names.h"
#include "core/stored_list.h"
#include "dialog/port_dialog.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#define NOTICE_LIMIT 1025       // the most that wsprintfA writes, 1024 characters, and a NUL
#define DROPPED_NAMES_SIZE 640  // the names left out, as the notice lists them

static BOOL IsSelected(const GetConfigDATA* config, int index) {
    for (int k = 0; k < config->selectedCount; ++k)
        if (config->selected[k] == index) return TRUE;
    return FALSE;
}

// Adds `name` to the comma-separated names in `names` (`size` bytes): at most
// SHOWN_NAME_LIMIT characters of it, with "..." for the rest. Once no further name fits, the
// text ends with ", ..." (room for it is always kept) and takes no more.
#define SHOWN_NAME_LIMIT 80
static const char kMoreNames[] = ", ...";
// Ends the names with ", ..." (or "..." alone), once: there are more than the text shows.
static void MarkMoreNames(LPSTR names) {
    int used = lstrlenA(names);
    int more = (int)sizeof kMoreNames - 1;
    if (used >= more && lstrcmpA(names + used - more, kMoreNames) == 0) return;
    lstrcatA(names, used ? kMoreNames : kMoreNames + 2);
}

static void ListName(LPSTR names, int size, LPCSTR name) {
    int used = lstrlenA(names);
    if (used + 2 + SHOWN_NAME_LIMIT + 3 + (int)sizeof kMoreNames > size) {
        MarkMoreNames(names);
        return;
    }
    if (used) lstrcatA(names, ", ");
    used = lstrlenA(names);
    lstrcpynA(names + used, name, SHOWN_NAME_LIMIT + 1);
    if (lstrlenA(name) > SHOWN_NAME_LIMIT) lstrcatA(names, "...");
}

// Makes the stored choice storable again: the ticked entries are kept in catalogue order (the
// catalogue's own, then the stored names it lacks, in stored order) while their names fit in one
// list block; the others are unticked, and those of them the catalogue lacks are taken out of
// it. So OK with nothing changed stores what fits instead of failing on what does not. Returns
// how many were left out; their names go to `dropped`. Nothing is left out when no memory can
// be had for the new selection (OK then refuses the list in the dialog).
static int FitStoredChoice(EnumPortDATA* catalogue, int* missing, GetConfigDATA* config, LPSTR dropped, int size) {
    dropped[0] = 0;
    int* kept = config->selectedCount ? (int*)HeapAlloc(GetProcessHeap(), 0, config->selectedCount * sizeof(int)) : NULL;
    if (!kept) return 0;
    int keptCount = 0, left = 0, bytes = 1;  // the final NUL
    for (int i = 0; i < catalogue->count; ++i) {
        if (!IsSelected(config, i)) continue;
        int need = lstrlenA(catalogue->ports[i].pPortName) + 1;
        if (bytes + need <= DESTINATION_BLOCK_SIZE) {
            bytes += need;
            kept[keptCount++] = i;
        } else {
            ++left;
            ListName(dropped, size, catalogue->ports[i].pPortName);
        }
    }
    if (!left) {
        HeapFree(GetProcessHeap(), 0, kept);
        return 0;
    }
    // Stored names the catalogue lacks that were left out go from the catalogue: the entries
    // after them move down, and the kept indices with them.
    int firstMissing = catalogue->count - *missing;
    int to = firstMissing, k = 0;
    for (int from = firstMissing; from < catalogue->count; ++from) {
        while (k < keptCount && kept[k] < from) ++k;
        BOOL keep = k < keptCount && kept[k] == from;
        if (!keep && IsSelected(config, from)) continue;  // left out
        if (keep) kept[k] = to;
        catalogue->ports[to++] = catalogue->ports[from];
    }
    *missing -= catalogue->count - to;
    catalogue->count = to;
    StoreSelection(config, kept, keptCount);
    return left;
}

// Tells the user, before the dialog, what of the stored list it cannot show: a value that is no
// list, or names left out because they do not fit.
static void SayStoredListTrouble(HWND parent, LPCSTR portName, BOOL broken, int left, LPCSTR dropped) {
    if (!broken && !left) return;
    char notice[NOTICE_LIMIT];
    if (broken) {
        ResSTR format(IDS_LIST_BROKEN, RES_LONG_TEXT);
        wsprintfA(notice, format.text, portName);
    } else {
        ResSTR format(IDS_NAMES_DROPPED, RES_LONG_TEXT);
        wsprintfA(notice, format.text, left, portName, dropped);
    }
    notice[NOTICE_LIMIT - 1] = 0;
    ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
    MessageBoxA(parent, notice, caption.text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL ChoosePortDestinations(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName,
                            int create, PortChoiceDATA* choice) {
    choice->portName[0] = 0;
    choice->list = NULL;
    choice->length = 0;
    choice->cancelled = FALSE;
    if (!IsPortKeyName(portName)) {  // a longer name would have to be cut: another port's
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    ResSTR title(titleId, RES_SHORT_TEXT);
    EnumPortDATA catalogue;
    if (!GatherDestinations(&catalogue)) return FALSE;

    LPSTR name = choice->portName;
    lstrcpyA(name, portName);

    // Stored destinations the catalogue no longer offers are shown, ticked, and kept unless the
    // user unticks them: OK must not drop what the user cannot see.
    int missing = AppendStoredMissing(&catalogue, name);

    GetConfigDATA config;
    config.title = title.text;
    config.monitorName = monitorName;
    config.portCount = catalogue.count;
    config.ports = catalogue.ports;
    config.nameEditable = create ? 1 : 0;
    config.nameCheck = PortNameExists;
    config.missingCount = missing;
    config.portName = name;
    // A port without a key or without a list (as a new port always is) starts with nothing ticked;
    // that is no failure, so its code is not kept.
    DWORD callerError = GetLastError();
    if (!ReadDestinationList(name, catalogue.count, catalogue.ports, &config.selectedCount, &config.selected))
        SetLastError(callerError);
    // A stored value that is no list is shown as such, with nothing of it ticked; stored names
    // that would not fit in one list again are left out, and the user is told which.
    BOOL broken = FALSE;
    int unread = 0;  // stored names after the first DESTINATION_READ_LIMIT, which no reader takes
    LPSTR stored = NULL;
    DWORD storedSize = 0;
    if (!create && ReadStoredValue(moduleState.registryRoot, name, &stored, &storedSize) == ERROR_SUCCESS) {
        broken = IsBrokenStoredList(stored, storedSize);
        DWORD names = broken ? 0 : CountStoredNames(stored, storedSize);
        if (names > DESTINATION_READ_LIMIT) unread = (int)(names - DESTINATION_READ_LIMIT);
        HeapFree(GetProcessHeap(), 0, stored);
    }
    char dropped[DROPPED_NAMES_SIZE];
    int left = FitStoredChoice(&catalogue, &missing, &config, dropped, sizeof dropped);
    if (unread) {
        left += unread;
        MarkMoreNames(dropped);  // they are not named
    }
    config.portCount = catalogue.count;
    config.ports = catalogue.ports;
    config.missingCount = missing;
    SayStoredListTrouble(parent, name, broken, left, dropped);
    SetLastError(callerError);

    INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), parent, PortDialogProc, (LPARAM)&config);
    if (result != IDOK) {
        choice->cancelled = result == IDCANCEL;
        // A cancel is the user's choice, told apart from a failure; a dialog that could not be
        // shown keeps the code it left.
        if (choice->cancelled) SetLastError(ERROR_CANCELLED);
        return FALSE;
    }

    // The user may have typed a name that is no port key name (a backslash); an empty one is
    // refused by CreatePortKey when the choice is stored.
    if (create && name[0] && !IsPortKeyName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    choice->list = BuildDestinationList(catalogue.ports, config.selectedCount, config.selected, &choice->length);
    return choice->list != NULL;
}

BOOL StorePortChoice(PortChoiceDATA* choice, int create) {
    LPBYTE list = choice->list;
    choice->list = NULL;
    if (create) {
        BOOL stored = CreatePortKey(choice->portName, list, choice->length);
        ReleaseDestinationList(list);
        return stored;
    }
    return WriteDestinationList(choice->portName, list, choice->length);  // releases the list
}

void ReleasePortChoice(PortChoiceDATA* choice) {
    ReleaseDestinationList(choice->list);
    choice->list = NULL;
    choice->length = 0;
}

BOOL RunPortDialog(HWND parent, HINSTANCE module, UINT titleId, LPCSTR portName, LPCSTR monitorName, int create) {
    PortChoiceDATA choice;
    if (!ChoosePortDestinations(parent, module, titleId, portName, monitorName, create, &choice)) return FALSE;
    return StorePortChoice(&choice, create);
}
