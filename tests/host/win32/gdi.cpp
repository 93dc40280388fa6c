// Graphics part of the host layer: device contexts, stock and created objects, and the drawing
// calls the check list uses, each recorded with the colours and pen in effect (host_ui.h). GDI's
// own rules hold where code can see them: a stock object is never deleted, a selected object is
// not deleted, SelectObject gives the object it replaced.
#include "tests/host/win32/host_internal.h"
#include "tests/host/win32/ui_internal.h"

#include <map>

namespace host {
namespace internal {
namespace {

// Imitates GDI with two tables, one of objects and one of device contexts, and turns drawing calls
// into DrawCall records instead of pixels. A context holds handles to its selected pen, brush and
// font, and each drawing call resolves the pen or brush it uses to colours at that moment, so
// later selections do not alter earlier records. Record then sends the call to the context's own
// list or, for a window's context, to the window's record. Stock objects are entered on demand,
// which lets ResetGdi simply empty both tables.
enum class Kind { Pen, Brush, Font };

struct GdiObject {
    Kind kind;
    bool stock;
    int style;       // pens: PS_*; brushes: 0 solid, 1 hollow
    int width;       // pens
    COLORREF color;  // pens, brushes
};

struct DeviceContext {
    // NULL marks a memory device context. Record, DrawingOf and the two delete functions tell the
    // kinds apart by this field alone.
    HWND window;                    // a window's device context records into its record
    std::vector<DrawCall> drawing;  // a memory device context records here
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ font;
    POINT position;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
};

std::map<ULONG_PTR, GdiObject> objects;
std::map<ULONG_PTR, DeviceContext> contexts;
ULONG_PTR nextObject = 0x00E10000;
ULONG_PTR nextContext = 0x00E80000;
// Stock handles are computed from their index, 4 apart, and stay below nextObject's start at
// 0x00E10000, so they do not collide with created pens.
const ULONG_PTR kStockBase = 0x00E00000;

HGDIOBJ StockHandle(int index) {
    return (HGDIOBJ)(kStockBase + 4 * (ULONG_PTR)index);
}

void EnsureStock() {
    // The white brush stands for the whole set: all stock objects are entered together and
    // DeleteObject leaves them in place, so if one is there, all are.
    if (objects.count((ULONG_PTR)StockHandle(WHITE_BRUSH))) return;
    const struct {
        int index;
        Kind kind;
        int style;
        COLORREF color;
    } stock[] = {
        {WHITE_BRUSH, Kind::Brush, 0, 0xFFFFFF},  {LTGRAY_BRUSH, Kind::Brush, 0, 0xC0C0C0},
        {GRAY_BRUSH, Kind::Brush, 0, 0x808080},   {DKGRAY_BRUSH, Kind::Brush, 0, 0x404040},
        {BLACK_BRUSH, Kind::Brush, 0, 0x000000},  {NULL_BRUSH, Kind::Brush, 1, 0},
        {WHITE_PEN, Kind::Pen, PS_SOLID, 0xFFFFFF}, {BLACK_PEN, Kind::Pen, PS_SOLID, 0x000000},
        {NULL_PEN, Kind::Pen, PS_NULL, 0},        {OEM_FIXED_FONT, Kind::Font, 0, 0},
        {ANSI_FIXED_FONT, Kind::Font, 0, 0},      {ANSI_VAR_FONT, Kind::Font, 0, 0},
        {SYSTEM_FONT, Kind::Font, 0, 0},          {DEVICE_DEFAULT_FONT, Kind::Font, 0, 0},
        {SYSTEM_FIXED_FONT, Kind::Font, 0, 0},    {DEFAULT_GUI_FONT, Kind::Font, 0, 0},
    };
    for (const auto& o : stock) objects[(ULONG_PTR)StockHandle(o.index)] = GdiObject{o.kind, true, o.style, 1, o.color};
}

// Gives null for an unknown handle. The pointer leads into the map and stays valid while other
// objects are added, until this one is erased or the tables are reset.
GdiObject* FindObject(HGDIOBJ handle) {
    EnsureStock();
    auto it = objects.find((ULONG_PTR)handle);
    return it == objects.end() ? nullptr : &it->second;
}

DeviceContext* FindContext(HDC dc) {
    auto it = contexts.find((ULONG_PTR)dc);
    return it == contexts.end() ? nullptr : &it->second;
}

// Looks through window and memory contexts alike, so a pen left selected in any live context
// blocks its deletion.
bool SelectedAnywhere(HGDIOBJ object) {
    for (auto& c : contexts)
        if (c.second.pen == object || c.second.brush == object || c.second.font == object) return true;
    return false;
}

// Starts with a black pen, white brush, system font and opaque white background, so drawing works
// before anything is selected.
HDC NewContext(HWND window) {
    EnsureStock();
    ULONG_PTR handle = nextContext;
    nextContext += 4;
    DeviceContext& c = contexts[handle];
    c.window = window;
    c.pen = StockHandle(BLACK_PEN);
    c.brush = StockHandle(WHITE_BRUSH);
    c.font = StockHandle(SYSTEM_FONT);
    c.position = POINT{0, 0};
    c.textColor = 0x000000;
    c.bkColor = 0xFFFFFF;
    c.bkMode = OPAQUE;
    return (HDC)handle;
}

// A window's drawing goes to its record; once the window is gone, nowhere.
void Record(DeviceContext& c, const DrawCall& call) {
    if (!c.window) {
        c.drawing.push_back(call);
    } else if (WindowRecord* w = FindWindowRecord(c.window)) {
        w->drawing.push_back(call);
    }
}

DrawCall Call(DrawCall::Kind kind, RECT rect, COLORREF color) {
    DrawCall d;
    d.kind = kind;
    d.rect = rect;
    d.color = color;
    d.penWidth = 0;
    // Stays kNoColor for calls that fill no background; Rectangle and ExtTextOutA overwrite it
    // when they do.
    d.fill = kNoColor;
    d.origin = POINT{0, 0};
    d.options = 0;
    return d;
}

// A brush as FillRect takes it: a COLOR_* index + 1 or a brush object; kNoColor when hollow.
COLORREF BrushColor(HBRUSH brush) {
    ULONG_PTR value = (ULONG_PTR)brush;
    // Small values are system colours: COLOR_WINDOW + 1 is 6 and gives GetSysColor(5), white. The
    // handles made here start at 0x00E00000, far above this range, so the two readings cannot be
    // confused. A null brush falls through to the lookup and ends as kNoColor.
    if (value >= 1 && value <= COLOR_INFOBK + 1) return GetSysColor((int)value - 1);
    GdiObject* o = FindObject(brush);
    if (!o || o->kind != Kind::Brush || o->style == 1) return kNoColor;
    return o->color;
}

// The selected pen's colour and width; kNoColor for a null pen.
COLORREF PenColor(const DeviceContext& c, int* width) {
    // The width is written in every case, also for a null pen, so callers may pass an
    // uninitialised variable.
    GdiObject* pen = FindObject(c.pen);
    *width = pen ? pen->width : 0;
    return pen && pen->style != PS_NULL ? pen->color : kNoColor;
}

}  // namespace

// Stock objects go too and come back with the next EnsureStock. The handle counters run on, so
// created objects and contexts from before the reset are not found again.
void ResetGdi() {
    objects.clear();
    contexts.clear();
}

HDC CreateWindowDC(HWND window) {
    return NewContext(window);
}

bool DeleteWindowDC(HDC dc) {
    DeviceContext* c = FindContext(dc);
    // Refuses a memory context, as DeleteRecordingDC refuses a window's; each kind is released
    // only by its own function.
    if (!c || !c->window) return false;
    contexts.erase((ULONG_PTR)dc);
    return true;
}

}  // namespace internal

using namespace internal;

HDC CreateRecordingDC() {
    return NewContext(NULL);
}

BOOL DeleteRecordingDC(HDC dc) {
    DeviceContext* c = FindContext(dc);
    if (!c || c->window) return FALSE;
    contexts.erase((ULONG_PTR)dc);
    return TRUE;
}

// An unknown handle or a window's context gives a shared empty list. Otherwise the reference is to
// the context's own list and ends with DeleteRecordingDC, so copy it if it is needed longer.
const std::vector<DrawCall>& DrawingOf(HDC dc) {
    static const std::vector<DrawCall> none;
    DeviceContext* c = FindContext(dc);
    return c && !c->window ? c->drawing : none;
}

// Stock objects are left out, so the result is 0 once every created object has been deleted.
size_t LiveGdiObjects() {
    size_t n = 0;
    for (auto& o : objects)
        if (!o.second.stock) ++n;
    return n;
}

}  // namespace host

using namespace host;
using namespace host::internal;

HGDIOBJ WINAPI GetStockObject(int object) {
    EnsureStock();
    // An index missing from the stock table gives NULL, as its computed handle has no entry.
    return objects.count((ULONG_PTR)StockHandle(object)) ? StockHandle(object) : NULL;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* c = FindContext(dc);
    GdiObject* o = FindObject(object);
    if (!c || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    // The object's kind picks the slot, so selecting a pen leaves brush and font alone. The caller
    // gets back the object of the same kind and can restore it later.
    HGDIOBJ* slot = o->kind == Kind::Pen ? &c->pen : o->kind == Kind::Brush ? &c->brush : &c->font;
    HGDIOBJ previous = *slot;
    *slot = object;
    return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    DeviceContext* c = FindContext(dc);
    if (!c) return NULL;
    switch (type) {
    case OBJ_PEN:
        return c->pen;
    case OBJ_BRUSH:
        return c->brush;
    case OBJ_FONT:
        return c->font;
    default:
        return NULL;
    }
}

// As documented: a stock object is not deleted (and that is no error); an object still selected
// into a device context is not deleted and gives FALSE.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before the selection check, so a stock object that is still selected gives TRUE, not
    // FALSE.
    if (o->stock) return TRUE;
    if (SelectedAnywhere(object)) return FALSE;
    objects.erase((ULONG_PTR)object);
    return TRUE;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    EnsureStock();
    ULONG_PTR handle = nextObject;
    nextObject += 4;
    // A width of 0 or less is stored as 1, and the mask drops the top byte of the colour, so a
    // stored colour is always a plain 24-bit value.
    objects[handle] = GdiObject{Kind::Pen, false, style, width < 1 ? 1 : width, color & 0xFFFFFF};
    return (HPEN)handle;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* c = FindContext(dc);
    if (!c || !rect) return 0;
    COLORREF color = BrushColor(brush);
    // A hollow, null or unknown brush records nothing and reports failure.
    if (color == kNoColor) return 0;
    Record(*c, Call(DrawCall::kFill, *rect, color));
    return 1;
}

// Recorded with its corners in order, the selected pen and brush.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    // Rectangle(dc, 50, 40, 10, 20) is recorded as left 10, top 20, right 50, bottom 40.
    RECT r = {left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
              top < bottom ? bottom : top};
    int width;
    DrawCall d = Call(DrawCall::kRectangle, r, PenColor(*c, &width));
    // Set in its own statement because PenColor fills in width while the record is being built
    // above.
    d.penWidth = width;
    d.fill = BrushColor((HBRUSH)c->brush);
    Record(*c, d);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    // Handed out before the position changes, so the caller can move back later.
    if (previous) *previous = c->position;
    c->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    int width;
    // The rect holds start and end point, not ordered corners: a line drawn to the left has right
    // less than left, which keeps its direction visible.
    DrawCall d = Call(DrawCall::kLine, RECT{c->position.x, c->position.y, x, y}, PenColor(*c, &width));
    d.penWidth = width;
    Record(*c, d);
    // The end becomes the next start: from (0, 0), LineTo to (10, 0) and then to (10, 5) records a
    // second line starting at (10, 0).
    c->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* spacing) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    DrawCall d = Call(DrawCall::kText, rect ? *rect : RECT{0, 0, 0, 0}, c->textColor);
    // Either the option or the background mode is enough. With a transparent mode and no
    // ETO_OPAQUE, fill stays kNoColor.
    if ((options & ETO_OPAQUE) || c->bkMode == OPAQUE) d.fill = c->bkColor;
    d.origin = POINT{x, y};
    // Takes exactly count bytes, so the text needs no terminating zero, but count must not exceed
    // what the caller's buffer holds.
    d.text = text ? std::string(text, count) : std::string();
    d.options = options;
    Record(*c, d);
    return TRUE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* c = FindContext(dc);
    if (!c) return CLR_INVALID;
    COLORREF old = c->textColor;
    // The mask keeps stored colours to 24 bits, so a returned old colour cannot equal CLR_INVALID.
    c->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    DeviceContext* c = FindContext(dc);
    return c ? c->textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* c = FindContext(dc);
    if (!c) return CLR_INVALID;
    COLORREF old = c->bkColor;
    c->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    DeviceContext* c = FindContext(dc);
    return c ? c->bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DeviceContext* c = FindContext(dc);
    // 0 can report failure because neither OPAQUE nor TRANSPARENT has that value. A rejected mode
    // leaves the current one unchanged.
    if (!c || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = c->bkMode;
    c->bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC dc) {
    DeviceContext* c = FindContext(dc);
    return c ? c->bkMode : 0;
}

// The classic Windows 95 colour scheme.
DWORD WINAPI GetSysColor(int index) {
    // The position in the table is the COLOR_* index, so entries must keep their order. Values are
    // 0xBBGGRR with blue highest: 0xE1FFFF is RGB(255, 255, 225), a pale yellow.
    static const COLORREF scheme[] = {
        0xC0C0C0,  // COLOR_SCROLLBAR
        0x808000,  // COLOR_BACKGROUND
        0x800000,  // COLOR_ACTIVECAPTION
        0x808080,  // COLOR_INACTIVECAPTION
        0xC0C0C0,  // COLOR_MENU
        0xFFFFFF,  // COLOR_WINDOW
        0x000000,  // COLOR_WINDOWFRAME
        0x000000,  // COLOR_MENUTEXT
        0x000000,  // COLOR_WINDOWTEXT
        0xFFFFFF,  // COLOR_CAPTIONTEXT
        0xC0C0C0,  // COLOR_ACTIVEBORDER
        0xC0C0C0,  // COLOR_INACTIVEBORDER
        0x808080,  // COLOR_APPWORKSPACE
        0x800000,  // COLOR_HIGHLIGHT: navy blue, RGB(0, 0, 128)
        0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
        0xC0C0C0,  // COLOR_BTNFACE
        0x808080,  // COLOR_BTNSHADOW
        0x808080,  // COLOR_GRAYTEXT
        0x000000,  // COLOR_BTNTEXT
        0xC0C0C0,  // COLOR_INACTIVECAPTIONTEXT
        0xFFFFFF,  // COLOR_BTNHIGHLIGHT
        0x000000,  // COLOR_3DDKSHADOW
        0xC0C0C0,  // COLOR_3DLIGHT
        0x000000,  // COLOR_INFOTEXT
        0xE1FFFF,  // COLOR_INFOBK
    };
    // The table has 25 entries, so indexes 0 to 24 are answered. Any other gives 0, which a caller
    // cannot tell from black.
    if (index < 0 || index >= (int)(sizeof scheme / sizeof scheme[0])) return 0;
    return scheme[index];
}
