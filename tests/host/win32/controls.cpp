// The layer's window classes and its simple controls: the push button (BN_CLICKED on a click or
// the space key), the single-line edit (typing replaces the selection, backspace, EM_SETSEL,
// EN_CHANGE) and the static text. Their text is the window text.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

namespace host {
namespace internal {
namespace {

// The mouse and the space key share this flag: a press sets it, and a release counts as a click
// only while it is set.
struct ButtonState : ControlState {
    bool pressed = false;
};
// Offsets into the window text with 0 <= selStart <= selEnd <= length; when they are equal they
// are the caret. Each change of the text has to put them right, because WM_CHAR erases by them
// unchecked.
struct EditState : ControlState {
    int selStart = 0;
    int selEnd = 0;
    int limit = 32767;  // the default limit of what a user can type
};

// Gives a window of one of the layer's classes its place and its class's state (WM_NCCREATE).
template <class State>
void Create(HWND window, LPARAM createStruct) {
    RecordCreation(window, createStruct);
    // The state hangs on the window's record, so it comes after RecordCreation. Without a record
    // there is no state, and the class procedures then leave later messages to the default
    // handling.
    if (WindowRecord* w = FindWindowRecord(window)) w->control.reset(new State());
}

// Sent, not posted: the parent has dealt with it when this returns and may have destroyed the
// control, so callers finish with their state first. A control without a parent tells nobody.
void Notify(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongA(control, GWL_ID), code), (LPARAM)control);
}

// Paints a control's client area in one colour, so that a picture of a dialog shows its parts.
void PaintPlain(HWND window, int colorIndex) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Win32 takes a system colour index plus one in place of a brush, so that index 0 is not a
    // null brush.
    if (dc) FillRect(dc, &ps.rcPaint, (HBRUSH)(ULONG_PTR)(colorIndex + 1));
    EndPaint(window, &ps);
}

std::string TextOf(HWND window) {
    int n = GetWindowTextLengthA(window);
    // One character more for the terminator that GetWindowTextA writes; the resize below cuts it
    // off again. For "abc" that is 4 characters, then 3.
    std::string text(n + 1, '\0');
    GetWindowTextA(window, &text[0], n + 1);
    text.resize(n);
    return text;
}

}  // namespace

// DialogBoxParamA calls this before it creates a window. Calling it again changes nothing.
void EnsureControlClasses() {
    struct Class {
        const char* name;
        WNDPROC proc;
        int background;
    } classes[] = {
        {"#32770", DialogWindowProc, COLOR_BTNFACE},
        {"Button", ButtonProc, COLOR_BTNFACE},
        {"Edit", EditProc, COLOR_WINDOW},
        {"Static", StaticProc, COLOR_BTNFACE},
        {"ListBox", ListBoxProc, COLOR_WINDOW},
    };
    for (const Class& c : classes) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        wc.hbrBackground = (HBRUSH)(ULONG_PTR)(c.background + 1);
        // The caller's last-error code is kept, since registering a class that exists would
        // replace it.
        DWORD error = GetLastError();
        RegisterClassA(&wc);  // fails harmlessly when the class is there
        SetLastError(error);
    }
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* b = ControlOf<ButtonState>(window);
    if (!b && message != WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        Create<ButtonState>(window, lParam);
        return TRUE;
    case WM_GETDLGCODE:
        // The low four bits of the style are the button's type. DM_GETDEFID of the dialog looks
        // for the DLGC_DEFPUSHBUTTON answered here to find what Return presses.
        return DLGC_BUTTON | ((GetWindowLongA(window, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                                            : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDOWN:
        b->pressed = true;
        SetFocus(window);
        return 0;
    case WM_LBUTTONUP:
        if (b->pressed) {
            // Cleared before the parent hears of the click, because its handler may destroy this
            // button and the state with it.
            b->pressed = false;
            Notify(window, BN_CLICKED);
        }
        return 0;
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN, which only sets the flag again; the one click comes with
        // the release.
        if (wParam == VK_SPACE) b->pressed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->pressed) {
            b->pressed = false;
            Notify(window, BN_CLICKED);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case WM_PAINT:
        PaintPlain(window, COLOR_BTNFACE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* e = ControlOf<EditState>(window);
    if (!e && message != WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        Create<EditState>(window, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_GETDLGCODE:
        // DLGC_HASSETSEL tells DialogFocus to select the text when the edit gets the focus.
        // DLGC_WANTTAB is left out, so Tab still moves on.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(window, message, wParam, lParam);
        // The old offsets could lie beyond the end of the new text.
        e->selStart = e->selEnd = 0;
        return r;
    }
    case EM_SETSEL: {
        int length = GetWindowTextLengthA(window);
        int start = (int)wParam, end = (int)lParam;
        if (start < 0) {  // -1: no selection, the caret stays
            e->selStart = e->selEnd;
            return 0;
        }
        // With "hello", (0, -1) selects 0 to 5, the whole text. (9, 2) is first cut to (5, 2) and
        // then swapped to 2 to 5.
        if (end < 0 || end > length) end = length;
        if (start > length) start = length;
        if (start > end) {
            int t = start;
            start = end;
            end = t;
        }
        e->selStart = start;
        e->selEnd = end;
        return 0;
    }
    case EM_GETSEL:
        return MAKELONG(e->selStart, e->selEnd);
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Only typed characters are held to it; WM_SETTEXT can
        // store a longer text.
        e->limit = wParam ? (int)wParam : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return e->limit;
    case WM_CHAR: {
        if (GetWindowLongA(window, GWL_STYLE) & ES_READONLY) return 0;
        std::string text = TextOf(window);
        unsigned char c = (unsigned char)wParam;
        if (c == VK_BACK) {
            // Without a selection, backspace selects the character before the caret and erases
            // that; at offset 0 there is none to erase.
            if (e->selStart == e->selEnd && e->selStart > 0) --e->selStart;
            text.erase(e->selStart, e->selEnd - e->selStart);
        } else if (c >= 0x20) {
            // The selection goes before the limit is checked, so a full edit can be typed over:
            // with limit 3 and "abc" selected, "x" leaves just "x". If the limit still refuses,
            // only this copy has changed, and the window keeps its text and selection.
            text.erase(e->selStart, e->selEnd - e->selStart);
            if ((int)text.size() >= e->limit) return 0;
            text.insert(text.begin() + e->selStart, (char)c);
            ++e->selStart;
        } else {
            return 0;
        }
        e->selEnd = e->selStart;
        DefWindowProcA(window, WM_SETTEXT, 0, (LPARAM)text.c_str());  // keeps the caret
        // Comes after the text and the caret are stored, so a handler that reads the edit sees the
        // new text.
        Notify(window, EN_CHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_PAINT:
        PaintPlain(window, COLOR_WINDOW);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keeps no state of its own, so unlike the button and the edit it needs no check for one.
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        RecordCreation(window, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        PaintPlain(window, COLOR_BTNFACE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace internal
}  // namespace host
