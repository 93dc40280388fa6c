// The built language modules VOLAX.ENU and VOLAX.DEU under the real loader: they load with
// LoadLibraryA, hold their strings within the sizes their users load them with, and dialog 1
// creates the port dialog's controls, each text fitting its control in the dialog's font; and
// runhaven's window finds its strings and menus there.
#include "wine_check.h"

#include "resources/resource_ids.h"

#include <string>
#include <vector>

// Returning FALSE leaves each message to the dialog manager, so the dialog under test holds just
// what its template puts there: no list entries and no text filled in by code.
static INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Each size counts the terminating zero, so a string may have at most size - 1 characters. The
// last part fills the IDS_NAME_TAKEN format with a long name and measures the finished message.
static void CheckStrings(HMODULE module, const char* language) {
    struct {
        UINT id;
        int size;
    } strings[] = {{IDS_PORT_DESCRIPTION, RES_SHORT_TEXT}, {IDS_MESSAGE_CAPTION, RES_SHORT_TEXT},
                   {IDS_NAME_TAKEN, RES_LONG_TEXT},        {IDS_ADD_TITLE, RES_SHORT_TEXT},
                   {IDS_CONFIGURE_TITLE, RES_SHORT_TEXT},  {IDS_NO_DESTINATIONS, RES_LONG_TEXT}};
    for (auto& s : strings) {
        // LoadStringA cuts a string to the buffer it is given. With a buffer of only s.size bytes,
        // a string that is too long would come back as s.size - 1 characters and pass.
        char text[1024];
        int n = LoadStringA(module, s.id, text, sizeof text);
        if (n <= 0 || n > s.size - 1) printf("%s string %u: length %d\n", language, s.id, n);
        CHECK(n > 0 && n <= s.size - 1);
    }
    // wsprintfA writes at most 1024 characters, which sets the size of the message buffer.
    char format[RES_LONG_TEXT], message[1025];
    LoadStringA(module, IDS_NAME_TAKEN, format, sizeof format);
    std::string name(63, 'N');
    int n = wsprintfA(message, format, name.c_str());
    // The name counts towards the limit: with 63 characters of name, the fixed text may take up to
    // 192, as 192 + 63 = 255.
    CHECK(n > 0 && n <= 255);
    CHECK(strstr(message, name.c_str()) != NULL);
    CHECK(strchr(message, '%') == NULL);
}

// For a list split by bars the count is one less than its entries: "a|b|c" gives 2.
static int Count(const std::string& text, char c) {
    int n = 0;
    for (char t : text) n += t == c;
    return n;
}

// runhaven's window: its strings fit their buffers, one heading per column, a tip format that
// takes three numbers and fits the notification icon's 63 characters, and its three menus with
// their commands.
static void CheckRunhavenTexts(HMODULE module, const char* language) {
    UINT ids[] = {IDS_RH_TITLE,      IDS_RH_JOB_COLUMNS,   IDS_RH_MEMBER_COLUMNS, IDS_RH_TIP,   IDS_RH_NO_JOB,
                  IDS_RH_NOT_NOW,    IDS_RH_NO_DESTINATION, IDS_RH_JOB_STATES,     IDS_RH_MEMBER_STATES,
                  IDS_RH_PAUSED,     IDS_RH_KINDS,          IDS_RH_SIZE_UNITS,     IDS_RH_DECIMAL,
                  IDS_RH_CANCEL_ASK, IDS_RH_NO_FOLDER, IDS_RH_NO_THREAD, IDS_RH_NO_WINDOW};
    for (UINT id : ids) {
        char text[1024];
        int n = LoadStringA(module, id, text, sizeof text);
        if (n <= 0 || n > RES_LONG_TEXT - 1) printf("%s string %u: length %d\n", language, id, n);
        CHECK(n > 0 && n <= RES_LONG_TEXT - 1);
    }
    char text[RES_LONG_TEXT] = "";
    LoadStringA(module, IDS_RH_JOB_COLUMNS, text, sizeof text);
    CHECK_EQ(Count(text, '|'), 8);  // nine columns
    LoadStringA(module, IDS_RH_MEMBER_COLUMNS, text, sizeof text);
    CHECK_EQ(Count(text, '|'), 6);  // seven columns
    LoadStringA(module, IDS_RH_TIP, text, sizeof text);
    CHECK_EQ(Count(text, '%'), 3);
    CHECK(std::string(text).find("%u") != std::string::npos);
    char tip[RES_LONG_TEXT];
    // Three five-digit numbers take 15 of the 63 characters, which leaves 48 for the fixed text in
    // each language.
    int n = wsprintfA(tip, text, 99999u, 99999u, 99999u);
    CHECK(n > 0 && n <= 63);
    // One word per state, kind and unit, in the order of their numbers.
    struct {
        UINT id;
        // Separators, one fewer than the entries: 5 bars stand for six job states, 6 for seven
        // kinds.
        int bars;
    } lists[] = {{IDS_RH_JOB_STATES, 5}, {IDS_RH_MEMBER_STATES, 3}, {IDS_RH_KINDS, 6}, {IDS_RH_SIZE_UNITS, 4}};
    for (auto& l : lists) {
        LoadStringA(module, l.id, text, sizeof text);
        CHECK_EQ(Count(text, '|'), l.bars);
        // The count alone would accept "a||c", which has the two bars of a three-entry list but a
        // blank second entry. A bar at either end would likewise mean an empty first or last
        // entry.
        CHECK(strstr(text, "||") == NULL && text[0] != '|' && text[strlen(text) - 1] != '|');
    }
    CHECK_EQ(LoadStringA(module, IDS_RH_DECIMAL, text, sizeof text), 1);
    LoadStringA(module, IDS_RH_CANCEL_ASK, text, sizeof text);
    CHECK_EQ(Count(text, '%'), 1);
    CHECK(strstr(text, "%u") != NULL);
    struct {
        UINT menu;
        std::vector<UINT> commands;
    } menus[] = {{IDM_RH_JOB_MENU, {IDC_RH_RETRY, IDC_RH_CANCEL}},
                 {IDM_RH_MEMBER_MENU, {IDC_RH_PAUSE, IDC_RH_RESUME}},
                 {IDM_RH_TRAY_MENU, {IDC_RH_OPEN, IDC_RH_PAUSE_ALL, IDC_RH_EXIT}}};
    for (auto& m : menus) {
        HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(m.menu));
        CHECK(menu != NULL);
        if (!menu) continue;
        // The commands sit in the first popup below the menu's top level, so they are looked up
        // there. DestroyMenu on the top level frees the popup with it.
        HMENU popup = GetSubMenu(menu, 0);
        CHECK(popup != NULL);
        for (UINT command : m.commands) {
            char label[128] = "";
            CHECK(popup && GetMenuStringA(popup, command, label, sizeof label, MF_BYCOMMAND) > 0);
        }
        DestroyMenu(menu);
    }
}

// Every label and button shows its whole text: measured in the dialog's font, wrapped to the
// control's width where the control wraps, it fits the control.
static void CheckTextsFit(HWND dialog, const char* language) {
    // A device context starts with its own default font, so without selecting the dialog's font
    // the measured sizes would not be those the controls draw with.
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32], text[256];
        GetClassNameA(child, cls, sizeof cls);
        GetWindowTextA(child, text, sizeof text);
        // Only labels and buttons with text are measured; the edit field, the list box and empty
        // labels have nothing to fit.
        if (!text[0] || (lstrcmpiA(cls, "Static") != 0 && lstrcmpiA(cls, "Button") != 0)) continue;
        RECT client;
        GetClientRect(child, &client);
        bool button = lstrcmpiA(cls, "Button") == 0;
        int width = client.right - (button ? 8 : 0);  // a button keeps a margin around its text
        RECT need = {0, 0, width, 0};
        // DT_CALCRECT draws nothing and only resizes the rectangle. Wrapped text grows downwards,
        // and sideways only when a single word is wider than the control; a single line grows to
        // the right. That is why both directions are compared. A button 100 pixels wide offers 92,
        // so a text of 95 fails.
        DrawTextA(dc, text, -1, &need, DT_CALCRECT | (button ? DT_SINGLELINE : DT_WORDBREAK));
        bool fits = need.right <= width && need.bottom <= client.bottom;
        if (!fits)
            printf("%s: \"%s\" needs %ldx%ld, has %dx%ld\n", language, text, need.right, need.bottom, width,
                   client.bottom);
        CHECK(fits);
    }
    // The dialog's font must be out of the context before the context is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

static void CheckDialog(HMODULE module, const char* language) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), (LPCSTR)RT_DIALOG);
    CHECK(found != NULL);
    if (!found) return;
    const WORD* words = (const WORD*)LockResource(LoadResource(module, found));
    // An extended template begins with the words 1 and 0xFFFF, where a classic one has its 32-bit
    // style.
    CHECK(words != NULL && !(words[0] == 1 && words[1] == 0xFFFF));  // classic DLGTEMPLATE, not DIALOGEX

    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_PORT_DIALOG), NULL, QuietDialog, 0);
    CHECK(dialog != NULL);
    if (!dialog) return;
    struct {
        int id;
        const char* cls;
    } controls[] = {{IDC_PORT_NAME, "Edit"}, {IDC_MONITOR_NAME, "Static"}, {IDC_PORT_LIST, "ListBox"},
                    {IDOK, "Button"},       {IDCANCEL, "Button"}};
    for (auto& c : controls) {
        HWND control = GetDlgItem(dialog, c.id);
        // Stays empty when the control is missing, so the comparison below fails and the printed
        // line shows "".
        char cls[32] = "";
        if (control) GetClassNameA(control, cls, sizeof cls);
        if (lstrcmpiA(cls, c.cls) != 0) printf("%s: control %d is \"%s\"\n", language, c.id, cls);
        CHECK(control != NULL && lstrcmpiA(cls, c.cls) == 0);
    }
    LONG style = GetWindowLongA(GetDlgItem(dialog, IDC_PORT_LIST), GWL_STYLE);
    // Of these four bits only the fixed-height owner-draw one may be set. Without LBS_HASSTRINGS
    // the list box keeps a value for each item instead of a text, so whoever fills and draws the
    // list depends on this.
    CHECK((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_SORT)) == LBS_OWNERDRAWFIXED);
    CHECK(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    CheckTextsFit(dialog, language);
    DestroyWindow(dialog);
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    char english[RES_LONG_TEXT] = "", german[RES_LONG_TEXT] = "";
    const char* languages[] = {"ENU", "DEU"};
    for (const char* language : languages) {
        std::string path = std::string(dir) + "VOLAX." + language;
        // The language serves as the file's extension, so LoadLibraryA does not append ".dll".
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module) printf("cannot load %s: %lu\n", path.c_str(), GetLastError());
        CHECK(module != NULL);
        // A module that does not load is counted as a failure, and the other language is still
        // checked.
        if (!module) continue;
        CheckStrings(module, language);
        CheckDialog(module, language);
        CheckRunhavenTexts(module, language);
        // The same string is copied out of each module, since the module is freed before the two
        // are compared.
        LoadStringA(module, IDS_NO_DESTINATIONS, language[0] == 'E' ? english : german, RES_LONG_TEXT);
        CHECK(FreeLibrary(module));
    }
    // Catches a German module that still carries the English text. An array also stays empty, and
    // fails here, when its module did not load.
    CHECK(english[0] && german[0] && strcmp(english, german) != 0);
    return winecheck::Finish("language_modules_test");
}
