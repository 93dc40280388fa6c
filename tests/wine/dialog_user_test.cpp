// The scripted user (dialog_user.exe) against a stand-in port dialog of this program: a
// dialog from an in-memory template with the port dialog's controls, whose list toggles an
// entry on a press in its box column or on the space key, as the check list does.
#include "wine_check.h"
#include "core/registry_layout.h"

#include <string>
#include <vector>

namespace {

const int kEntries = 20;  // more than the list shows, so that a far entry must be scrolled to

struct RecordDATA {
    int toggles[kEntries];
    char name[64];
    RECT rect;         // the dialog's screen rectangle while it was open
    bool refuseName;   // "TAKEN" is refused with a message box, as a taken port name is
};
RecordDATA record;
WNDPROC listProc;

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
        if (wParam == ' ' && caret >= 0 && caret < kEntries) ++record.toggles[caret];
        return 0;
    }
    LRESULT result = CallWindowProcA(listProc, list, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN && LOWORD(lParam) < 15) {
        LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
        if (caret >= 0 && caret < kEntries) ++record.toggles[caret];
    }
    return result;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        HWND list = GetDlgItem(dialog, 501);
        for (int i = 0; i < kEntries; ++i) {
            char text[16];
            wsprintfA(text, "PORT%d:", i);
            SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
        }
        listProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)ListProc);
        SetDlgItemTextA(dialog, 101, "VOLAX1");
        GetWindowRect(dialog, &record.rect);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        char name[64];
        GetDlgItemTextA(dialog, 101, name, sizeof name);
        if (record.refuseName && lstrcmpA(name, "TAKEN") == 0) {
            MessageBoxA(dialog, "The name TAKEN is in use.", "Port name", MB_OK);
            return TRUE;
        }
        lstrcpyA(record.name, name);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// The template: name field 101, monitor name 201, list 501, OK and Cancel.
struct TemplateBUILDER {
    std::vector<WORD> words;
    void Align() {
        if (words.size() % 2) words.push_back(0);
    }
    void Dword(DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    }
    void Text(const char* s) {
        for (; *s; ++s) words.push_back((WORD)(unsigned char)*s);
        words.push_back(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy}) words.push_back((WORD)v);
        words.push_back(id);
        words.push_back(0xFFFF);
        words.push_back(atom);
        Text(text);
        words.push_back(0);
    }
};

std::vector<WORD> PortDialogTemplate() {
    TemplateBUILDER t;
    t.Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    t.Dword(0);
    t.words.push_back(5);
    for (short v : {40, 40, 200, 150}) t.words.push_back((WORD)v);
    t.words.push_back(0);  // no menu
    t.words.push_back(0);  // the standard class
    t.Text("Add port");
    t.words.push_back(8);
    t.Text("MS Shell Dlg");
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 120, 12, 101, 0x0081, "");
    t.Item(SS_LEFT, 7, 22, 186, 8, 201, 0x0082, MONITOR_NAME);
    t.Item(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 34, 186, 90, 501, 0x0083, "");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 130, 50, 14, IDOK, 0x0080, "OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 143, 130, 50, 14, IDCANCEL, 0x0080, "Cancel");
    return t.words;
}

std::string TempDirectory() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return dir;
}

struct UserRUN {
    PROCESS_INFORMATION process;
    std::string outputPath;
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Starts dialog_user.exe with `arguments`, its output going to a file.
bool StartUser(const std::string& arguments, UserRUN* run) {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string line = std::string("\"") + dir + "dialog_user.exe\" " + arguments;
    run->outputPath = TempDirectory() + "dialog_user_output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE out = CreateFileA(run->outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    BOOL ok = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, TempDirectory().c_str(), &startup,
                             &run->process);
    CloseHandle(out);
    return ok != 0;
}

void FinishUser(UserRUN* run) {
    if (WaitForSingleObject(run->process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(run->process.hProcess, &run->exitCode);
    CloseHandle(run->process.hThread);
    CloseHandle(run->process.hProcess);
    HANDLE in = CreateFileA(run->outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, 0, NULL);
    char buffer[4096];
    DWORD got = 0;
    if (in != INVALID_HANDLE_VALUE) {
        ReadFile(in, buffer, sizeof buffer - 1, &got, NULL);
        CloseHandle(in);
    }
    run->output.assign(buffer, got);
}

bool Said(const UserRUN& run, const char* text) {
    bool found = run.output.find(text) != std::string::npos;
    if (!found) printf("  dialog_user said: %s\n", run.output.c_str());
    return found;
}

// Shows the stand-in dialog while dialog_user.exe drives it; returns the dialog's result.
INT_PTR DriveDialog(const std::string& arguments, UserRUN* run, bool refuseName = false) {
    memset(&record, 0, sizeof record);
    record.refuseName = refuseName;
    std::string line = "--pid " + std::to_string(GetCurrentProcessId()) + " --timeout 20000 " + arguments;
    if (!StartUser(line, run)) return -2;
    std::vector<WORD> t = PortDialogTemplate();
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)t.data(), NULL, DialogProc, 0);
    FinishUser(run);
    return result;
}

// Reads a whole file; empty when it is missing.
std::string ReadWholeFile(const std::string& path) {
    std::string data;
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE) return data;
    char buffer[65536];
    DWORD got;
    while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0) data.append(buffer, got);
    CloseHandle(in);
    return data;
}

void CheckClicksNameAndScreenshot() {
    std::string shot = TempDirectory() + "dialog_user_shot.bmp";
    DeleteFileA(shot.c_str());
    UserRUN run;
    INT_PTR result = DriveDialog("--tick 0,2,15,-1 --name VOLAX7 --settle 100 --shot \"" + shot + "\"", &run);
    CHECK_EQ(result, (INT_PTR)IDOK);
    CHECK_EQ(run.exitCode, 0u);
    CHECK(Said(run, "found the port dialog \"Add port\" with 20 entries"));
    int expected[kEntries] = {};
    // 15 lies below the visible part of the list; -1 is the last entry.
    expected[0] = expected[2] = expected[15] = expected[kEntries - 1] = 1;
    CHECK(memcmp(record.toggles, expected, sizeof expected) == 0);
    CHECK_STREQ(record.name, "VOLAX7");

    // The picture is the dialog's rectangle of the screen, with the dialog painted in it.
    std::string bmp = ReadWholeFile(shot);
    const RECT& r = record.rect;
    long width = r.right - r.left, height = r.bottom - r.top;
    long stride = (width * 3 + 3) & ~3L;
    bool sized = bmp.size() == (size_t)(54 + stride * height) && bmp.compare(0, 2, "BM") == 0;
    CHECK(sized);
    if (!sized) return;
    BITMAPINFOHEADER header;
    memcpy(&header, bmp.data() + 14, sizeof header);
    CHECK(header.biWidth == width && header.biHeight == height && header.biBitCount == 24);
    std::vector<bool> seen(1 << 12);
    int colours = 0;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const unsigned char* p = (const unsigned char*)bmp.data() + 54 + y * stride + x * 3;
            int key = (p[0] >> 4) | ((p[1] >> 4) << 4) | ((p[2] >> 4) << 8);
            if (!seen[key]) ++colours;
            seen[key] = true;
        }
    }
    CHECK(colours >= 4);  // frame, face, text, the selected entry: not an empty screen
    DeleteFileA(shot.c_str());
}

void CheckKeysAndCancel() {
    UserRUN run;
    INT_PTR result = DriveDialog("--keys --tick 1,1,3 --cancel", &run);
    CHECK_EQ(result, (INT_PTR)IDCANCEL);
    CHECK_EQ(run.exitCode, 0u);
    CHECK(record.toggles[1] == 2 && record.toggles[3] == 1 && record.toggles[0] == 0);
    CHECK(Said(run, "pressed Cancel"));
}

void CheckFailuresCancelTheDialog() {
    // An entry that does not exist: reported, and the dialog is cancelled so its program ends.
    UserRUN run;
    INT_PTR result = DriveDialog("--tick 1,99", &run);
    CHECK_EQ(result, (INT_PTR)IDCANCEL);
    CHECK_EQ(run.exitCode, 1u);
    CHECK(Said(run, "the list has no entry 99 (it has 20)"));
    result = DriveDialog("--tick -21", &run);
    CHECK_EQ(result, (INT_PTR)IDCANCEL);
    CHECK(Said(run, "the list has no entry -21 (it has 20)"));

    // OK refused with a message box: the box is closed and the dialog cancelled.
    result = DriveDialog("--name TAKEN", &run, true);
    CHECK_EQ(result, (INT_PTR)IDCANCEL);
    CHECK_EQ(run.exitCode, 1u);
    CHECK(Said(run, "the dialog did not close after OK"));
    CHECK(Said(run, "closing the message box \"Port name\""));

    // No dialog at all.
    UserRUN idle;
    CHECK(StartUser("--pid " + std::to_string(GetCurrentProcessId()) + " --timeout 300", &idle));
    FinishUser(&idle);
    CHECK_EQ(idle.exitCode, 1u);
    CHECK(Said(idle, "no port dialog of process"));

    UserRUN usage;
    CHECK(StartUser("--tick 1", &usage));
    FinishUser(&usage);
    CHECK_EQ(usage.exitCode, 2u);
}

// Launch mode: dialog_user starts this program as a fixture that only shows the dialog.
void CheckLaunchMode() {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    UserRUN run;
    CHECK(StartUser(std::string("--tick 4 -- \"") + self + "\" --fixture", &run));
    FinishUser(&run);
    CHECK_EQ(run.exitCode, 0u);
    CHECK(Said(run, "fixture: toggled 4"));
    CHECK(Said(run, "ended with exit code 0"));
}

int Fixture() {
    memset(&record, 0, sizeof record);
    std::vector<WORD> t = PortDialogTemplate();
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)t.data(), NULL, DialogProc, 0);
    for (int i = 0; i < kEntries; ++i)
        if (record.toggles[i]) printf("fixture: toggled %d\n", i);
    fflush(stdout);
    return result == IDOK ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && lstrcmpA(argv[1], "--fixture") == 0) return Fixture();
    CheckClicksNameAndScreenshot();
    CheckKeysAndCancel();
    CheckFailuresCancelTheDialog();
    CheckLaunchMode();
    return winecheck::Finish("dialog_user_test");
}
