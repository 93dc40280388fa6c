// The size and place of runhaven's window and the widths of its lists' columns, kept between
// runs in runhaven's key ("Window"). A value that is missing or does not read leaves the
// default; a window that would lie off every screen is not placed there.
#pragma once

#include <windows.h>

#include <vector>

namespace runhaven {

struct ViewLAYOUT {
    bool placed = false;  // `place` was read
    RECT place = {0, 0, 0, 0};
    std::vector<int> jobColumns, memberColumns;  // empty, or 0 for a column: the defaults
};

ViewLAYOUT LoadViewLayout();
void SaveViewLayout(const ViewLAYOUT& layout);

// Numbers separated by spaces, as the values hold them; a text with anything else gives none.
std::vector<int> ParseNumbers(const char* text);

}  // namespace runhaven
