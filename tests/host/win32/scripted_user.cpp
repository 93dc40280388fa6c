// The scripted user: steps that a test queues, taken one at a time whenever the innermost modal
// dialog's loop finds its queue empty (through the idle handler of GetMessageA).
#include "tests/host/win32/host_ui.h"
#include "tests/host/win32/host_user_script.h"
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

#include <stdio.h>

#include <deque>

namespace host {
namespace user {
namespace {

// Queues the user's actions as functions and runs one each time TakeStep is called while a dialog
// is active. Type, Key, Click, DoubleClick and Press look up their control when the step runs, not
// when it is queued, and post messages that the dialog's own loop then handles. Answers to message
// boxes wait in a queue of their own, apart from the steps. A step whose control cannot be reached
// does nothing but raise refused, so a test has to look at RefusedInputs to notice it.
std::deque<std::function<void(HWND)>> steps;
std::deque<int> answers;
size_t refused = 0;

bool TakeStep() {
    HWND dialog = internal::ActiveDialog();
    // The steps stay queued until a dialog is there to receive them.
    if (!dialog) return false;
    if (steps.empty()) {
        fprintf(stderr, "scripted user: the dialog waits for input and the script has no step left\n");
        return false;
    }
    std::function<void(HWND)> step = std::move(steps.front());
    // Removed before it runs: a step may itself open a dialog whose loop calls TakeStep again, and
    // that call must find the next step, not this one.
    steps.pop_front();
    step(dialog);
    return true;
}

void Add(std::function<void(HWND)> step) {
    steps.push_back(std::move(step));
    internal::SetIdleHandler(TakeStep);
}

// The control a person can reach: it exists, shows and is enabled.
HWND Reach(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // The callers return on NULL, so the refused step is spent and not tried again.
    if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
        ++refused;
        return NULL;
    }
    return control;
}

}  // namespace

void Type(int controlId, const std::string& text) {
    Add([controlId, text](HWND dialog) {
        HWND control = Reach(dialog, controlId);
        if (!control) return;
        SetFocus(control);
        // Selects the whole text, so that the first character typed replaces it.
        PostMessageA(control, EM_SETSEL, 0, -1);
        if (text.empty()) PostMessageA(control, WM_CHAR, VK_BACK, 1);  // clears the field
        // Taken as unsigned char, so that a byte such as 0xE9 is posted as 233 and not as a
        // negative number.
        for (unsigned char c : text) PostMessageA(control, WM_CHAR, c, 1);
    });
}

void Key(int controlId, UINT virtualKey) {
    Add([controlId, virtualKey](HWND dialog) {
        HWND control = Reach(dialog, controlId);
        if (!control) return;
        SetFocus(control);
        PostMessageA(control, WM_KEYDOWN, virtualKey, 1);
        // The top two bits mark a key that was down and is being released; the low part is a
        // repeat count of 1.
        PostMessageA(control, WM_KEYUP, virtualKey, (LPARAM)0xC0000001);
    });
}

void Click(int controlId, int x, int y) {
    Add([controlId, x, y](HWND dialog) {
        HWND control = Reach(dialog, controlId);
        if (!control) return;
        PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    });
}

void DoubleClick(int controlId, int x, int y) {
    Add([controlId, x, y](HWND dialog) {
        HWND control = Reach(dialog, controlId);
        if (!control) return;
        PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, the
        // order in which Windows reports a double click.
        PostMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    });
}

void Press(int buttonId) {
    Add([buttonId](HWND dialog) {
        HWND button = Reach(dialog, buttonId);
        if (!button) return;
        RECT r;
        GetClientRect(button, &r);
        // A client rectangle starts at 0,0, so half of right and bottom is the middle: 75 by 23
        // gives 37,11.
        LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        PostMessageA(button, WM_LBUTTONUP, 0, centre);
    });
}

void Ok() {
    Press(IDOK);
}

void Cancel() {
    Press(IDCANCEL);
}

// Unlike the input steps, the action gets the active dialog with no check by Reach.
void Then(std::function<void(HWND dialog)> action) {
    Add(std::move(action));
}

// Answers are used in the order they were added, one per box; once they run out, a box gets IDOK.
void AnswerMessageBox(int answer) {
    answers.push_back(answer);
    host::AnswerMessageBoxes([](const MessageBoxCall&) {
        if (answers.empty()) return IDOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    });
}

size_t StepsLeft() {
    return steps.size();
}

size_t RefusedInputs() {
    return refused;
}

// Leaves the count of refused inputs standing; ResetScriptedUser clears that as well.
void ForgetSteps() {
    steps.clear();
    answers.clear();
}

}  // namespace user

void internal::ResetScriptedUser() {
    user::ForgetSteps();
    user::refused = 0;
}

}  // namespace host
