// The check list control: entries by index, subclassing, the space key, presses and double
// clicks, and the refresh after a toggle.
#include "check_list_fixture.h"
#include "draw_calls.h"

#include <string>

namespace {

// A procedure installed under the check list, to see what reaches the list's own procedure.
WNDPROC listBoxProc = NULL;
// Filled by Spy in the order of arrival. It outlives a single test, so a test clears it before
// relying on its contents.
std::vector<UINT> reachedList;
// Records the message, then passes it on unchanged to listBoxProc, so the list keeps working while
// it is watched. listBoxProc must be set before the first message gets here.
LRESULT CALLBACK Spy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    reachedList.push_back(m);
    return CallWindowProcA(listBoxProc, w, m, wp, lp);
}

TEST_F(CheckListTest, SubclassingSetsTheStyleAndKeepsThePreviousProcedure) {
    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_SORT | LBS_HASSTRINGS |
                                LBS_OWNERDRAWFIXED, 0, 0, 150, 100, parent, (HMENU)kListId, NULL, NULL);
    // Read before subclassing, because SubclassCheckList replaces GWL_WNDPROC; afterwards this
    // value is found only in GWL_USERDATA.
    LONG original = GetWindowLongA(list, GWL_WNDPROC);
    SubclassCheckList(list);
    EXPECT_EQ(GetWindowLongA(list, GWL_WNDPROC), (LONG)(LONG_PTR)CheckListWndProc);
    EXPECT_EQ(GetWindowLongA(list, GWL_USERDATA), original);
    DWORD style = (DWORD)GetWindowLongA(list, GWL_STYLE);
    // 0x121 is LBS_NOTIFY (0x1), LBS_OWNERDRAWVARIABLE (0x20) and LBS_NOINTEGRALHEIGHT (0x100).
    // None of them was passed at creation, so subclassing must have set them.
    EXPECT_EQ(style & 0x121u, 0x121u);
    // 0x42 is LBS_SORT (0x2) and LBS_HASSTRINGS (0x40), both passed at creation and both to be
    // cleared.
    EXPECT_EQ(style & 0x42u, 0u);
    // 0x163 is 0x121 | 0x42, the bits that may change. LBS_OWNERDRAWFIXED lies outside the mask
    // and so has to survive.
    EXPECT_EQ(style & ~0x163u, (DWORD)(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED))
        << "every other bit stays";
}

TEST_F(CheckListTest, EntriesByIndex) {
    HWND list = MakeList(parent, 3);
    EXPECT_EQ(GetCheckListItem(list, 0), items[0].get());
    EXPECT_EQ(GetCheckListItem(list, 2), items[2].get());
    EXPECT_EQ(GetCheckListItem(list, 3), nullptr);
    EXPECT_EQ(GetCheckListItem(list, -1), nullptr);
    GCheckListITEM first, last;
    EXPECT_EQ(InsertCheckListItem(list, 0, &first), 0);
    EXPECT_EQ(GetCheckListItem(list, 1), items[0].get()) << "an insertion moves the entries after it";
    // Three entries and the inserted one make four, so the appended entry gets index 4. With five
    // entries, index 9 lies past the end and the insertion is refused.
    EXPECT_EQ(AddCheckListItem(list, &last), 4);
    EXPECT_EQ(InsertCheckListItem(list, 9, &last), LB_ERR);
    EXPECT_EQ(GetCheckListItem(NULL, 0), nullptr);
}

TEST_F(CheckListTest, SpaceTogglesTheCaretEntryAndPostsOneNotification) {
    HWND list = MakeList(parent, 3);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    // Empties the queue and the record of sent commands, so that what is counted below comes from
    // the space key alone.
    TakePosted();
    sentCommands().clear();
    EXPECT_EQ(SendMessageA(list, WM_CHAR, ' ', 0), 0);
    EXPECT_EQ(items[1]->state, CHECK_CHECKED);
    EXPECT_EQ(items[0]->state, CHECK_UNCHECKED);
    std::vector<MSG> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].hwnd, parent);
    EXPECT_EQ(posted[0].message, (UINT)WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, MAKEWPARAM(kListId, LBN_SELCHANGE));
    EXPECT_EQ(posted[0].lParam, (LPARAM)list);
    EXPECT_TRUE(sentCommands().empty()) << "nothing is sent, only posted";
    EXPECT_TRUE(host::IsInvalid(list)) << "the list is to be repainted";

    // A second space takes the same entry back to unchecked and posts its own single notification.
    SendMessageA(list, WM_CHAR, ' ', 0);
    EXPECT_EQ(items[1]->state, CHECK_UNCHECKED);
    EXPECT_EQ(TakePosted().size(), 1u);
}

TEST_F(CheckListTest, OtherCharactersAndDisabledEntriesDoNothing) {
    HWND list = MakeList(parent, 2);
    // CheckListWndProc hands messages on to the procedure kept in GWL_USERDATA. Saving that one in
    // listBoxProc and storing Spy in its place puts Spy between the two; the save comes first, or
    // Spy would have nothing to call.
    listBoxProc = (WNDPROC)(LONG_PTR)GetWindowLongA(list, GWL_USERDATA);
    SetWindowLongA(list, GWL_USERDATA, (LONG)(LONG_PTR)Spy);
    reachedList.clear();
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    TakePosted();
    // 0x120 has the low byte 0x20, a space, so it would toggle the entry if only the low byte were
    // compared.
    for (WPARAM c : {(WPARAM)'x', (WPARAM)'\r', (WPARAM)0x00, (WPARAM)0x120}) {
        EXPECT_EQ(SendMessageA(list, WM_CHAR, c, 0), 0);
        EXPECT_EQ(items[0]->state, CHECK_UNCHECKED);
    }
    items[0]->Enable(0);
    SendMessageA(list, WM_CHAR, ' ', 0);
    EXPECT_EQ(items[0]->state, CHECK_UNCHECKED);
    EXPECT_TRUE(TakePosted().empty());
    for (UINT m : reachedList) EXPECT_NE(m, (UINT)WM_CHAR) << "no character reaches the list";
    // Guards the loop above, which would also pass if Spy had never been called.
    EXPECT_FALSE(reachedList.empty()) << "other messages do";
}

TEST_F(CheckListTest, SpaceWithoutAnEntryOrAParent) {
    HWND empty = MakeList(parent, 0);
    SendMessageA(empty, WM_CHAR, ' ', 0);
    EXPECT_TRUE(TakePosted().empty());

    HWND alone = MakeList(NULL, 1);  // a list without a parent window
    SendMessageA(alone, WM_CHAR, ' ', 0);
    EXPECT_EQ(items.back()->state, CHECK_CHECKED) << "it toggles as usual";
    EXPECT_TRUE(TakePosted().empty()) << "and tells nobody";
}

TEST_F(CheckListTest, PressesToggleOnlyInTheBoxColumn) {
    // Entries are 16 pixels high, so the entry is y / 16: 20 gives 1, 47 gives 2 and 99 gives 6.
    // The pairs at x 14 and 15 mark the edge of the box column, whose last pixel is 14.
    struct Case {
        int x, y;
        int selected;  // the entry the press selects
        bool toggles;
    } cases[] = {
        {0, 8, 0, true},     {14, 8, 0, true},     {15, 8, 0, false}, {100, 8, 0, false},
        {5, 20, 1, true},    {14, 47, 2, true},    {5, 99, 6, true},  // the part-visible seventh entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        // Emptied so that items[i] below is entry i of the list made in this round.
        items.clear();
        HWND list = MakeList(parent, 10);
        TakePosted();
        EXPECT_EQ(SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y)), 0);
        SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(items[i]->state, i == c.selected && c.toggles ? CHECK_CHECKED : CHECK_UNCHECKED) << i;
        EXPECT_TRUE(TakePosted().empty()) << "a toggle by the mouse posts nothing";
        DestroyWindow(list);
    }
}

TEST_F(CheckListTest, PressBelowTheLastEntryOrOnADisabledOne) {
    HWND list = MakeList(parent, 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 20));  // entry 1
    EXPECT_EQ(items[1]->state, CHECK_CHECKED);
    // Two entries end at y 32, and x 5 is in the box column, so only the check of y prevents a
    // toggle. Entry 1 was ticked beforehand, so a wrong toggle would show as an unticked box.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 60));  // below the entries
    EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 1) << "the caret stays where it was";
    EXPECT_EQ(items[1]->state, CHECK_CHECKED) << "y is not above the caret entry's bottom";
    items[0]->Enable(0);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 8));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "a disabled entry can be selected";
    EXPECT_EQ(items[0]->state, CHECK_UNCHECKED) << "but not toggled";
}

TEST_F(CheckListTest, DoubleClickTogglesOnce) {
    HWND list = MakeList(parent, 3);
    // y 24 falls in entry 1, which covers 16 to 31.
    LPARAM box = MAKELPARAM(5, 24);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, box);
    SendMessageA(list, WM_LBUTTONUP, 0, box);
    // Windows delivers a double click as press, release, double click, release. If this message
    // toggled as well, the entry would end up unchecked again.
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, box);
    SendMessageA(list, WM_LBUTTONUP, 0, box);
    EXPECT_EQ(items[1]->state, CHECK_CHECKED);
    bool doubleClickNotified = false;
    for (const MSG& m : sentCommands()) doubleClickNotified |= m.wParam == MAKEWPARAM(kListId, LBN_DBLCLK);
    EXPECT_TRUE(doubleClickNotified) << "the double click reached the list itself";
}

TEST_F(CheckListTest, KeysStillMoveThroughTheList) {
    HWND list = MakeList(parent, 10);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 9);
    // Six whole entries fit, so showing entry 9 at the bottom puts entry 4 at the top.
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 4);
    SendMessageA(list, WM_CHAR, ' ', 0);
    EXPECT_EQ(items[9]->state, CHECK_CHECKED);
}

TEST_F(CheckListTest, RefreshKeepsTopAndSelectionAndRepaints) {
    HWND list = MakeList(parent, 10);
    SendMessageA(list, LB_SETTOPINDEX, 3, 0);
    SendMessageA(list, LB_SETCURSEL, 5, 0);
    // Carries out the pending painting before the count is taken; otherwise the repaint after the
    // toggle could not be told from that of the setup.
    host::PaintNow();
    unsigned paints = host::PaintCount(list);
    SendMessageA(list, WM_CHAR, ' ', 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 5);
    host::PaintNow();
    EXPECT_EQ(host::PaintCount(list), paints + 1);
    // The repainted entry 5 (the third visible one) shows its tick; entry 4 stays unticked.
    const std::vector<host::DrawCall>& drawn = host::WindowDrawing(list);
    // With entry 3 at the top, entry 5 is in row 5 - 3 = 2, from y 32 to 48. A tick is drawn as
    // two strokes.
    EXPECT_EQ(TickStrokes(draw::LastDrawnIn(drawn, RECT{0, 2 * 16, 133, 3 * 16})), 2);
    EXPECT_EQ(TickStrokes(draw::LastDrawnIn(drawn, RECT{0, 1 * 16, 133, 2 * 16})), 0);

    // Removes the selection, so the refresh finds LB_ERR as the current entry and has to leave it
    // so, with the top entry still 3.
    SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
    RefreshCheckList(list);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "no selection is made up";
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 3);
}

}  // namespace
