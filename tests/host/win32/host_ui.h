// Test controls of the host layer's user interface: what was drawn, painting, dialog templates,
// and the scripted user who works a modal dialog. Only tests include this.
//
// Geometry of the layer's dialogs: dialog units become pixels with base units of 6 x 13 pixels
// (x * 6 / 4, y * 13 / 8), the template's size is the dialog's client area, a WS_BORDER takes one
// pixel on each side and a list box's vertical scroll bar 17 pixels while it is shown. An
// owner-drawn list box proposes an entry height of 16 pixels in WM_MEASUREITEM.
#pragma once

#include "tests/host/win32/host_control.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

// ---- Drawing ----
// The layer puts no pixels anywhere: every drawing call on a device context is recorded with
// the colours and pen in effect, so that a test sees what was drawn where. (Pixels are checked
// where real GDI draws them, in the Wine tier.)
const COLORREF kNoColor = 0xFFFFFFFF;  // a null pen, a hollow brush, a transparent background
struct DrawCall {
    enum Kind { kFill, kRectangle, kLine, kText };
    Kind kind;
    // kFill, kRectangle: the rectangle. kLine: from (left, top) to (right, bottom). kText: the
    // rectangle given to ExtTextOutA (all 0 without one).
    RECT rect;
    // kFill: the brush's colour. kRectangle, kLine: the pen's (kNoColor for a null pen).
    // kText: the text colour.
    COLORREF color;
    int penWidth;  // kRectangle, kLine
    // kRectangle: the brush's colour (kNoColor when hollow). kText: the background colour when
    // the call or the background mode fills behind the text, else kNoColor.
    COLORREF fill;
    POINT origin;      // kText
    std::string text;  // kText
    UINT options;      // kText: ETO_*
};

// A memory device context that records what is drawn on it. Delete it with DeleteRecordingDC.
HDC CreateRecordingDC();
BOOL DeleteRecordingDC(HDC dc);
// The calls drawn on a device context from CreateRecordingDC, in order.
const std::vector<DrawCall>& DrawingOf(HDC dc);
// The calls drawn on a window's client area since its last BeginPaint (the erase that follows
// it included), then those through GetDC.
const std::vector<DrawCall>& WindowDrawing(HWND window);

// Pens and brushes created and not yet deleted.
size_t LiveGdiObjects();

// ---- Windows and painting ----
// What a message loop does when its queue is empty: every visible window with an invalid area
// gets WM_PAINT. The dialog loop does this by itself.
void PaintNow();
// WM_PAINT messages a window has received, and whether it has an invalid area now.
unsigned PaintCount(HWND window);
bool IsInvalid(HWND window);
// Every BringWindowToTop call, in order.
const std::vector<HWND>& BroughtToTop();

// ---- Dialog templates ----
// Builds an RT_DIALOG resource: a classic DLGTEMPLATE (as a DIALOG statement gives) or a
// DLGTEMPLATEEX (DIALOGEX). Coordinates in dialog units. The class names Button, Edit, Static,
// ListBox, ScrollBar and ComboBox are written as their predefined atoms.
class DialogTemplate {
public:
    DialogTemplate(const std::string& caption, int x, int y, int cx, int cy,
                   DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    DialogTemplate& Control(const std::string& className, int id, const std::string& text, DWORD style, int x,
                            int y, int cx, int cy, DWORD exStyle = 0);
    std::vector<unsigned char> Classic() const;
    std::vector<unsigned char> Extended() const;

private:
    struct Item {
        std::string className, text;
        int id;
        DWORD style, exStyle;
        int x, y, cx, cy;
    };
    std::string caption_;
    int x_, y_, cx_, cy_;
    DWORD style_;
    std::vector<Item> items_;
};
// Adds a dialog template to a module's resources (type RT_DIALOG, the given id).
void AddDialog(Resources& resources, int id, const std::vector<unsigned char>& dialogTemplate);

// ---- The scripted user ----
// Each call adds one step to the script. While a modal dialog runs its loop, the user takes the
// next step whenever the queue is empty, acting on the innermost open dialog's controls as a
// person would: input goes through the queue to the control, a disabled or missing control gets
// nothing (the step counts as refused). A dialog that waits when no step is left stops the test
// (the host cannot wait for ever).
namespace user {
// Gives the control the focus, selects its whole text and types `text`, one WM_CHAR a character
// (an empty text: backspace, which clears the field).
void Type(int controlId, const std::string& text);
// Gives the control the focus and presses a key (WM_KEYDOWN, WM_KEYUP); the loop's
// TranslateMessage makes the characters of printable keys and the space key.
void Key(int controlId, UINT virtualKey);
// A press and release of the left button at a point of the control's client area.
void Click(int controlId, int x, int y);
// Two presses in a row at one point: down, up, WM_LBUTTONDBLCLK, up.
void DoubleClick(int controlId, int x, int y);
// A click in the middle of a button; Ok and Cancel click IDOK and IDCANCEL.
void Press(int buttonId);
void Ok();
void Cancel();
// Runs test code with the dialog open (to look at it, or to act as the user cannot).
void Then(std::function<void(HWND dialog)> action);
// The answer the next message box gets (one answer each, in order); without one, IDOK.
void AnswerMessageBox(int answer);
// Steps not yet taken, and inputs refused because their control was disabled or missing.
size_t StepsLeft();
size_t RefusedInputs();
}  // namespace user

}  // namespace host
