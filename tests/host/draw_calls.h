// Reading what the host layer recorded of a painting: each call as one line of text, the calls
// that fall in one rectangle (an entry of a list) as last drawn, and whether the fills cover an
// area whole.
#pragma once

#include "tests/host/win32/host_ui.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace draw {

inline std::string Color(COLORREF c) {
    if (c == host::kNoColor) return "none";
    char s[8];
    snprintf(s, sizeof s, "%06lx", (unsigned long)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)));
    return s;
}

inline std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// "fill L,T,R,B rrggbb", "rectangle L,T,R,B pen W rrggbb brush rrggbb", "line X0,Y0 X1,Y1 pen W
// rrggbb", "text X,Y "..." rrggbb on rrggbb [opaque L,T,R,B]"; colours as RGB, "none" for a null
// pen, a hollow brush or no background.
inline std::string Describe(const host::DrawCall& d) {
    switch (d.kind) {
    case host::DrawCall::kFill:
        return "fill " + Rect(d.rect) + " " + Color(d.color);
    case host::DrawCall::kRectangle:
        return "rectangle " + Rect(d.rect) + " pen " + std::to_string(d.penWidth) + " " + Color(d.color) + " brush " +
               Color(d.fill);
    case host::DrawCall::kLine:
        return "line " + std::to_string(d.rect.left) + "," + std::to_string(d.rect.top) + " " +
               std::to_string(d.rect.right) + "," + std::to_string(d.rect.bottom) + " pen " +
               std::to_string(d.penWidth) + " " + Color(d.color);
    case host::DrawCall::kText:
        return "text " + std::to_string(d.origin.x) + "," + std::to_string(d.origin.y) + " \"" + d.text + "\" " +
               Color(d.color) + " on " + Color(d.fill) + ((d.options & ETO_OPAQUE) ? " opaque " + Rect(d.rect) : "");
    }
    return "?";
}

inline std::vector<std::string> Describe(const std::vector<host::DrawCall>& calls) {
    std::vector<std::string> lines;
    for (const host::DrawCall& d : calls) lines.push_back(Describe(d));
    return lines;
}

inline bool Inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}
inline RECT Bounds(const host::DrawCall& d) {
    if (d.kind != host::DrawCall::kLine) return d.kind == host::DrawCall::kText && !(d.options & ETO_OPAQUE)
                                                    ? RECT{d.origin.x, d.origin.y, d.origin.x, d.origin.y}
                                                    : d.rect;
    RECT r = {d.rect.left < d.rect.right ? d.rect.left : d.rect.right,
              d.rect.top < d.rect.bottom ? d.rect.top : d.rect.bottom,
              d.rect.left < d.rect.right ? d.rect.right : d.rect.left,
              d.rect.top < d.rect.bottom ? d.rect.bottom : d.rect.top};
    return r;
}

// The calls inside `area` from the last fill that covers it whole: what shows there now.
inline std::vector<std::string> LastDrawnIn(const std::vector<host::DrawCall>& calls, const RECT& area) {
    size_t from = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].kind == host::DrawCall::kFill && Inside(area, calls[i].rect)) from = i;
    std::vector<std::string> lines;
    for (size_t i = from; i < calls.size(); ++i)
        if (Inside(Bounds(calls[i]), area)) lines.push_back(Describe(calls[i]));
    return lines;
}

// Whether fills (and text drawn opaque) cover every pixel of a width x height area.
inline bool Covers(const std::vector<host::DrawCall>& calls, int width, int height) {
    std::vector<bool> covered((size_t)width * height, false);
    for (const host::DrawCall& d : calls) {
        bool fills = d.kind == host::DrawCall::kFill || (d.kind == host::DrawCall::kText && (d.options & ETO_OPAQUE));
        if (!fills) continue;
        for (int y = d.rect.top < 0 ? 0 : d.rect.top; y < d.rect.bottom && y < height; ++y)
            for (int x = d.rect.left < 0 ? 0 : d.rect.left; x < d.rect.right && x < width; ++x)
                covered[(size_t)y * width + x] = true;
    }
    for (bool c : covered)
        if (!c) return false;
    return true;
}

}  // namespace draw
