// The port dialog procedure under the real dialog manager: a template made in memory with the
// controls of template 1, a user played by a thread timer inside the dialog's own loop, the
// name check against the real registry, and the ticks that come back.
#include "wine_check.h"
#include "core/registry_layout.h"

#include "admin/port_names.h"
#include "dialog/check_list.h"
#include "dialog/port_dialog.h"
#include "resources/resource_ids.h"
#include "tests/module_reset.h"

#include <string>
#include <vector>

// ---- A DLGTEMPLATE in memory ----
struct Template {
    std::vector<WORD> words;
    void Word(unsigned v) { words.push_back((WORD)v); }
    void Dword(DWORD v) {
        Word(v & 0xFFFF);
        Word(v >> 16);
    }
    void Text(const char* s) {
        for (; *s; ++s) Word((unsigned char)*s);
        Word(0);
    }
    void Align() {
        if (words.size() % 2) Word(0);
    }
    void Item(unsigned atom, int id, const char* text, DWORD style, int x, int y, int cx, int cy) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
};

static void BuildTemplate(Template* t) {
    t->Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    t->Dword(0);
    t->Word(5);
    t->Word(0);
    t->Word(0);
    t->Word(220);
    t->Word(150);
    t->Word(0);
    t->Word(0);
    t->Text("");
    t->Word(8);
    t->Text("MS Sans Serif");
    t->Item(0x81, IDC_PORT_NAME, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 12);
    t->Item(0x82, IDC_MONITOR_NAME, "", 0, 7, 24, 150, 8);
    t->Item(0x83, IDC_PORT_LIST, "",
            WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 36,
            150, 100);
    t->Item(0x80, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 163, 7, 50, 14);
    t->Item(0x80, IDCANCEL, "Cancel", WS_TABSTOP, 163, 24, 50, 14);
}

// ---- The user, one step a timer tick ----
static const char* kTitle = "Add Velmora Port";
static const char* kTakenPort = "WINEPORT";
static std::string managerPortKey = std::string(MANAGER_KEY) + "\\" CATEGORY_DEVICE "\\" + kTakenPort;
static int step = 0;
static HWND dialog = NULL;
static int messageBoxes = 0;

static HWND List() {
    return GetDlgItem(dialog, IDC_PORT_LIST);
}

static int EntryY(int i) {
    RECT r;
    SendMessageA(List(), LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
    return (r.top + r.bottom) / 2;
}

static bool Ticked(int i) {
    GCheckListITEM* item = GetCheckListItem(List(), i);
    return item && item->state == CHECK_CHECKED;
}

// The message box the dialog owns, if one is up.
static HWND OwnedMessageBox() {
    for (HWND w = FindWindowExA(NULL, NULL, "#32770", NULL); w; w = FindWindowExA(NULL, w, "#32770", NULL))
        if (w != dialog && GetWindow(w, GW_OWNER) == dialog) return w;
    return NULL;
}

static void CALLBACK User(HWND, UINT, UINT_PTR, DWORD) {
    static bool busy = false;
    static int ticks = 0;
    if (busy) return;  // a tick inside a step's own message loop
    busy = true;
    if (++ticks > 300) {  // about 9 s: the script is stuck; close what is open
        HWND box = OwnedMessageBox();
        if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
        else if (dialog) EndDialog(dialog, 0);
        busy = false;
        return;
    }
    switch (step) {
    case 0: {
        dialog = FindWindowA("#32770", kTitle);
        if (!dialog) break;
        char text[64];
        GetDlgItemTextA(dialog, IDC_PORT_NAME, text, sizeof text);
        CHECK_STREQ(text, "VOLAX2");
        CHECK(IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_NAME)));
        GetDlgItemTextA(dialog, IDC_MONITOR_NAME, text, sizeof text);
        CHECK_STREQ(text, MONITOR_NAME);
        CHECK_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 4);
        CHECK(!Ticked(0) && !Ticked(1) && Ticked(2) && !Ticked(3));
        CHECK_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), LB_ERR);
        // A press in the box of entry 1.
        PostMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, EntryY(1)));
        PostMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(5, EntryY(1)));
        ++step;
        break;
    }
    case 1:
        CHECK(Ticked(1));
        // The label of entry 3 selects it, the space key ticks it.
        PostMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, EntryY(3)));
        PostMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(60, EntryY(3)));
        PostMessageA(List(), WM_CHAR, ' ', 0x00390001);
        ++step;
        break;
    case 2: {
        CHECK(Ticked(3));
        CHECK_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 3);
        // The list is painted through the dialog: ticks on entries 1 to 3, none on entry 0.
        UpdateWindow(List());
        HDC dc = GetDC(List());
        RECT r;
        for (int i = 0; i < 4; ++i) {
            SendMessageA(List(), LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
            COLORREF tickBottom = GetPixel(dc, 7, r.top + (r.bottom - r.top) / 2 + 2);
            COLORREF boxCorner = GetPixel(dc, 1, r.top + 1);
            CHECK_EQ(boxCorner, RGB(128, 128, 128));
            CHECK_EQ(tickBottom, i == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
        ReleaseDC(List(), dc);
        // A name the job manager's lists bear, in another case.
        SetDlgItemTextA(dialog, IDC_PORT_NAME, "wineport");
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ++step;
        break;
    }
    case 3: {
        HWND box = OwnedMessageBox();
        if (!box) break;
        ++messageBoxes;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ++step;
        break;
    }
    case 4:
        if (OwnedMessageBox()) break;
        CHECK(IsWindow(dialog));  // the dialog stayed open
        CHECK(Ticked(1) && Ticked(2) && Ticked(3));
        // A name no port can have is refused in the same way.
        SetDlgItemTextA(dialog, IDC_PORT_NAME, "Front,Back");
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ++step;
        break;
    case 5: {
        HWND box = OwnedMessageBox();
        if (!box) break;
        ++messageBoxes;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ++step;
        break;
    }
    case 6: {
        if (OwnedMessageBox()) break;
        CHECK(IsWindow(dialog));
        CHECK(Ticked(1) && Ticked(2) && Ticked(3));
        DWORD from = 0, to = 0;
        SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
        CHECK_EQ(from, 0u);  // the refused name is selected, to be typed over
        CHECK_EQ(to, 10u);
        SetDlgItemTextA(dialog, IDC_PORT_NAME, "VOLAX9");
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ++step;
        break;
    }
    default:
        break;
    }
    busy = false;
}

int main() {
    ResetModuleState();
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, managerPortKey.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);

    static DWORD aligned[512];
    Template t;
    BuildTemplate(&t);
    memcpy(aligned, t.words.data(), t.words.size() * sizeof(WORD));

    PORT_INFO_2A ports[4] = {};
    const char* names[4] = {"LPT1:", "COM1:", "COM2:", "RAW1"};
    for (int i = 0; i < 4; ++i) ports[i].pPortName = (LPSTR)names[i];
    char portName[64] = "VOLAX2";
    GetConfigDATA config;
    config.title = kTitle;
    config.monitorName = MONITOR_NAME;
    config.portCount = 4;
    config.ports = ports;
    config.nameEditable = 1;
    config.portName = portName;
    config.nameCheck = PortNameExists;
    int* selected = (int*)HeapAlloc(GetProcessHeap(), 0, sizeof(int));
    selected[0] = 2;
    StoreSelection(&config, selected, 1);

    UINT_PTR timer = SetTimer(NULL, 0, 30, User);
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)aligned, NULL, PortDialogProc,
                                             (LPARAM)&config);
    KillTimer(NULL, timer);

    CHECK_EQ(result, IDOK);
    CHECK_EQ(step, 7);
    CHECK_EQ(messageBoxes, 2);
    CHECK_STREQ(portName, "VOLAX9");
    CHECK_EQ(config.selectedCount, 3);
    if (config.selectedCount == 3) CHECK(config.selected[0] == 1 && config.selected[1] == 2 && config.selected[2] == 3);

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, managerPortKey.c_str());
    return winecheck::Finish("port_dialog_test");
}
