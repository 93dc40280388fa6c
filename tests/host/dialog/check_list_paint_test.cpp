// Painting a check list entry, pixel by pixel.
#include "check_list_fixture.h"

#include <string>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128), kLightGrey = RGB(192, 192, 192),
               kBlack = RGB(0, 0, 0);

// The box column (x 0 to 16) of a 16-pixel entry: '.' white, 'o' the grey outline, 'g' the light
// grey inside, '#' the black tick.
const char* const kUnchecked[16] = {
    ".................", ".oooooooooooooo..", ".o............o..", ".o............o..",
    ".o............o..", ".o............o..", ".o............o..", ".o............o..",
    ".o............o..", ".o............o..", ".o............o..", ".o............o..",
    ".o............o..", ".o............o..", ".oooooooooooooo..", ".................",
};
// The tick from (7, 10) up to (4, 7) and up to (12, 5), as a 2-pixel pen draws it (this is the
// picture Wine's GDI paints for the same calls).
const char* const kChecked[16] = {
    ".................", ".oooooooooooooo..", ".o............o..", ".o............o..",
    ".o.........##.o..", ".o........###.o..", ".o.##....####.o..", ".o.###..####..o..",
    ".o.########...o..", ".o..######....o..", ".o...####.....o..", ".o............o..",
    ".o............o..", ".o............o..", ".oooooooooooooo..", ".................",
};

// The picture with the inside of the box light grey.
std::string Row(const char* row, bool greyInside, int y) {
    std::string r(row);
    if (greyInside && y >= 2 && y <= 13)
        for (int x = 2; x <= 13; ++x)
            if (r[x] == '.') r[x] = 'g';
    return r;
}

char Code(COLORREF c) {
    if (c == kWhite) return '.';
    if (c == kGrey) return 'o';
    if (c == kLightGrey) return 'g';
    if (c == kBlack) return '#';
    return '?';
}

class CheckListPaintTest : public CheckListTest {
protected:
    // Paints entry 0 of a one-entry list into a fresh 40 x 16 raster (unpainted: magenta).
    host::Picture Paint(GCheckListITEM* item, UINT itemState, RECT entry = RECT{0, 0, 40, 16},
                        int width = 40, int height = 16) {
        if (!list) list = MakeList(parent, 0);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        AddCheckListItem(list, item);
        dc = host::CreateRasterDC(width, height);
        DRAWITEMSTRUCT d = {ODT_LISTBOX, (UINT)kListId, 0, ODA_DRAWENTIRE, itemState, list, dc, entry, 0};
        DrawCheckListItem(list, &d);
        host::Picture p = host::PictureOf(dc);
        return p;
    }
    void TearDown() override {
        if (dc) host::DeleteRasterDC(dc);
    }
    HWND list = NULL;
    HDC dc = NULL;
};

TEST_F(CheckListPaintTest, TheBoxColumnPixelByPixel) {
    struct Case {
        const char* name;
        int state;
        int disabled;
        UINT itemState;
        const char* const* picture;
        bool greyInside;
    } cases[] = {
        {"unchecked", CHECK_UNCHECKED, 0, 0, kUnchecked, false},
        {"checked", CHECK_CHECKED, 0, 0, kChecked, false},
        {"third state", CHECK_THIRD_STATE, 0, 0, kChecked, true},
        {"disabled", CHECK_UNCHECKED, 1, 0, kUnchecked, true},
        {"disabled and checked", CHECK_CHECKED, 1, 0, kChecked, true},
        {"selected", CHECK_CHECKED, 0, ODS_SELECTED, kChecked, false},
        {"selected with the focus", CHECK_UNCHECKED, 0, ODS_SELECTED | ODS_FOCUS, kUnchecked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCheckListITEM item("LPT1:", c.state);
        item.disabled = c.disabled;
        host::Picture p = Paint(&item, c.itemState);
        for (int y = 0; y < 16; ++y) {
            std::string row;
            for (int x = 0; x < 17; ++x) row.push_back(Code(p.At(x, y)));
            EXPECT_EQ(row, Row(c.picture[y], c.greyInside, y)) << "row " << y;
        }
        host::DeleteRasterDC(dc);
        dc = NULL;
    }
}

TEST_F(CheckListPaintTest, TheLabelBand) {
    struct Case {
        const char* name;
        int disabled;
        UINT itemState;
        COLORREF background, text;
    } cases[] = {
        {"plain", 0, 0, kWhite, GetSysColor(COLOR_BTNTEXT)},
        {"selected", 0, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {"disabled", 1, 0, kWhite, GetSysColor(COLOR_GRAYTEXT)},
        {"disabled and selected", 1, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCheckListITEM item("COM1:", CHECK_UNCHECKED);
        item.disabled = c.disabled;
        host::Picture p = Paint(&item, c.itemState);
        int textPixels = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 17; x < 40; ++x) {
                COLORREF px = p.At(x, y);
                if (y == 0 || y == 15) {
                    EXPECT_EQ(px, kWhite) << "the band is one pixel short of the entry's top and bottom";
                } else if (px == c.text) {
                    ++textPixels;
                } else {
                    EXPECT_EQ(px, c.background) << x << "," << y;
                }
            }
            EXPECT_EQ(p.At(16, y), kWhite) << "the gap before the band stays white";
        }
        EXPECT_GT(textPixels, 20) << "the label is drawn";
        host::DeleteRasterDC(dc);
        dc = NULL;
    }
}

TEST_F(CheckListPaintTest, AnEntryLowerDownAndTallerKeepsItsGeometry) {
    GCheckListITEM item("LPT1:", CHECK_CHECKED);
    // Entry 2 of a list: L = 0, T = 32, B = 52 (20 pixels high): box (1, 33)-(14, 50), tick
    // bottom at ((T + B) / 2 + 2) = 44.
    host::Picture p = Paint(&item, 0, RECT{0, 32, 60, 52}, 60, 60);
    EXPECT_EQ(p.At(0, 40), kWhite);
    EXPECT_EQ(p.At(0, 31), host::kUnpainted) << "nothing above the entry";
    EXPECT_EQ(p.At(0, 52), host::kUnpainted) << "nothing below it";
    EXPECT_EQ(p.At(1, 33), kGrey);
    EXPECT_EQ(p.At(14, 50), kGrey);
    EXPECT_EQ(p.At(15, 50), kWhite);
    EXPECT_EQ(p.At(1, 51), kWhite);
    EXPECT_EQ(p.At(7, 44), kBlack);
    EXPECT_EQ(p.At(4, 41), kBlack);
    EXPECT_EQ(p.At(11, 39), kBlack);
    EXPECT_EQ(p.At(7, 45), kWhite) << "nothing below the tick's bottom point";
}

TEST_F(CheckListPaintTest, NothingForAMissingEntry) {
    list = MakeList(parent, 0);
    dc = host::CreateRasterDC(40, 16);
    for (UINT id : {(UINT)-1, 0u, 5u}) {
        DRAWITEMSTRUCT d = {ODT_LISTBOX, (UINT)kListId, id, ODA_FOCUS, ODS_FOCUS, list, dc, {0, 0, 40, 16}, 0};
        DrawCheckListItem(list, &d);
    }
    host::Picture p = host::PictureOf(dc);
    for (COLORREF c : p.pixels) ASSERT_EQ(c, host::kUnpainted);
}

TEST_F(CheckListPaintTest, LeavesTheContextAsDescribedAndNoObjectBehind) {
    struct Case {
        DWORD version;
        int font;
    } cases[] = {{0xC3B60004, DEFAULT_GUI_FONT}, {0x0A280105, DEFAULT_GUI_FONT}, {0x00000A03, SYSTEM_FONT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        host::SetVersion(c.version);
        GCheckListITEM item("LPT1:", CHECK_CHECKED);
        Paint(&item, ODS_SELECTED);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(c.font));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
        EXPECT_EQ(GetTextColor(dc), kBlack);
        EXPECT_EQ(GetBkColor(dc), kWhite);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(host::LiveGdiObjects(), 0u) << "both pens are deleted";
        host::DeleteRasterDC(dc);
        dc = NULL;
    }
}

TEST_F(CheckListPaintTest, APaintedListSavedAsAPicture) {
    list = MakeList(parent, 8);
    items[1]->Check();
    items[2]->SetThirdState();
    items[3]->Enable(0);
    items[4]->Check();
    items[4]->Enable(0);
    SendMessageA(list, LB_SETCURSEL, 4, 0);
    host::PaintNow();
    host::Picture p = host::WindowPicture(list);
    ASSERT_EQ(p.width, 150 - 17) << "the scroll bar takes its width while entries are hidden";
    ASSERT_EQ(p.height, 100);
    for (COLORREF c : p.pixels) ASSERT_NE(c, host::kUnpainted) << "every pixel of the list is painted";
    EXPECT_EQ(p.At(7, 16 + 10), kBlack);
    EXPECT_EQ(p.At(5, 32 + 5), kLightGrey);
    EXPECT_EQ(p.At(40, 64 + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(p.At(16, 64 + 8), kWhite) << "the box column of the selected entry stays white";
    std::string path = testing::TempDir() + "check_list.png";
    EXPECT_TRUE(host::SavePng(p, path));
}

}  // namespace
