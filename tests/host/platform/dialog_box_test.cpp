// Modal dialogs from a module's templates, the dialog manager and the scripted user.
#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "tests/host/win32/host_ui.h"

#include <string>
#include <vector>

namespace {

// Runs modal dialogs built from in-memory templates and checks what the host's dialog manager does
// with them. Each test queues user steps first and then calls Run(), which blocks until the dialog
// procedure ends the dialog, so checks on the open dialog sit inside queued steps. The procedure
// reports back through file-wide variables that SetUp clears. Every test runs twice, once with a
// classic and once with an extended template.
const char* kModule = "C:\\Velmora\\VOLAX.ENU";

// What the dialog procedure saw. The name is copied when OK arrives, because the edit control no
// longer exists once Run() has returned.
struct Seen {
    LPARAM initParam = 0;
    HWND initFocus = NULL;
    std::vector<WPARAM> commands;
    std::string nameAtOk;
};
Seen seen;
// Set by a test before Run() to have the name field disabled during WM_INITDIALOG, before the
// focus is placed. SetUp puts it back, so it does not carry over to the next test.
bool disableNameAtInit = false;

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        seen.initParam = lParam;
        seen.initFocus = (HWND)wParam;
        if (disableNameAtInit) EnableWindow(GetDlgItem(dialog, 101), FALSE);
        // TRUE leaves it to the dialog manager to set the focus, which the tests on the first
        // focused control depend on.
        return TRUE;
    case WM_COMMAND:
        seen.commands.push_back(wParam);
        if (LOWORD(wParam) == IDOK) {
            char name[64];
            GetDlgItemTextA(dialog, 101, name, sizeof name);
            seen.nameAtOk = name;
            // 77 is neither IDOK nor IDCANCEL, so a test can tell that the value given to
            // EndDialog is what DialogBoxParamA returned.
            EndDialog(dialog, 77);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

class DialogBoxTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        host::Reset();
        seen = Seen();
        disableNameAtInit = false;
        // Positions and sizes are in dialog units. The order of the controls is also the Tab
        // order, and the static text has no WS_TABSTOP, so Tab goes from the edit field straight
        // to the list.
        host::DialogTemplate t("Add Port", 0, 0, 200, 120);
        t.Control("Edit", 101, "VOLAX1", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 100, 12)
            .Control("Static", 201, MONITOR_NAME, WS_VISIBLE, 10, 26, 100, 8)
            .Control("ListBox", 501, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_OWNERDRAWVARIABLE, 10, 40, 100, 60)
            .Control("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 10, 50, 14)
            .Control("Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 140, 30, 50, 14);
        host::Resources r;
        host::AddDialog(r, 1, GetParam() ? t.Extended() : t.Classic());
        // The module has to be installed under its path before LoadLibraryA can find it there.
        host::InstallModule(kModule, r);
        module = LoadLibraryA(kModule);
    }
    // Passes 1234 as the init parameter, which the procedure stores from WM_INITDIALOG for the
    // test to compare.
    INT_PTR Run(HWND owner = NULL) {
        return DialogBoxParamA(module, MAKEINTRESOURCEA(1), owner, Procedure, 1234);
    }
    HMODULE module;
};

TEST_P(DialogBoxTest, BuildsTheDialogFromTheTemplate) {
    host::user::Then([](HWND dialog) {
        char text[64];
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, "Add Port");
        GetDlgItemTextA(dialog, 201, text, sizeof text);
        EXPECT_STREQ(text, MONITOR_NAME);
        HWND edit = GetDlgItem(dialog, 101);
        EXPECT_EQ(GetDlgCtrlID(edit), 101);
        EXPECT_EQ(GetParent(edit), dialog);
        EXPECT_EQ(GetFocus(), edit) << "the first control that takes the focus";
        // The selection runs from 0 to 6, the whole of VOLAX1; this is why typing replaces the
        // name and does not add to it.
        EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELONG(0, 6)) << "with its text selected";
        RECT r;
        GetClientRect(GetDlgItem(dialog, 501), &r);
        EXPECT_EQ(r.right, 150 - 2) << "100 dialog units across, less the border";
        // The list is 60 units high. The numbers fit a base unit of 6 by 13 pixels: 100 * 6 / 4 =
        // 150 across, and 60 * 13 / 8 = 97.5, rounded to 98, down. The border takes one pixel on
        // each side.
        EXPECT_EQ(r.bottom, 98 - 2);
        EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_CONTROL_ID_NOT_FOUND);
    });
    host::user::Ok();
    EXPECT_EQ(Run(), 77);
    EXPECT_EQ(seen.initParam, 1234);
    EXPECT_NE(seen.initFocus, nullptr) << "WM_INITDIALOG names the first control that takes the focus";
    EXPECT_FALSE(IsWindow(seen.initFocus));
    EXPECT_EQ(host::WindowCount(), 0u) << "the dialog and its controls are destroyed";
    EXPECT_EQ(host::user::StepsLeft(), 0u);
}

TEST_P(DialogBoxTest, TheUserTypesAndPresses) {
    host::user::Type(101, "VOLAX7");
    host::user::Ok();
    EXPECT_EQ(Run(), 77);
    EXPECT_EQ(seen.nameAtOk, "VOLAX7") << "typing replaces the selected text";
    // The low word is the control and the high word its notification, so this shows that OK
    // arrived as a button click.
    EXPECT_EQ(seen.commands.back(), MAKEWPARAM(IDOK, BN_CLICKED));
}

TEST_P(DialogBoxTest, MessageBoxesGetTheScriptedAnswers) {
    // Only one answer is queued for two boxes, so the first box gets IDNO and the second falls
    // back to IDOK.
    host::user::AnswerMessageBox(IDNO);
    host::user::Then([](HWND dialog) {
        EXPECT_EQ(MessageBoxA(dialog, "Replace?", "Port", MB_YESNO), IDNO);
        EXPECT_EQ(MessageBoxA(dialog, "Done.", "Port", MB_OK), IDOK) << "without an answer left, IDOK";
    });
    host::user::Cancel();
    EXPECT_EQ(Run(), IDCANCEL);
    ASSERT_EQ(host::MessageBoxes().size(), 2u);
    EXPECT_NE(host::MessageBoxes()[0].owner, nullptr);
}

// Three dialogs run one after the other, each using up the steps queued just before it. Escape is
// sent to the list and not to the Cancel button, yet it still ends the dialog with IDCANCEL.
TEST_P(DialogBoxTest, ReturnAndEscape) {
    host::user::Key(101, VK_RETURN);
    EXPECT_EQ(Run(), 77) << "Return presses the default button";
    host::user::Key(501, VK_ESCAPE);
    EXPECT_EQ(Run(), IDCANCEL);
    host::user::Key(101, VK_TAB);
    host::user::Then([](HWND dialog) { EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 501)); });
    host::user::Cancel();
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_P(DialogBoxTest, ADisabledControlTakesNoInput) {
    disableNameAtInit = true;
    host::user::Then([](HWND dialog) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 501)) << "the focus skips the disabled field";
    });
    host::user::Type(101, "OTHER");
    host::user::Ok();
    EXPECT_EQ(Run(), 77);
    // The refused typing does not stop the script: OK is still pressed, and the name is the one
    // from the template.
    EXPECT_EQ(seen.nameAtOk, "VOLAX1");
    EXPECT_EQ(host::user::RefusedInputs(), 1u);
}

TEST_P(DialogBoxTest, TheOwnerIsDisabledWhileTheDialogRuns) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Owner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "Owner", "", WS_VISIBLE, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    // The child is what Run() gets as the parent, so the dialog manager has to climb from it to
    // its top-level window.
    HWND child = CreateWindowExA(0, "Owner", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, NULL, NULL, NULL);
    host::user::Then([owner](HWND dialog) {
        EXPECT_EQ(GetParent(dialog), owner) << "the owner is the top-level window of the parent";
        EXPECT_FALSE(IsWindowEnabled(owner));
    });
    host::user::Cancel();
    EXPECT_EQ(Run(child), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_P(DialogBoxTest, Failures) {
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(2), NULL, Procedure, 0), -1) << "no such template";
    EXPECT_EQ(DialogBoxParamA(host::OwnModuleHandle(), MAKEINTRESOURCEA(1), NULL, Procedure, 0), -1);
    // An invalid parent gives 0, while the failures to find or read a template give -1; a caller
    // that tests only for -1 would miss it.
    EXPECT_EQ(Run((HWND)0x4444), 0) << "an invalid parent";
    host::Resources broken;
    host::AddDialog(broken, 1, std::vector<unsigned char>(10, 0xFF));
    host::InstallModule("C:\\broken.dll", broken);
    EXPECT_EQ(DialogBoxParamA(LoadLibraryA("C:\\broken.dll"), MAKEINTRESOURCEA(1), NULL, Procedure, 0), -1);
    EXPECT_FALSE(EndDialog((HWND)0x4444, 1));
    // None of the failed calls may leave a half-built dialog or control behind.
    EXPECT_EQ(host::WindowCount(), 0u);
}

// The parameter picks the template format in SetUp, and the lambda turns it into a readable ending
// for the test names.
INSTANTIATE_TEST_SUITE_P(Templates, DialogBoxTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Extended" : "Classic"; });

}  // namespace
