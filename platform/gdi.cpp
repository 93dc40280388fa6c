// Graphics part of the host layer: device contexts on raster surfaces, stock and created objects,
// and the drawing calls the check list uses. Geometry follows GDI: rectangles exclude their right
// and bottom edges, a 1-pixel line leaves out its end point, and a wider pen paints the pixels a
// square of its width covers as it is swept along the line (how Wine draws a 2-pixel pen).
#include "platform/host_ui.h"
#include "platform/host_internal.h"
#include "platform/ui_internal.h"

#include <stdlib.h>

#include <algorithm>
#include <map>

namespace host {
namespace internal {
namespace {

enum class Kind { Pen, Brush, Font, Bitmap };

struct GdiObject {
    Kind kind;
    bool stock;
    int style;        // pens: PS_*; brushes: 0 solid, 1 hollow
    int width;        // pens
    COLORREF color;   // pens, brushes
    int fontHeight;   // fonts
    std::shared_ptr<Surface> surface;  // bitmaps
};

struct DeviceContext {
    std::shared_ptr<Surface> surface;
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
const ULONG_PTR kStockBase = 0x00E00000;

HGDIOBJ StockHandle(int index) {
    return (HGDIOBJ)(kStockBase + 4 * (ULONG_PTR)index);
}

void AddStock(int index, Kind kind, int style, COLORREF color, int fontHeight) {
    objects[(ULONG_PTR)StockHandle(index)] = GdiObject{kind, true, style, 1, color, fontHeight, nullptr};
}

void EnsureStock() {
    if (objects.count((ULONG_PTR)StockHandle(WHITE_BRUSH))) return;
    AddStock(WHITE_BRUSH, Kind::Brush, 0, 0xFFFFFF, 0);
    AddStock(LTGRAY_BRUSH, Kind::Brush, 0, 0xC0C0C0, 0);
    AddStock(GRAY_BRUSH, Kind::Brush, 0, 0x808080, 0);
    AddStock(DKGRAY_BRUSH, Kind::Brush, 0, 0x404040, 0);
    AddStock(BLACK_BRUSH, Kind::Brush, 0, 0x000000, 0);
    AddStock(NULL_BRUSH, Kind::Brush, 1, 0, 0);
    AddStock(WHITE_PEN, Kind::Pen, PS_SOLID, 0xFFFFFF, 0);
    AddStock(BLACK_PEN, Kind::Pen, PS_SOLID, 0x000000, 0);
    AddStock(NULL_PEN, Kind::Pen, PS_NULL, 0, 0);
    AddStock(OEM_FIXED_FONT, Kind::Font, 0, 0, 13);
    AddStock(ANSI_FIXED_FONT, Kind::Font, 0, 0, 13);
    AddStock(ANSI_VAR_FONT, Kind::Font, 0, 0, 13);
    AddStock(SYSTEM_FONT, Kind::Font, 0, 0, 16);
    AddStock(DEVICE_DEFAULT_FONT, Kind::Font, 0, 0, 16);
    AddStock(SYSTEM_FIXED_FONT, Kind::Font, 0, 0, 16);
    AddStock(DEFAULT_GUI_FONT, Kind::Font, 0, 0, 13);
}

GdiObject* FindObject(HGDIOBJ handle) {
    EnsureStock();
    auto it = objects.find((ULONG_PTR)handle);
    return it == objects.end() ? nullptr : &it->second;
}

DeviceContext* FindContext(HDC dc) {
    auto it = contexts.find((ULONG_PTR)dc);
    return it == contexts.end() ? nullptr : &it->second;
}

bool SelectedAnywhere(HGDIOBJ object) {
    for (auto& c : contexts)
        if (c.second.pen == object || c.second.brush == object || c.second.font == object) return true;
    return false;
}

void ResetGdi() {
    objects.clear();
    contexts.clear();
}
ResetHook gdiReset(ResetGdi);

void FillSpan(Surface& s, int left, int top, int right, int bottom, COLORREF color) {
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > s.width) right = s.width;
    if (bottom > s.height) bottom = s.height;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) s.pixels[(size_t)y * s.width + x] = color;
}

// A 1-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void ThinLine(Surface& s, int x0, int y0, int x1, int y1, COLORREF color) {
    int dx = abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        s.Put(x0, y0, color);
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// A line of a pen `w` pixels wide: the pixels whose centres lie inside the shape that a w x w
// square, centred on the line, covers as it is swept from start to end; a centre on the shape's
// edge counts only on a lower edge (one with the shape above it). This is how Wine's GDI paints
// such a pen, pixel for pixel. Coordinates are doubled, so that pixel centres are integers.
struct Point2 {
    long long x, y;
    bool operator<(const Point2& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Point2& o) const { return x == o.x && y == o.y; }
};

long long Cross(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise in the doubled coordinates (monotone chain).
std::vector<Point2> Hull(std::vector<Point2> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<Point2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

void WideLine(Surface& s, int x0, int y0, int x1, int y1, int w, COLORREF color) {
    std::vector<Point2> corners;
    for (int end = 0; end < 2; ++end) {
        long long cx = 2LL * (end ? x1 : x0), cy = 2LL * (end ? y1 : y0);
        for (int dx = -1; dx <= 1; dx += 2)
            for (int dy = -1; dy <= 1; dy += 2) corners.push_back(Point2{cx + dx * w, cy + dy * w});
    }
    std::vector<Point2> hull = Hull(corners);
    int left = (x0 < x1 ? x0 : x1) - w, right = (x0 > x1 ? x0 : x1) + w;
    int top = (y0 < y1 ? y0 : y1) - w, bottom = (y0 > y1 ? y0 : y1) + w;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            Point2 centre{2LL * x + 1, 2LL * y + 1};
            bool inside = true;
            for (size_t i = 0; i < hull.size() && inside; ++i) {
                const Point2& a = hull[i];
                const Point2& b = hull[(i + 1) % hull.size()];
                long long side = Cross(a, b, centre);
                if (side > 0) continue;
                inside = side == 0 && b.x - a.x < 0;  // on a lower edge
            }
            if (inside) s.Put(x, y, color);
        }
    }
}

COLORREF BrushColor(HBRUSH brush, bool* hollow) {
    *hollow = false;
    ULONG_PTR value = (ULONG_PTR)brush;
    if (value >= 1 && value <= COLOR_INFOBK + 1) return GetSysColor((int)value - 1);  // COLOR_x + 1
    GdiObject* o = FindObject(brush);
    if (!o || o->kind != Kind::Brush || o->style == 1) {
        *hollow = true;
        return 0;
    }
    return o->color;
}

}  // namespace

HDC CreateSurfaceDC(const std::shared_ptr<Surface>& surface) {
    EnsureStock();
    ULONG_PTR handle = nextContext;
    nextContext += 4;
    contexts[handle] = DeviceContext{surface,           StockHandle(BLACK_PEN), StockHandle(WHITE_BRUSH),
                                     StockHandle(SYSTEM_FONT), POINT{0, 0},    0x000000,
                                     0xFFFFFF,          OPAQUE};
    return (HDC)handle;
}

void DeleteSurfaceDC(HDC dc) {
    contexts.erase((ULONG_PTR)dc);
}

std::shared_ptr<Surface> SurfaceOf(HDC dc) {
    DeviceContext* c = FindContext(dc);
    return c ? c->surface : nullptr;
}

void Surface::Resize(int w, int h, COLORREF fill) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign((size_t)width * height, fill);
}

}  // namespace internal

using namespace internal;

HDC CreateRasterDC(int width, int height, COLORREF background) {
    auto surface = std::make_shared<Surface>();
    surface->Resize(width, height, background);
    return CreateSurfaceDC(surface);
}

BOOL DeleteRasterDC(HDC dc) {
    if (!FindContext(dc)) return FALSE;
    DeleteSurfaceDC(dc);
    return TRUE;
}

Picture PictureOf(HDC dc) {
    Picture p;
    std::shared_ptr<Surface> s = SurfaceOf(dc);
    if (s) {
        p.width = s->width;
        p.height = s->height;
        p.pixels = s->pixels;
    }
    return p;
}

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
    return objects.count((ULONG_PTR)StockHandle(object)) ? StockHandle(object) : NULL;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* c = FindContext(dc);
    GdiObject* o = FindObject(object);
    if (!c || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    HGDIOBJ previous = NULL;
    switch (o->kind) {
    case Kind::Pen:
        previous = c->pen;
        c->pen = object;
        break;
    case Kind::Brush:
        previous = c->brush;
        c->brush = object;
        break;
    case Kind::Font:
        previous = c->font;
        c->font = object;
        break;
    case Kind::Bitmap:
        c->surface = o->surface;
        break;
    }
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
    if (o->stock) return TRUE;
    if (SelectedAnywhere(object)) return FALSE;
    objects.erase((ULONG_PTR)object);
    return TRUE;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    EnsureStock();
    ULONG_PTR handle = nextObject;
    nextObject += 4;
    objects[handle] = GdiObject{Kind::Pen, false, style, width < 1 ? 1 : width, color & 0xFFFFFF, 0, nullptr};
    return (HPEN)handle;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    EnsureStock();
    ULONG_PTR handle = nextObject;
    nextObject += 4;
    objects[handle] = GdiObject{Kind::Brush, false, 0, 0, color & 0xFFFFFF, 0, nullptr};
    return (HBRUSH)handle;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* c = FindContext(dc);
    if (!c || !rect) return 0;
    bool hollow;
    COLORREF color = BrushColor(brush, &hollow);
    if (hollow) return 0;
    if (c->surface) FillSpan(*c->surface, rect->left, rect->top, rect->right, rect->bottom, color);
    return 1;
}

// The outline takes the pen (drawn inside the rectangle for every width), the inside the brush.
// Without a pen the filled area is one pixel smaller to the right and at the bottom, as in GDI.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    if (right < left) {
        int t = left;
        left = right;
        right = t;
    }
    if (bottom < top) {
        int t = top;
        top = bottom;
        bottom = t;
    }
    if (!c->surface) return TRUE;
    Surface& s = *c->surface;
    GdiObject* pen = FindObject(c->pen);
    bool hollow;
    COLORREF fill = BrushColor((HBRUSH)c->brush, &hollow);
    if (!pen || pen->style == PS_NULL) {
        if (!hollow) FillSpan(s, left, top, right - 1, bottom - 1, fill);
        return TRUE;
    }
    int w = pen->width;
    if (!hollow) FillSpan(s, left + w, top + w, right - w, bottom - w, fill);
    FillSpan(s, left, top, right, top + w, pen->color);
    FillSpan(s, left, bottom - w, right, bottom, pen->color);
    FillSpan(s, left, top, left + w, bottom, pen->color);
    FillSpan(s, right - w, top, right, bottom, pen->color);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    if (previous) *previous = c->position;
    c->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    GdiObject* pen = FindObject(c->pen);
    if (c->surface && pen && pen->style != PS_NULL) {
        if (pen->width <= 1) ThinLine(*c->surface, c->position.x, c->position.y, x, y, pen->color);
        else WideLine(*c->surface, c->position.x, c->position.y, x, y, pen->width, pen->color);
    }
    c->position = POINT{x, y};
    return TRUE;
}

// Text in the built-in font, one 6-pixel cell a character (or the given spacing), from the
// point given as the cells' top-left corner. ETO_OPAQUE fills the rectangle with the background
// colour first; an OPAQUE background mode fills each cell; ETO_CLIPPED keeps all to the rectangle.
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* spacing) {
    DeviceContext* c = FindContext(dc);
    if (!c) return FALSE;
    if (!c->surface) return TRUE;
    Surface& s = *c->surface;
    if ((options & ETO_OPAQUE) && rect) FillSpan(s, rect->left, rect->top, rect->right, rect->bottom, c->bkColor);
    GdiObject* font = FindObject(c->font);
    int cellHeight = font && font->kind == Kind::Font ? font->fontHeight : 16;
    int glyphTop = (cellHeight - 9) / 2;
    bool clip = (options & ETO_CLIPPED) && rect;
    auto put = [&](int px, int py, COLORREF color) {
        if (clip && (px < rect->left || px >= rect->right || py < rect->top || py >= rect->bottom)) return;
        s.Put(px, py, color);
    };
    int cx = x;
    for (UINT i = 0; text && i < count; ++i) {
        int advance = spacing ? spacing[i] : kGlyphCellWidth;
        if (c->bkMode == OPAQUE)
            for (int row = 0; row < cellHeight; ++row)
                for (int col = 0; col < advance; ++col) put(cx + col, y + row, c->bkColor);
        const unsigned char* rows = GlyphRows((unsigned char)text[i]);
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row] & (0x10 >> col)) put(cx + col, y + glyphTop + row, c->textColor);
        cx += advance;
    }
    return TRUE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* c = FindContext(dc);
    if (!c) return CLR_INVALID;
    COLORREF old = c->textColor;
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
    if (!c || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = c->bkMode;
    c->bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC dc) {
    DeviceContext* c = FindContext(dc);
    return c ? c->bkMode : 0;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    DeviceContext* c = FindContext(dc);
    if (!c || !c->surface) return CLR_INVALID;
    return c->surface->At(x, y);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    DeviceContext* c = FindContext(dc);
    if (!c || !c->surface || c->surface->At(x, y) == CLR_INVALID) return CLR_INVALID;
    c->surface->Put(x, y, color & 0xFFFFFF);
    return color & 0xFFFFFF;
}

// The classic Windows 95 colour scheme.
DWORD WINAPI GetSysColor(int index) {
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
    if (index < 0 || index >= (int)(sizeof scheme / sizeof scheme[0])) return 0;
    return scheme[index];
}
