// The host list box against what Wine's does (seen with the same calls under Wine).
#include <gtest/gtest.h>

#include "tests/host/win32/host_ui.h"

#include <vector>

namespace {

// Sends the host list box the messages a program would and checks entries, rectangles, caret,
// selection, scrolling, mouse and keys. The two globals hold what the list tells its parent:
// Parent appends the wParam of each WM_COMMAND and keeps the latest height proposed with
// WM_MEASUREITEM. SetUp makes the parent before the list, because the list is its child and
// reports to it. Most expected numbers come from a list 100 high with entries 16 high: six fit
// whole and a seventh shows in part.
std::vector<WPARAM> commands;
UINT proposedHeight = 0;

LRESULT CALLBACK Parent(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) commands.push_back(wp);
    // Read before DefWindowProcA sees the message, so this is the height the list box proposes.
    if (m == WM_MEASUREITEM) proposedHeight = ((MEASUREITEMSTRUCT*)lp)->itemHeight;
    return DefWindowProcA(w, m, wp, lp);
}

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        commands.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Parent;
        wc.lpszClassName = "Parent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "Parent", "", WS_VISIBLE, 0, 0, 300, 300, NULL, NULL, NULL, NULL);
        // LBS_NOTIFY is needed for the click notifications MouseAndKeys compares.
        // LBS_NOINTEGRALHEIGHT keeps the height at 100; without it the list would shrink to whole
        // entries and the part-visible one would be gone.
        list = Make(LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    }
    HWND Make(DWORD style) {
        // For a child window the menu argument is its id, which comes back in the low word of the
        // WM_COMMAND wParam.
        return CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 0, 0, 150, 100, parent,
                               (HMENU)501, NULL, NULL);
    }
    LRESULT Send(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(list, m, wp, lp); }
    void Fill(int n) {
        // The list has no LBS_HASSTRINGS, so it keeps the LPARAM itself as the entry's data and
        // never reads it as a string pointer.
        for (int i = 0; i < n; ++i) Send(LB_ADDSTRING, 0, 0x1000 + i);
    }
    HWND parent, list;
};

TEST_F(ListBoxTest, EmptyListAndEntries) {
    EXPECT_EQ(Send(LB_GETCOUNT), 0);
    EXPECT_EQ(Send(LB_GETCARETINDEX), 0);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    // The caret index of an empty list reads as 0, but there is no entry 0 to set it to.
    EXPECT_EQ(Send(LB_SETCARETINDEX, 0), LB_ERR);
    EXPECT_EQ(Send(LB_ADDSTRING, 0, 0x1000), 0);
    EXPECT_EQ(proposedHeight, 16u);
    // One entry is there already, so these take indexes 1 to 9 and index 3 holds 0x1000 + 2.
    Fill(9);
    EXPECT_EQ(Send(LB_GETITEMDATA, 3), 0x1002);
    EXPECT_EQ(Send(LB_GETITEMDATA, 10), LB_ERR);
    RECT r;
    // Entry 2 spans 2 * 16 = 32 to 48. The right edge below is 150 less 17 for the scroll bar.
    EXPECT_EQ(Send(LB_GETITEMRECT, 2, (LPARAM)&r), 1);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.bottom, 48);
    EXPECT_EQ(r.right, 133) << "the scroll bar shows";
    EXPECT_EQ(Send(LB_GETITEMRECT, 9, (LPARAM)&r), 0) << "a hidden entry has a rectangle too";
    EXPECT_EQ(r.top, 144);
    EXPECT_EQ(Send(LB_GETITEMRECT, 10, (LPARAM)&r), LB_ERR);
    EXPECT_EQ(Send(LB_RESETCONTENT), LB_OKAY);
    // Position 5 is past the end of the emptied list and is refused, while -1 appends. Inserting
    // at 0 then moves the entry with data 8 down and puts 9 first.
    EXPECT_EQ(Send(LB_INSERTSTRING, 5, 7), LB_ERR);
    EXPECT_EQ(Send(LB_INSERTSTRING, (WPARAM)-1, 8), 0);
    EXPECT_EQ(Send(LB_INSERTSTRING, 0, 9), 0);
    EXPECT_EQ(Send(LB_GETITEMDATA, 0), 9);
}

TEST_F(ListBoxTest, CaretSelectionAndTop) {
    Fill(10);
    EXPECT_EQ(Send(LB_SETCARETINDEX, 4), LB_OKAY);
    EXPECT_EQ(Send(LB_GETCARETINDEX), 4);
    EXPECT_EQ(Send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(Send(LB_GETCARETINDEX), 2) << "LB_SETCURSEL moves the caret";
    EXPECT_EQ(Send(LB_SETCARETINDEX, 4), LB_ERR) << "not while there is a selection";
    EXPECT_EQ(Send(LB_SETCURSEL, 20), LB_ERR);
    EXPECT_EQ(Send(LB_GETCURSEL), 2);
    // Clearing the selection with -1 returns LB_ERR even though it works; the caret stays where it
    // was.
    EXPECT_EQ(Send(LB_SETCURSEL, (WPARAM)-1), LB_ERR);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(LB_GETCARETINDEX), 2);
    // Ten entries with six whole ones in view give a highest top index of 10 - 6 = 4, so 9 and
    // even the nonexistent 10 end at 4.
    struct Case {
        int asked, top;
    } tops[] = {{3, 3}, {9, 4}, {10, 4}, {0, 0}};
    for (const Case& c : tops) {
        EXPECT_EQ(Send(LB_SETTOPINDEX, c.asked), LB_OKAY);
        EXPECT_EQ(Send(LB_GETTOPINDEX), c.top) << c.asked;
    }
    Send(LB_SETTOPINDEX, 3);
    Send(LB_SETCURSEL, 0);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0) << "a selection out of sight is scrolled to";
}

TEST_F(ListBoxTest, MouseAndKeys) {
    Fill(10);
    // y 20 falls in entry 20 / 16 = 1.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 20));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 20));
    EXPECT_EQ(Send(LB_GETCURSEL), 1);
    EXPECT_EQ(Send(LB_GETCARETINDEX), 1);
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(501, LBN_SETFOCUS), MAKEWPARAM(501, LBN_SELCHANGE)}));
    commands.clear();
    // y 40 is over entry 2, while the selection is on 1.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 40));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 40));
    EXPECT_EQ(Send(LB_GETCURSEL), 1) << "a double click moves nothing";
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(501, LBN_DBLCLK), MAKEWPARAM(501, LBN_SELCHANGE)}));
    // Each key starts from where the one before left the list, so the order of the rows matters.
    // VK_NEXT from entry 0 goes to 5, the last whole entry in view, and VK_UP then gives 4.
    struct Case {
        UINT key;
        int caret, top;
    } keys[] = {{VK_DOWN, 2, 0}, {VK_SPACE, 2, 0}, {VK_END, 9, 4}, {VK_HOME, 0, 0},
                {VK_NEXT, 5, 0}, {VK_UP, 4, 0},    {VK_PRIOR, 0, 0}};
    for (const Case& c : keys) {
        Send(WM_KEYDOWN, c.key);
        EXPECT_EQ(Send(LB_GETCARETINDEX), c.caret) << c.key;
        EXPECT_EQ(Send(LB_GETCURSEL), c.caret) << c.key;
        EXPECT_EQ(Send(LB_GETTOPINDEX), c.top) << c.key;
    }
    // The top is 0 again after the keys, so y 99 falls in entry 99 / 16 = 6, of which 4 pixels
    // show.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 99));
    EXPECT_EQ(Send(LB_GETCURSEL), 6) << "the part-visible entry is pressed";
    EXPECT_EQ(Send(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);

    // Two entries cover 32 of the 100 pixels, so the press at y 80 meets none.
    HWND shortList = Make(LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT);
    SendMessageA(shortList, LB_ADDSTRING, 0, 1);
    SendMessageA(shortList, LB_ADDSTRING, 0, 2);
    SendMessageA(shortList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 80));
    EXPECT_EQ(SendMessageA(shortList, LB_GETCURSEL, 0, 0), LB_ERR) << "a press below the entries selects none";
    EXPECT_EQ(SendMessageA(shortList, LB_GETCARETINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, StylesAreTakenAtCreation) {
    HWND strings = Make(LBS_HASSTRINGS);
    // Switches on LBS_NOINTEGRALHEIGHT, LBS_OWNERDRAWVARIABLE and LBS_NOTIFY and takes away
    // LBS_HASSTRINGS and LBS_SORT. If the list looked at its style again, it would store the
    // pointer below as data instead of copying the text.
    SetWindowLongA(strings, GWL_STYLE, (GetWindowLongA(strings, GWL_STYLE) | 0x121) & ~0x42);
    SendMessageA(strings, LB_ADDSTRING, 0, (LPARAM)"LPT1:");
    EXPECT_EQ(SendMessageA(strings, LB_GETITEMDATA, 0, 0), 0) << "still a list of strings";
    char text[16] = "";
    EXPECT_EQ(SendMessageA(strings, LB_GETTEXT, 0, (LPARAM)text), 5);
    EXPECT_STREQ(text, "LPT1:");
}

}  // namespace
