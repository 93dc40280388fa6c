// Painting a check list entry: the calls it makes, with their coordinates and colours. (The
// pixels that real GDI makes of them are checked in the Wine tier.)
#include "check_list_fixture.h"
#include "draw_calls.h"

#include <string>
#include <vector>

namespace {

// Hands DrawCheckListItem hand-made draw requests on a recording context and compares the recorded
// calls, as text, with the expected ones in order, since a later call paints over an earlier one.
// Paint reuses one list but takes a fresh context for each painting, so the result holds that
// painting alone. The last test instead lets a whole list paint itself through its parent and
// looks at the drawing entry by entry.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class CheckListPaintTest : public CheckListTest {
protected:
    // Paints entry 0 of a one-entry list into a fresh recording device context.
    std::vector<std::string> Paint(GCheckListITEM* item, UINT itemState, RECT entry = RECT{0, 0, 40, 16}) {
        // The list is made once, without entries of its own, and emptied before each painting, so
        // that the caller's item is at index 0, the item id put into the draw request below.
        if (!list) list = MakeList(parent, 0);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        AddCheckListItem(list, item);
        // The previous context is deleted only here, so that a test can still query dc for its
        // font, pen and colours after Paint returns.
        if (dc) host::DeleteRecordingDC(dc);
        dc = host::CreateRecordingDC();
        DRAWITEMSTRUCT d = {ODT_LISTBOX, (UINT)kListId, 0, ODA_DRAWENTIRE, itemState, list, dc, entry, 0};
        DrawCheckListItem(list, &d);
        return draw::Describe(host::DrawingOf(dc));
    }
    void TearDown() override {
        if (dc) host::DeleteRecordingDC(dc);
    }
    HWND list = NULL;
    HDC dc = NULL;
};

// A 16-pixel entry: the white entry, the box's grey inside (third state, disabled), its grey
// outline from (1, 1) to (15, 15) with no brush, the tick in a 2-pixel black pen from (7, 10) up
// to (4, 7) and up to (12, 5), and the label from x 17 on a band one pixel short of the entry's
// top and bottom, so that the box column stays white.
TEST_F(CheckListPaintTest, TheCallsOfAnEntry) {
    const std::string entry = "fill 0,0,40,16 ffffff", grey = "fill 2,2,14,14 c0c0c0",
                      box = "rectangle 1,1,15,15 pen 1 808080 brush none", stroke1 = "line 7,10 4,7 pen 2 000000",
                      stroke2 = "line 7,10 12,5 pen 2 000000";
    const std::string plain = "text 17,1 \"LPT1:\" 000000 on ffffff opaque 17,1,40,15",
                      selected = "text 17,1 \"LPT1:\" ffffff on 000080 opaque 17,1,40,15",
                      greyText = "text 17,1 \"LPT1:\" 808080 on ffffff opaque 17,1,40,15",
                      greyOnBlue = "text 17,1 \"LPT1:\" 808080 on 000080 opaque 17,1,40,15";
    // The rows separate what each part depends on: the grey inside comes with the third state or
    // the disabled flag, the tick with both states other than unchecked. For the label, disabled
    // decides the text colour before selected does, while the band's colour follows the selection
    // alone. The focus adds no call.
    struct Case {
        const char* name;
        int state;
        int disabled;
        UINT itemState;
        std::vector<std::string> calls;
    } cases[] = {
        {"unchecked", CHECK_UNCHECKED, 0, 0, {entry, box, plain}},
        {"checked", CHECK_CHECKED, 0, 0, {entry, box, stroke1, stroke2, plain}},
        {"third state", CHECK_THIRD_STATE, 0, 0, {entry, grey, box, stroke1, stroke2, plain}},
        {"disabled", CHECK_UNCHECKED, 1, 0, {entry, grey, box, greyText}},
        {"disabled and checked", CHECK_CHECKED, 1, 0, {entry, grey, box, stroke1, stroke2, greyText}},
        {"selected", CHECK_CHECKED, 0, ODS_SELECTED, {entry, box, stroke1, stroke2, selected}},
        {"selected with the focus", CHECK_UNCHECKED, 0, ODS_SELECTED | ODS_FOCUS, {entry, box, selected}},
        {"disabled and selected", CHECK_UNCHECKED, 1, ODS_SELECTED, {entry, grey, box, greyOnBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCheckListITEM item("LPT1:", c.state);
        item.disabled = c.disabled;
        EXPECT_EQ(Paint(&item, c.itemState), c.calls);
    }
}

TEST_F(CheckListPaintTest, AnEntryLowerDownAndTallerKeepsItsGeometry) {
    // Entry 2 of a list: L = 0, T = 32, B = 52 (20 pixels high): box (1, 33)-(15, 51), tick
    // bottom at ((T + 1 + B - 1) / 2 + 2) = 44.
    GCheckListITEM item("LPT1:", CHECK_CHECKED);
    // The tick keeps its shape at this height: from its bottom at 44 it rises 3 to the left and 5
    // to the right. For a 16-pixel entry at the top the same formula gives (0 + 1 + 16 - 1) / 2 +
    // 2 = 10.
    EXPECT_EQ(Paint(&item, 0, RECT{0, 32, 60, 52}),
              (std::vector<std::string>{"fill 0,32,60,52 ffffff", "rectangle 1,33,15,51 pen 1 808080 brush none",
                                        "line 7,44 4,41 pen 2 000000", "line 7,44 12,39 pen 2 000000",
                                        "text 17,33 \"LPT1:\" 000000 on ffffff opaque 17,33,60,51"}));
}

TEST_F(CheckListPaintTest, NothingForAMissingEntry) {
    list = MakeList(parent, 0);
    dc = host::CreateRecordingDC();
    // Windows sends the id -1 for an empty list box that gets the focus; 0 and 5 lie past the end
    // of this empty list. Even the white fill must not be drawn for them.
    for (UINT id : {(UINT)-1, 0u, 5u}) {
        DRAWITEMSTRUCT d = {ODT_LISTBOX, (UINT)kListId, id, ODA_FOCUS, ODS_FOCUS, list, dc, {0, 0, 40, 16}, 0};
        DrawCheckListItem(list, &d);
    }
    EXPECT_TRUE(host::DrawingOf(dc).empty());
}

TEST_F(CheckListPaintTest, LeavesTheContextAsDescribedAndNoObjectBehind) {
    struct Case {
        DWORD version;
        int font;
    } cases[] = {{0xC3B60004, DEFAULT_GUI_FONT}, {0x0A280105, DEFAULT_GUI_FONT}, {0x00000A03, SYSTEM_FONT}};
    // The font follows the version set for the run: the low bytes 4 and 5 get DEFAULT_GUI_FONT, 3
    // gets SYSTEM_FONT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        host::SetVersion(c.version);
        GCheckListITEM item("LPT1:", CHECK_CHECKED);
        // A checked and selected entry uses both pens and the selection's colours, so anything
        // left behind in the context would show below.
        Paint(&item, ODS_SELECTED);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(c.font));
        // The painter's own pen must be out of the context before it is deleted, since GDI objects
        // must not be deleted while selected.
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
        EXPECT_EQ(GetTextColor(dc), kBlack);
        EXPECT_EQ(GetBkColor(dc), kWhite);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(host::LiveGdiObjects(), 0u) << "both pens are deleted";
    }
}

TEST_F(CheckListPaintTest, APaintedList) {
    list = MakeList(parent, 8);
    items[1]->Check();
    items[2]->SetThirdState();
    items[3]->Enable(0);
    items[4]->Check();
    items[4]->Enable(0);
    SendMessageA(list, LB_SETCURSEL, 4, 0);
    // The entries were changed through their own objects, so painting has to come after the last
    // change to show them all.
    host::PaintNow();
    RECT client;
    GetClientRect(list, &client);
    ASSERT_EQ(client.right, 150 - 17) << "the scroll bar takes its width while entries are hidden";
    ASSERT_EQ(client.bottom, 100);
    const std::vector<host::DrawCall>& drawn = host::WindowDrawing(list);
    EXPECT_TRUE(draw::Covers(drawn, client.right, client.bottom)) << "every pixel of the list is painted";
    // Eight entries need 128 pixels of the 100 there are, so the scroll bar shows and entries end
    // at x 150 - 17 = 133.
    auto entry = [](int i) { return RECT{0, 16 * i, 133, 16 * i + 16}; };
    EXPECT_EQ(draw::LastDrawnIn(drawn, entry(1)),
              (std::vector<std::string>{"fill 0,16,133,32 ffffff", "rectangle 1,17,15,31 pen 1 808080 brush none",
                                        "line 7,26 4,23 pen 2 000000", "line 7,26 12,21 pen 2 000000",
                                        "text 17,17 \"PORT1\" 000000 on ffffff opaque 17,17,133,31"}));
    // Entry 4 runs from y 64 to 80, which puts the tick's bottom at (64 + 1 + 80 - 1) / 2 + 2 =
    // 74.
    EXPECT_EQ(draw::LastDrawnIn(drawn, entry(4)),
              (std::vector<std::string>{"fill 0,64,133,80 ffffff", "fill 2,66,14,78 c0c0c0",
                                        "rectangle 1,65,15,79 pen 1 808080 brush none", "line 7,74 4,71 pen 2 000000",
                                        "line 7,74 12,69 pen 2 000000",
                                        "text 17,65 \"PORT4\" 808080 on 000080 opaque 17,65,133,79"}))
        << "checked, disabled and selected";
    // It spans y 96 to 112 while the client area ends at 100; unchecked and enabled, it takes just
    // the fill, the box and the label.
    EXPECT_EQ(draw::LastDrawnIn(drawn, entry(6)).size(), 3u) << "the seventh entry, in part, is drawn too";
}

}  // namespace
