// Modal dialogs: DialogBoxParamA reads an RT_DIALOG template of a module (DLGTEMPLATE or
// DLGTEMPLATEEX), creates the dialog and its controls, sends WM_INITDIALOG, sets the focus and
// runs its own message loop (with the dialog manager's Tab, Return and Escape) until EndDialog.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

#include <string>

namespace host {
namespace internal {
namespace {

// Places and sizes are in dialog units, as in the template; DialogBoxParamA turns them into pixels
// when it creates the windows.
struct ControlLayout {
    std::string className;
    std::string text;
    DWORD style, exStyle;
    int x, y, cx, cy;
    int id;
};
struct DialogLayout {
    DWORD style, exStyle;
    int x, y, cx, cy;
    std::string className, caption;
    std::vector<ControlLayout> controls;
};

// Reads the template; every read is checked against its size.
class TemplateReader {
public:
    // Only points at the data, which must stay in place while the reader is used.
    TemplateReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    WORD Word() {
        // After one failed read the position is at the end, so further reads fail too and give 0.
        // A caller can read a run of fields and ask ok() once.
        if (pos_ + 2 > size_) return Fail();
        WORD w = (WORD)ReadWord(data_ + pos_);
        pos_ += 2;
        return w;
    }
    DWORD Dword() {
        // Two statements, because the low word must be read first and C++ does not fix the order
        // of two calls within one expression.
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    // Coordinates are signed: the word 0xFFFB is -5.
    short Short() { return (short)Word(); }
    BYTE Byte() {
        if (pos_ + 1 > size_) return (BYTE)Fail();
        return data_[pos_++];
    }
    // A string of WCHARs up to a zero (the layer keeps the low byte of each).
    std::string String() {
        std::string s;
        for (;;) {
            WORD c = Word();
            // A string without its zero ends here when the data runs out.
            if (!ok_ || c == 0) break;
            s.push_back(c < 256 ? (char)c : '?');
        }
        return s;
    }
    // A menu, class or title field: nothing (0), an ordinal (0xFFFF and a number) or a string.
    std::string NameOrOrdinal(int* ordinal) {
        *ordinal = -1;
        if (pos_ + 2 > size_) return Fail(), std::string();
        // Only looks at the word. If it is not 0xFFFF it is already the string's first character,
        // or the zero of an empty field, and String reads it again.
        WORD first = (WORD)ReadWord(data_ + pos_);
        if (first == 0xFFFF) {
            pos_ += 2;
            *ordinal = Word();
            return std::string();
        }
        return String();
    }
    // Rounds up to a multiple of four, so 30 becomes 32 and 32 stays. This may pass the end; the
    // next read then fails.
    void AlignDword() { pos_ = (pos_ + 3) & ~(size_t)3; }
    void Skip(size_t n) {
        if (pos_ + n > size_) Fail();
        else pos_ += n;
    }

private:
    WORD Fail() {
        ok_ = false;
        pos_ = size_;
        return 0;
    }
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

std::string PredefinedClass(int atom) {
    switch (atom) {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    }
    return std::string();
}

// False when the data ends too soon or a control has no known class. The layout may be partly
// filled by then, so the caller must not use it.
bool ParseTemplate(const unsigned char* data, size_t size, DialogLayout* layout) {
    TemplateReader r(data, size);
    // A classic template has its style in these four bytes; the words 1 and 0xFFFF mark the
    // extended form.
    bool extended = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    WORD count;
    if (extended) {
        r.Word();   // version
        r.Word();   // signature
        r.Dword();  // help id
        layout->exStyle = r.Dword();
        layout->style = r.Dword();
    } else {
        layout->style = r.Dword();
        layout->exStyle = r.Dword();
    }
    count = r.Word();
    layout->x = r.Short();
    layout->y = r.Short();
    layout->cx = r.Short();
    layout->cy = r.Short();
    int ordinal;
    // Read for its length only, to reach the class field behind it.
    r.NameOrOrdinal(&ordinal);  // menu: dialogs of this layer have none
    layout->className = r.NameOrOrdinal(&ordinal);
    if (ordinal >= 0) layout->className.clear();
    layout->caption = r.String();
    if (layout->style & DS_SETFONT) {
        r.Word();  // point size
        if (extended) {
            r.Word();  // weight
            r.Byte();  // italic
            r.Byte();  // character set
        }
        r.String();  // typeface: the layer draws every text in its one font
    }
    // The count comes from the data, so a failed read ends the loop early.
    for (WORD i = 0; i < count && r.ok(); ++i) {
        r.AlignDword();
        ControlLayout c;
        if (extended) {
            r.Dword();  // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        // A classic id of 0xFFFF becomes -1 here. Creating the control and GetDlgItem both use the
        // low word, so the two forms find the same control.
        c.id = extended ? (int)r.Dword() : (int)r.Short();
        c.className = r.NameOrOrdinal(&ordinal);
        if (ordinal >= 0) c.className = PredefinedClass(ordinal);
        c.text = r.NameOrOrdinal(&ordinal);  // an ordinal title (an icon) shows no text here
        // If this word is 6, an extended template has 6 more bytes to skip and a classic one 4.
        WORD extra = r.Word();
        // Creation data: in a DLGTEMPLATEEX the word counts the bytes after it; in a DLGTEMPLATE
        // it is the first word of the data and counts itself.
        if (extended) r.Skip(extra);
        else if (extra > 2) r.Skip(extra - 2u);
        if (c.className.empty()) return false;
        layout->controls.push_back(c);
    }
    return r.ok();
}

// Four horizontal units are 6 pixels and, below, eight vertical units are 13, rounded to the
// nearest pixel: 7 units across are 42 / 4 = 10.5, so 11; 14 units down are 182 / 8 = 22.75, so
// 23.
int PixelsX(int units) {
    return (units * 6 + 2) / 4;
}
int PixelsY(int units) {
    return (units * 13 + 4) / 8;
}

// A modal dialog's run, kept in its window record: EndDialog ends it with a result.
struct DialogRun : ControlState {
    bool ended = false;
    INT_PTR result = 0;
};
// The open modal dialogs, the innermost last. A dialog opened from another one's procedure runs
// its own loop on top.
std::vector<HWND> modalStack;

// Also false once the dialog's state is gone with its window, so the loop ends when a handler
// destroys the dialog instead of calling EndDialog.
bool Running(HWND dialog) {
    DialogRun* run = ControlOf<DialogRun>(dialog);
    return run && !run->ended;
}

bool IsEditControl(HWND window) {
    return (SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

// The focus as the dialog manager gives it: an edit that receives it has its text selected.
void DialogFocus(HWND control) {
    SetFocus(control);
    if (control && IsEditControl(control)) SendMessageA(control, EM_SETSEL, 0, -1);
}

HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

}  // namespace

// Forgets the dialogs without destroying their windows.
void ResetDialogs() {
    modalStack.clear();
}

HWND ActiveDialog() {
    while (!modalStack.empty() && !IsWindow(modalStack.back())) modalStack.pop_back();
    return modalStack.empty() ? NULL : modalStack.back();
}

// Starts behind `from`, wraps around and tries `from` itself last: from the second of three
// children it looks at the third, the first, then the second. With NULL it starts at the first
// child.
HWND NextTabItem(HWND dialog, HWND from) {
    std::vector<HWND> children = ChildWindows(dialog);
    size_t start = 0;
    for (size_t i = 0; from && i < children.size(); ++i)
        if (children[i] == from) start = i + 1;
    for (size_t k = 0; k < children.size(); ++k) {
        HWND c = children[(start + k) % children.size()];
        DWORD style = (DWORD)GetWindowLongA(c, GWL_STYLE);
        // Looks at the control's own style bits, so it also works while the dialog is still
        // hidden, as it is during WM_INITDIALOG.
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return c;
    }
    return NULL;
}

// True means the key is used up, and the loop must neither translate nor dispatch it. Only keys
// for the dialog itself or its direct children are considered.
bool DialogKey(HWND dialog, const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
    if (m.hwnd != dialog && GetParent(m.hwnd) != dialog) return false;
    LRESULT code = SendMessageA(m.hwnd, WM_GETDLGCODE, m.wParam, (LPARAM)&m);
    if (code & DLGC_WANTALLKEYS) return false;
    if (m.wParam == VK_TAB && !(code & DLGC_WANTTAB)) {
        HWND next = NextTabItem(dialog, m.hwnd == dialog ? NULL : m.hwnd);
        if (next) DialogFocus(next);
        // Tab is used up even if no control can take the focus.
        return true;
    }
    if (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE) {
        int id = IDCANCEL;
        if (m.wParam == VK_RETURN) {
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            // Return presses the default button the dialog names, or IDOK if it names none. Escape
            // keeps IDCANCEL.
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        HWND button = GetDlgItem(dialog, id);
        // A disabled button blocks the command. If there is no such button the command is still
        // sent, with a null control, so Escape works in a dialog without a Cancel button.
        if (!button || IsWindowEnabled(button))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
        return true;
    }
    return false;
}

// The dialog class's procedure: the dialog procedure first (kept in DWL_DLGPROC), then the
// default handling.
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
        RecordCreation(window, lParam);
        // DialogBoxParamA passes the dialog procedure as the creation parameter. It is stored with
        // the first message so that the later ones reach it.
        SetWindowLongA(window, DWL_DLGPROC, (LONG)(LONG_PTR)cs->lpCreateParams);
        return TRUE;
    }
    DLGPROC proc = (DLGPROC)(LONG_PTR)GetWindowLongA(window, DWL_DLGPROC);
    if (proc) {
        INT_PTR handled = proc(window, message, wParam, lParam);
        if (handled) {
            switch (message) {  // messages whose result is the procedure's own
            case WM_INITDIALOG:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORSTATIC:
                return handled;
            default:
                // For other messages the procedure's answer only says that it handled them; the
                // result is what it left in DWL_MSGRESULT. It may also have destroyed the window,
                // which then has nothing to read.
                return IsWindow(window) ? GetWindowLongA(window, DWL_MSGRESULT) : 0;
            }
        }
    }
    if (!IsWindow(window)) return 0;
    switch (message) {
    case WM_CLOSE: {
        // Closing the window counts as pressing Cancel, and a disabled Cancel button therefore
        // prevents it. The command is posted, so it arrives through the message loop.
        HWND cancel = GetDlgItem(window, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID:
        // The first child that calls itself a default push button wins; DC_HASDEFID in the high
        // word tells DialogKey that the low word holds an id.
        for (HWND c : ChildWindows(window))
            if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELONG(GetWindowLongA(c, GWL_ID), DC_HASDEFID);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window, &r);
        FillRect((HDC)wParam, &r, (HBRUSH)(ULONG_PTR)(COLOR_BTNFACE + 1));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Draws nothing, but BeginPaint marks the area as painted; otherwise WM_PAINT would keep
        // coming.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace internal
}  // namespace host

using namespace host;
using namespace host::internal;

// Returns what EndDialog was given, 0 for an invalid parent, and -1 if the template or a window
// cannot be had.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure,
                               LPARAM param) {
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HRSRC found = FindResourceA(instance, templateName, RT_DIALOG);
    if (!found) return -1;
    const unsigned char* data = (const unsigned char*)LockResource(LoadResource(instance, found));
    DialogLayout layout;
    if (!data || !ParseTemplate(data, SizeofResource(instance, found), &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    EnsureControlClasses();

    HWND owner = TopLevelOf(parent);
    // The dialog is created hidden, whatever the template says, so its procedure can fill it in
    // before it is shown.
    DWORD style = (layout.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    HWND dialog = CreateWindowExA(layout.exStyle, layout.className.empty() ? "#32770" : layout.className.c_str(),
                                  layout.caption.c_str(), style, PixelsX(layout.x), PixelsY(layout.y),
                                  PixelsX(layout.cx), PixelsY(layout.cy), owner, NULL, instance,
                                  (LPVOID)procedure);
    if (!dialog) return -1;
    for (const ControlLayout& c : layout.controls) {
        HWND control = CreateWindowExA(c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD,
                                       PixelsX(c.x), PixelsY(c.y), PixelsX(c.cx), PixelsY(c.cy), dialog,
                                       (HMENU)(ULONG_PTR)(WORD)c.id, instance, NULL);
        if (!control) {
            // Takes the controls created so far with it. No loop has started and the owner is
            // untouched, so nothing else needs undoing.
            DestroyWindow(dialog);
            return -1;
        }
    }

    // Has to be in place before WM_INITDIALOG, so that the procedure can already call EndDialog
    // there.
    FindWindowRecord(dialog)->control.reset(new DialogRun());
    modalStack.push_back(dialog);
    HWND first = NextTabItem(dialog, NULL);
    // A procedure that answers FALSE has set the focus itself, and it is left alone.
    if (SendMessageA(dialog, WM_INITDIALOG, (WPARAM)first, param) && IsWindow(dialog)) {
        // The focus goes to the first control that takes it now, after the procedure's changes.
        HWND focus = NextTabItem(dialog, NULL);
        if (focus) DialogFocus(focus);
    }

    BOOL ownerWasEnabled = FALSE;
    // A dialog ended during WM_INITDIALOG is never shown, and its owner is never disabled.
    if (Running(dialog)) {
        // EnableWindow tells whether the window was disabled before. An owner that was already
        // disabled is not enabled at the end.
        if (owner) ownerWasEnabled = !EnableWindow(owner, FALSE);
        SetWindowLongA(dialog, GWL_STYLE, GetWindowLongA(dialog, GWL_STYLE) | WS_VISIBLE);
        InvalidateRect(dialog, NULL, TRUE);
        for (HWND c : ChildWindows(dialog)) InvalidateRect(c, NULL, TRUE);
    }

    MSG m;
    while (Running(dialog)) {
        // Paints only when no message waits, before GetMessageA would block.
        if (!PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE)) PaintInvalidWindows();
        // A paint handler may have ended the dialog; GetMessageA would then wait for a message
        // that need not come.
        if (!Running(dialog)) break;
        if (!GetMessageA(&m, NULL, 0, 0)) {
            // GetMessageA returns 0 for WM_QUIT and has taken it from the queue, so it is posted
            // again with the same exit code. The dialog ends with result 0 unless one was set.
            PostQuitMessage((int)m.wParam);  // for the loop outside
            break;
        }
        if (!DialogKey(dialog, m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    // Looked up afresh, since a handler may have destroyed the dialog and its state during the
    // loop; the result is then 0.
    DialogRun* run = ControlOf<DialogRun>(dialog);
    INT_PTR result = run ? run->result : 0;
    // Before the dialog is destroyed, so that the owner can be activated in its place.
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    // ActiveDialog may already have dropped this entry if the window was destroyed.
    if (!modalStack.empty() && modalStack.back() == dialog) modalStack.pop_back();
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

// Only marks the run as ended. The window lives until the loop in DialogBoxParamA sees the mark,
// so the procedure can go on using it; a second call before then replaces the result.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogRun* run = ControlOf<DialogRun>(dialog);
    if (!run) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    run->ended = true;
    run->result = result;
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    // Direct children only, compared by the low word of the id, so -1 finds a control whose id was
    // stored as 65535. Of several with one id, the first is taken.
    for (HWND c : ChildWindows(dialog))
        if ((GetWindowLongA(c, GWL_STYLE) & WS_CHILD) && (WORD)GetWindowLongA(c, GWL_ID) == (WORD)id) return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return NULL;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Leaves an empty string when there is no such control, so the caller does not read an old
        // text.
        if (text && size > 0) text[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextA(control, text, size);
}
