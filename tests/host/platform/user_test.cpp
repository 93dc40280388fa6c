// The host window system: classes, windows, sends, posts and message boxes.
#include <gtest/gtest.h>
#include "core/registry_layout.h"

#include "tests/host/win32/host_control.h"

#include <vector>

namespace {

// Checks the host's windows from class registration to message boxes. Messages for windows of the
// test class end in Recorder, which logs each one here and answers WM_USER + 10 with twice its
// wParam, so a test can see both that a message arrived and that its result came back. Subclass
// sits in front of Recorder and passes everything on. SetUp empties the log and registers the
// class before any window is made.
std::vector<UINT> received;

LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    received.push_back(m);
    if (m == WM_USER + 10) return (LRESULT)(wp * 2);
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK Subclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The procedure being replaced travels in the window's user data, so that must be filled
    // before a message reaches this one.
    WNDPROC previous = (WNDPROC)(LONG_PTR)GetWindowLongA(w, GWL_USERDATA);
    if (m == WM_USER + 10) return 1 + CallWindowProcA(previous, w, m, wp, lp);
    return CallWindowProcA(previous, w, m, wp, lp);
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        received.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = MANAGER_WINDOW_CLASS;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
};

TEST_F(UserTest, FindSendAndDestroy) {
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), nullptr);
    // The literal has to name the class registered as MANAGER_WINDOW_CLASS; class names match
    // without case.
    HWND w = CreateWindowExA(0, "velmora runhaven", "", 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), w);
    EXPECT_EQ(SendMessageA(w, WM_USER + 10, 21, 0), 42) << "synchronous, with the procedure's result";
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), nullptr);
    SetLastError(0);
    EXPECT_EQ(SendMessageA(w, WM_USER + 10, 21, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    // Two ways to find nothing: a registered class without a window gave NULL above, while an
    // unknown class also sets an error of its own.
    EXPECT_EQ(FindWindowA("No Such Class", NULL), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(UserTest, PostedMessagesWaitForThePump) {
    HWND w = CreateWindowExA(0, MANAGER_WINDOW_CLASS, "", 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    // Creating the window may already have sent messages to Recorder, so the log is emptied to
    // hold only the posted ones.
    received.clear();
    ASSERT_TRUE(PostMessageA(w, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(w, WM_USER + 2, 0, 0));
    EXPECT_TRUE(received.empty());
    // PeekMessageA returns FALSE on an empty queue and ends the loop, where GetMessageA would
    // wait.
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(host::QueuedMessageCount(), 0u);
    EXPECT_FALSE(PostMessageA((HWND)0x777, WM_USER, 0, 0));
}

TEST_F(UserTest, SubclassingThroughWindowLongs) {
    HWND w = CreateWindowExA(0, MANAGER_WINDOW_CLASS, "", 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    LONG previous = GetWindowLongA(w, GWL_WNDPROC);
    EXPECT_EQ(SetWindowLongA(w, GWL_WNDPROC, (LONG)(LONG_PTR)Subclass), previous);
    // Done straight after the swap, before any message is sent, because Subclass calls whatever it
    // finds here.
    SetWindowLongA(w, GWL_USERDATA, previous);
    // Recorder gives 5 * 2 = 10 and Subclass adds 1, so 11 shows that both ran.
    EXPECT_EQ(SendMessageA(w, WM_USER + 10, 5, 0), 11);
    // The child has the same class as w, so the search below would have two candidates if children
    // counted. For a child the menu argument is its id.
    HWND child = CreateWindowExA(0, MANAGER_WINDOW_CLASS, "", WS_CHILD, 0, 0, 0, 0, w, (HMENU)501, NULL, NULL);
    EXPECT_EQ(GetParent(child), w);
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 501);
    EXPECT_EQ(FindWindowA(MANAGER_WINDOW_CLASS, NULL), w) << "children are not top-level windows";
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(child)) << "children go with their parent";
}

TEST_F(UserTest, MessageBoxesAreRecordedAndAnswered) {
    // With no answer function set, a box with just an OK button returns IDOK.
    EXPECT_EQ(MessageBoxA(NULL, "Velmora Runhaven not installed!", "Velmora FWP Port", MB_OK), IDOK);
    host::AnswerMessageBoxes([](const host::MessageBoxCall&) { return IDCANCEL; });
    EXPECT_EQ(MessageBoxA((HWND)0x10, "t", "c", MB_OKCANCEL), IDCANCEL);
    // Boxes are recorded in the order they were shown, with or without an answer function.
    ASSERT_EQ(host::MessageBoxes().size(), 2u);
    EXPECT_EQ(host::MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(host::MessageBoxes()[0].text, "Velmora Runhaven not installed!");
    EXPECT_EQ(host::MessageBoxes()[0].caption, "Velmora FWP Port");
    EXPECT_EQ(host::MessageBoxes()[1].style, (UINT)MB_OKCANCEL);
}

}  // namespace
