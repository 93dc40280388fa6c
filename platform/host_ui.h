// Test controls of the host layer's user interface: raster pictures and PNG files, painting,
// dialog templates, and the scripted user who works a modal dialog. Only tests include this.
//
// Geometry of the layer's dialogs: dialog units become pixels with base units of 6 x 13 pixels
// (x * 6 / 4, y * 13 / 8), the template's size is the dialog's client area, a WS_BORDER takes one
// pixel on each side and a list box's vertical scroll bar 17 pixels while it is shown. An
// owner-drawn list box proposes an entry height of 16 pixels in WM_MEASUREITEM.
#pragma once

#include "platform/host_control.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

namespace internal {
bool UserInterfaceLinked();
}
// Keeps the user-interface part of the layer (its window classes and their resets) in every test
// program that includes this header, even one that creates controls without a dialog.
static const bool kUserInterfaceLinked = internal::UserInterfaceLinked();

// ---- Pictures ----
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row by row from the top
    COLORREF At(int x, int y) const {
        return (x >= 0 && y >= 0 && x < width && y < height) ? pixels[(size_t)y * width + x] : CLR_INVALID;
    }
};
// The colour of a pixel that nothing has painted (magenta).
const COLORREF kUnpainted = 0x00FF00FF;

// A memory device context on a picture of its own, filled with `background`; the drawing calls
// and GetPixel work on it. Delete it with DeleteRasterDC.
HDC CreateRasterDC(int width, int height, COLORREF background = kUnpainted);
BOOL DeleteRasterDC(HDC dc);
// What a device context has drawn on, or a window's client area as last painted.
Picture PictureOf(HDC dc);
Picture WindowPicture(HWND window);
// A picture as a PNG file (8-bit RGB). SavePng gives false when the file cannot be written.
std::vector<unsigned char> EncodePng(const Picture& picture);
bool SavePng(const Picture& picture, const std::string& path);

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
