// dialog_user: a scripted user for the monitor's port dialog, for the demo and the Wine tests.
// It waits for the port dialog of a process (a top-level "#32770" window with control 501),
// optionally types a port name into control 101, ticks entries of the check list by index,
// saves a picture of it from the screen, and presses OK or Cancel. With --any it answers any
// dialog of the program instead (a Print dialog); with --close-window it closes a window.
#include <windows.h>

#include "../window_picture.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const int kNameControl = 101;
const int kListControl = 501;
const UINT kSendTimeout = 5000;

struct ScriptDATA {
    DWORD pid = 0;
    std::string command;     // launch mode: the program whose dialog is driven
    DWORD timeout = 30000;   // for the dialog to appear, and for a launched program to end
    std::vector<int> ticks;
    bool keys = false;       // tick with LB_SETCURSEL and a space instead of a click
    bool nameGiven = false;
    std::string name;
    std::string shot;        // BMP file for a picture of the dialog
    DWORD settle = 400;      // pause before the screenshot, for the dialog to repaint
    bool cancel = false;
    bool any = false;        // the first dialog of the process, whatever it holds
    std::string closeTitle;  // --close-window: only close the window with this title
};

const char kUsage[] =
    "usage: dialog_user [OPTIONS] --pid PID\n"
    "       dialog_user [OPTIONS] -- PROGRAM [ARGUMENTS]\n"
    "\n"
    "Waits for the port dialog of process PID (or of PROGRAM, which it starts), then acts on it:\n"
    "  --name TEXT           type TEXT into the port name field (control 101)\n"
    "  --tick I[,J...]       tick the check list's entries I, J, ... (0 is the first, -1 the\n"
    "                        last)\n"
    "  --keys                tick by selecting the entry and pressing space (default: a click\n"
    "                        in the entry's box)\n"
    "  --shot FILE           before pressing the button, save the dialog as it stands on the\n"
    "                        screen to FILE, a 24-bit BMP\n"
    "  --settle MS           pause before the screenshot (default 400)\n"
    "  --cancel              press Cancel instead of OK\n"
    "  --timeout MS          wait for the dialog, and for PROGRAM to end (default 30000)\n"
    "  --any                 answer the first dialog of the process, whatever it is (such as a\n"
    "                        Print dialog); --name, --tick and --keys do not apply\n"
    "\n"
    "       dialog_user [--timeout MS] --close-window TITLE\n"
    "closes the window titled TITLE as its close box does (WM_CLOSE) and waits until it is\n"
    "gone: for a program that stays open after doing what its dialog asked (notepad /p). A\n"
    "close that comes while it is still printing can be lost, so close it after the job.\n"
    "Exit code: PROGRAM's exit code in launch mode when every step worked; else 0 done, 1 a step\n"
    "failed (the dialog is then cancelled, so that its program ends), 2 bad usage.\n";

void Say(const char* format, const std::string& a = "", const std::string& b = "") {
    printf("dialog_user: ");
    printf(format, a.c_str(), b.c_str());
    printf("\n");
    fflush(stdout);
}

bool ParseNumber(const char* text, DWORD* value) {
    char* end = NULL;
    unsigned long v = strtoul(text, &end, 10);
    if (!*text || *end) return false;
    *value = v;
    return true;
}

// "I[,J...]": entry indices, counted from the end of the list when negative (-1 the last).
bool ParseTicks(const std::string& text, std::vector<int>* ticks) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool fromEnd = !part.empty() && part[0] == '-';
        DWORD v;
        if (!ParseNumber(part.c_str() + (fromEnd ? 1 : 0), &v) || v > 32767 || (fromEnd && v == 0)) return false;
        ticks->push_back(fromEnd ? -(int)v : (int)v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !ticks->empty();
}

// Quotes one argument for a Windows command line.
std::string Quote(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"') q += '\\';
        q += c;
    }
    return q + "\"";
}

bool ParseScript(int argc, char** argv, ScriptDATA* s) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        DWORD n;
        if (a == "--") {
            for (++i; i < argc; ++i) s->command += (s->command.empty() ? "" : " ") + Quote(argv[i]);
            if (s->command.empty()) return false;
        } else if (a == "--pid" && hasValue && ParseNumber(argv[i + 1], &n)) {
            s->pid = n;
            ++i;
        } else if (a == "--timeout" && hasValue && ParseNumber(argv[i + 1], &n)) {
            s->timeout = n;
            ++i;
        } else if (a == "--settle" && hasValue && ParseNumber(argv[i + 1], &n)) {
            s->settle = n;
            ++i;
        } else if (a == "--tick" && hasValue && ParseTicks(argv[i + 1], &s->ticks)) {
            ++i;
        } else if (a == "--name" && hasValue) {
            s->nameGiven = true;
            s->name = argv[++i];
        } else if (a == "--shot" && hasValue) {
            s->shot = argv[++i];
        } else if (a == "--keys") {
            s->keys = true;
        } else if (a == "--cancel") {
            s->cancel = true;
        } else if (a == "--any") {
            s->any = true;
        } else if (a == "--close-window" && hasValue && argv[i + 1][0]) {
            s->closeTitle = argv[++i];
        } else {
            fprintf(stderr, "dialog_user: bad argument '%s'\n", a.c_str());
            return false;
        }
    }
    if (!s->closeTitle.empty()) {
        if (s->pid || !s->command.empty() || s->any || s->nameGiven || !s->ticks.empty() || s->cancel || !s->shot.empty()) {
            fprintf(stderr, "dialog_user: --close-window takes only --timeout\n");
            return false;
        }
        return true;
    }
    if ((s->pid == 0) == s->command.empty()) {
        fprintf(stderr, "dialog_user: give either --pid PID or -- PROGRAM\n");
        return false;
    }
    if (s->any && (s->nameGiven || !s->ticks.empty() || s->keys)) {
        fprintf(stderr, "dialog_user: --name, --tick and --keys act on the port dialog, not with --any\n");
        return false;
    }
    return true;
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = NULL) {
    DWORD_PTR r = 0;
    bool ok = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeout, &r) != 0;
    if (result) *result = r;
    return ok;
}

bool IsDialogOf(HWND window, DWORD pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[32];
    return owner == pid && IsWindowVisible(window) && GetClassNameA(window, cls, sizeof cls) &&
           lstrcmpA(cls, "#32770") == 0;
}

struct FindDATA {
    DWORD pid;
    HWND owner;  // find a dialog owned by this window instead of the port dialog
    HWND found;
    bool any;    // any dialog of the process
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
    FindDATA* f = (FindDATA*)param;
    if (!IsDialogOf(window, f->pid)) return TRUE;
    bool match = f->owner ? GetWindow(window, GW_OWNER) == f->owner
                          : f->any || GetDlgItem(window, kListControl) != NULL;
    if (!match) return TRUE;
    f->found = window;
    return FALSE;
}

HWND FindPortDialog(DWORD pid, HWND owner = NULL, bool any = false) {
    FindDATA f = {pid, owner, NULL, any};
    EnumWindows(FindWindowOf, (LPARAM)&f);
    return f.found;
}

// Saves the dialog as it stands on the screen to a 24-bit BMP file.
bool SaveScreenshot(HWND dialog, const std::string& path) {
    int width = 0, height = 0;
    bool ok = SaveWindowPicture(dialog, path, &width, &height);
    if (ok) Say("saved the dialog (%s) to %s", std::to_string(width) + "x" + std::to_string(height), path);
    else Say("cannot save the screenshot to %s", path);
    return ok;
}

// Ticks entry `index` as a user would: a click in its box, or selection and the space key.
bool Tick(HWND list, int index, bool keys, int* ticked) {
    DWORD_PTR count = 0;
    if (!Send(list, LB_GETCOUNT, 0, 0, &count)) return false;
    int entry = index < 0 ? (int)count + index : index;
    if ((LONG)count < 0 || entry < 0 || entry >= (int)count) {
        Say("the list has no entry %s (it has %s)", std::to_string(index), std::to_string((LONG)count));
        return false;
    }
    index = entry;
    *ticked = entry;
    if (keys) return Send(list, LB_SETCURSEL, index, 0) && Send(list, WM_CHAR, ' ', 0);

    RECT item, client;
    GetClientRect(list, &client);
    if (!Send(list, LB_GETITEMRECT, index, (LPARAM)&item)) return false;
    if (item.top < client.top || item.bottom > client.bottom) {  // scroll it into view first
        Send(list, LB_SETTOPINDEX, index, 0);
        if (!Send(list, LB_GETITEMRECT, index, (LPARAM)&item)) return false;
    }
    LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
    return Send(list, WM_LBUTTONDOWN, MK_LBUTTON, at) && Send(list, WM_LBUTTONUP, 0, at);
}

bool WaitGone(HWND window, DWORD milliseconds) {
    for (DWORD waited = 0; IsWindow(window); waited += 50) {
        if (waited >= milliseconds) return false;
        Sleep(50);
    }
    return true;
}

// Leaves the dialog so that its program ends: closes a message box in front of it, then
// presses Cancel.
void Abandon(HWND dialog, DWORD pid) {
    HWND box = FindPortDialog(pid, dialog);
    if (box) {
        char text[256] = "";
        GetWindowTextA(box, text, sizeof text);
        Say("closing the message box \"%s\"", text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        WaitGone(box, 5000);
    }
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, (LPARAM)GetDlgItem(dialog, IDCANCEL));
    if (!WaitGone(dialog, 5000)) Say("the dialog does not close");
}

// Everything done with the dialog; true when every step worked.
bool Drive(HWND dialog, const ScriptDATA& s) {
    char title[256] = "";
    GetWindowTextA(dialog, title, sizeof title);
    HWND list = GetDlgItem(dialog, kListControl);
    DWORD_PTR count = 0;
    Send(list, LB_GETCOUNT, 0, 0, &count);
    if (s.any) Say("found the dialog \"%s\"", title);
    else Say("found the port dialog \"%s\" with %s entries", title, std::to_string((LONG)count));

    if (s.nameGiven) {
        HWND edit = GetDlgItem(dialog, kNameControl);
        if (!edit || !Send(edit, WM_SETTEXT, 0, (LPARAM)s.name.c_str())) {
            Say("cannot type into the name field (control 101)");
            return false;
        }
        if (!IsWindowEnabled(edit)) Say("the name field is disabled; typed \"%s\" all the same", s.name);
        else Say("typed the name \"%s\"", s.name);
    }
    for (int index : s.ticks) {
        int ticked = index;
        if (!Tick(list, index, s.keys, &ticked)) {
            Say("cannot tick entry %s", std::to_string(index));
            return false;
        }
        Say("ticked entry %s", std::to_string(ticked));
    }
    if (!s.shot.empty()) {
        Send(dialog, WM_NULL, 0, 0);  // the dialog has handled everything sent so far
        Sleep(s.settle);
        if (!SaveScreenshot(dialog, s.shot)) return false;
    }
    int button = s.cancel ? IDCANCEL : IDOK;
    PostMessageA(dialog, WM_COMMAND, button, (LPARAM)GetDlgItem(dialog, button));
    // A message box in front of the dialog (a refused name) means it stays open.
    bool closed = false;
    for (DWORD waited = 0; waited < 10000; waited += 50) {
        if ((closed = !IsWindow(dialog)) || FindPortDialog(s.pid, dialog)) break;
        Sleep(50);
    }
    if (!closed) {
        Say("the dialog did not close after %s", s.cancel ? "Cancel" : "OK");
        return false;
    }
    Say("pressed %s", s.cancel ? "Cancel" : "OK");
    return true;
}

// Closes the shown top-level window titled `title` (WM_CLOSE, as its close box does) and waits
// until it is gone.
bool CloseWindowTitled(const std::string& title, DWORD timeout) {
    HWND window = NULL;
    for (DWORD waited = 0; !(window = FindWindowA(NULL, title.c_str())) || !IsWindowVisible(window); waited += 50) {
        if (waited >= timeout) {
            Say("no window \"%s\" appeared within %s ms", title, std::to_string(timeout));
            return false;
        }
        Sleep(50);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (!WaitGone(window, timeout)) {
        Say("the window \"%s\" did not close within %s ms", title, std::to_string(timeout));
        return false;
    }
    Say("closed the window \"%s\"", title);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ScriptDATA s;
    if (argc > 1 && (lstrcmpA(argv[1], "--help") == 0 || lstrcmpA(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (!ParseScript(argc, argv, &s)) {
        fputs(kUsage, stderr);
        return 2;
    }

    if (!s.closeTitle.empty()) return CloseWindowTitled(s.closeTitle, s.timeout) ? 0 : 1;

    PROCESS_INFORMATION program = {};
    if (!s.command.empty()) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string line = s.command;
        if (!CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &program)) {
            Say("cannot start %s (error %s)", s.command, std::to_string(GetLastError()));
            return 1;
        }
        s.pid = program.dwProcessId;
    }

    HWND dialog = NULL;
    for (DWORD waited = 0; !(dialog = FindPortDialog(s.pid, NULL, s.any)); waited += 50) {
        if (program.hProcess && WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0) {
            Say("%s ended before its port dialog appeared", s.command);
            break;
        }
        if (waited >= s.timeout) {
            Say("no port dialog of process %s appeared within %s ms", std::to_string(s.pid),
                std::to_string(s.timeout));
            break;
        }
        Sleep(50);
    }
    bool ok = dialog && Drive(dialog, s);
    if (dialog && !ok && IsWindow(dialog)) Abandon(dialog, s.pid);

    if (!program.hProcess) return ok ? 0 : 1;
    DWORD code = 1;
    if (WaitForSingleObject(program.hProcess, s.timeout) == WAIT_OBJECT_0) {
        GetExitCodeProcess(program.hProcess, &code);
        Say("%s ended with exit code %s", s.command, std::to_string(code));
    } else {
        Say("%s did not end within %s ms", s.command, std::to_string(s.timeout));
        ok = false;
    }
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    return ok ? (int)code : 1;
}
