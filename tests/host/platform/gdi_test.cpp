// The host GDI: objects, and the drawing calls recorded with the pen, brush and colours in
// effect, on a memory device context and on a window's.
#include <gtest/gtest.h>

#include "draw_calls.h"
#include "tests/host/win32/host_ui.h"

#include <string>
#include <vector>

namespace {

// Checks the host GDI by drawing and then comparing the recorded calls as lines of text. Each test
// gets a fresh recording device context after a full reset, and the expected lines show the pen,
// brush and colours that were in effect at each call. Object tests cover selecting and deleting,
// including the rule that a selected object cannot be deleted. The window test shows that a window
// keeps a recording of its own, apart from the memory device context.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        dc = host::CreateRecordingDC();
    }
    void TearDown() override { host::DeleteRecordingDC(dc); }
    std::vector<std::string> Drawn() { return draw::Describe(host::DrawingOf(dc)); }
    HDC dc;
};

TEST_F(GdiTest, EachCallIsRecordedWithWhatIsSelected) {
    RECT r = {1, 2, 30, 16};
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    // FillRect accepts a system colour index plus one in place of a brush handle; the one is added
    // so that index 0 does not look like a null handle.
    FillRect(dc, &r, (HBRUSH)(ULONG_PTR)(COLOR_HIGHLIGHT + 1));  // a system colour
    EXPECT_EQ(FillRect(dc, &r, (HBRUSH)GetStockObject(NULL_BRUSH)), 0) << "a hollow brush fills nothing";
    Rectangle(dc, 2, 2, 6, 6);  // the default objects: black pen, white brush
    // From here outlines are recorded as "none", while the brush still fills the rectangle.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Recorded as 2,2,6,6, the same as corners given in the usual order.
    Rectangle(dc, 6, 6, 2, 2);  // corners given the other way round
    HPEN wide = CreatePen(PS_SOLID, 2, RGB(0, 0, 128));
    HGDIOBJ old = SelectObject(dc, wide);
    MoveToEx(dc, 7, 10, NULL);
    LineTo(dc, 4, 7);
    LineTo(dc, 12, 5);  // from where the last line ended
    // The pen has to be out of the device context before it is deleted, since a selected object is
    // not deleted.
    SelectObject(dc, old);
    DeleteObject(wide);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    RECT band = {17, 1, 40, 15};
    // The count of 5 cuts the string to "LPT1:", and ETO_OPAQUE fills the band with the background
    // colour.
    ExtTextOutA(dc, 17, 1, ETO_OPAQUE, &band, "LPT1:xyz", 5, NULL);
    // The background colour stays set, but in transparent mode it is not used, so the next text is
    // recorded as "on none".
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutA(dc, 0, 20, 0, NULL, "COM1:", 5, NULL);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{
                           "fill 1,2,30,16 c0c0c0",
                           "fill 1,2,30,16 000080",
                           "rectangle 2,2,6,6 pen 1 000000 brush ffffff",
                           "rectangle 2,2,6,6 pen 1 none brush 000000",
                           "line 7,10 4,7 pen 2 000080",
                           "line 4,7 12,5 pen 2 000080",
                           "text 17,1 \"LPT1:\" ff0000 on 00ff00 opaque 17,1,40,15",
                           "text 0,20 \"COM1:\" ff0000 on none",
                       }));
    POINT at;
    // MoveToEx hands back the position it replaces: 12,5, the end of the last line. The text drawn
    // since has not moved it.
    MoveToEx(dc, 0, 0, &at);
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 5);
}

TEST_F(GdiTest, Objects) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN)) << "SelectObject gives the object it replaced";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_FALSE(DeleteObject(pen)) << "a selected object is not deleted";
    // Stock objects do not count as live; only the created pen does, and it survived the refused
    // delete.
    EXPECT_EQ(host::LiveGdiObjects(), 1u);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN))) << "a stock object is kept, without error";
    // Returns the black pen again, because it was put back before the created pen was deleted.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), old);
    EXPECT_EQ(host::LiveGdiObjects(), 0u);
    EXPECT_EQ(SelectObject(dc, pen), nullptr) << "a deleted object is gone";
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(SelectObject((HDC)0x1234, GetStockObject(WHITE_PEN)), nullptr) << "no such device context";
}

// What a window's device contexts draw goes to the window: BeginPaint starts afresh (its erase
// included), GetDC adds to it, and a destroyed window's drawing is gone.
LRESULT CALLBACK Painter(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    RECT r = {0, 0, 10, 10};
    if (m == WM_ERASEBKGND) {
        FillRect((HDC)wp, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        // A nonzero result says that the background has been erased.
        return 1;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // With an erase pending, BeginPaint sends WM_ERASEBKGND before it returns, so the white
        // fill is recorded ahead of the black one.
        HDC dc = BeginPaint(w, &ps);
        FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(GdiTest, AWindowsDrawing) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Painter;
    wc.lpszClassName = "Painter";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "Painter", "", WS_VISIBLE, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    // TRUE asks for an erase, which puts the white fill first in the recording. The later call
    // passes FALSE, so that repaint records the black fill alone, and the grey one added through
    // GetDC is gone.
    InvalidateRect(window, NULL, TRUE);
    host::PaintNow();
    HDC windowDc = GetDC(window);
    RECT r = {0, 0, 5, 5};
    FillRect(windowDc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
    EXPECT_EQ(ReleaseDC(window, windowDc), 1);
    EXPECT_EQ(ReleaseDC(window, windowDc), 0) << "released once";
    EXPECT_EQ(draw::Describe(host::WindowDrawing(window)),
              (std::vector<std::string>{"fill 0,0,10,10 ffffff", "fill 0,0,10,10 000000", "fill 0,0,5,5 808080"}));
    InvalidateRect(window, NULL, FALSE);
    host::PaintNow();
    EXPECT_EQ(draw::Describe(host::WindowDrawing(window)), (std::vector<std::string>{"fill 0,0,10,10 000000"}));
    EXPECT_TRUE(Drawn().empty()) << "nothing reached the memory device context";
    DestroyWindow(window);
    EXPECT_TRUE(host::WindowDrawing(window).empty());
}

}  // namespace
