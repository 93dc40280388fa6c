/*
 * Keeps the window's place and its column widths in the registry, each as one text value of
 * numbers. Saving joins the numbers with spaces and loading parses them back, so both directions
 * share one text form. Loading starts from a default layout and replaces only what reads and
 * passes its checks, so a damaged value costs no more than itself.
 */
#include "jobmanager/window/window_layout.h"

#include "core/registry_layout.h"

#include <stdlib.h>

#include <string>

namespace runhaven {

namespace {

// One byte of the buffer is held back for the NUL, since a registry string may be stored without
// one. A value over 511 bytes fails the query and reads as empty.
std::string ReadText(HKEY key, const char* name) {
    char text[512];
    DWORD type = 0, size = sizeof text - 1;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)text, &size) != ERROR_SUCCESS || type != REG_SZ) return "";
    text[size < sizeof text ? size : sizeof text - 1] = 0;
    return text;
}

std::string Join(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

void WriteText(HKEY key, const char* name, const std::string& text) {
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
}

}  // namespace

std::vector<int> ParseNumbers(const char* text) {
    std::vector<int> numbers;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char* end = nullptr;
        long n = strtol(p, &end, 10);
        // One bad piece drops the whole list: "10 20x" gives nothing, not 10 alone. A number too
        // big for strtol comes back as its limit, which the range refuses too.
        if (end == p || (*end && *end != ' ') || n < -100000 || n > 100000) return {};
        numbers.push_back((int)n);
        p = end;
    }
    return numbers;
}

ViewLAYOUT LoadViewLayout() {
    ViewLAYOUT layout;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return layout;
    std::vector<int> place = ParseNumbers(ReadText(key, VIEW_VALUE_PLACEMENT).c_str());
    // Not smaller than a usable window, and its top left corner on the screen.
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // The count is tested first because it guards the indexing. At least 50 pixels of width stay
    // in view: a window 640 wide may start at -590, no further left.
    if (place.size() == 4 && place[2] >= 200 && place[3] >= 150 && place[0] >= -place[2] + 50 && place[1] >= 0 &&
        place[0] < screenW - 50 && place[1] < screenH - 50) {
        layout.placed = true;
        layout.place = {place[0], place[1], place[0] + place[2], place[1] + place[3]};
    }
    layout.jobColumns = ParseNumbers(ReadText(key, VIEW_VALUE_JOB_COLUMNS).c_str());
    layout.memberColumns = ParseNumbers(ReadText(key, VIEW_VALUE_MEMBER_COLUMNS).c_str());
    RegCloseKey(key);
    return layout;
}

void SaveViewLayout(const ViewLAYOUT& layout) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                        &key, NULL) != ERROR_SUCCESS)
        return;
    // An unplaced layout leaves the stored place as it was, as empty widths do below.
    if (layout.placed) {
        const RECT& r = layout.place;
        WriteText(key, VIEW_VALUE_PLACEMENT, Join({(int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top)}));
    }
    if (!layout.jobColumns.empty()) WriteText(key, VIEW_VALUE_JOB_COLUMNS, Join(layout.jobColumns));
    if (!layout.memberColumns.empty()) WriteText(key, VIEW_VALUE_MEMBER_COLUMNS, Join(layout.memberColumns));
    RegCloseKey(key);
}

}  // namespace runhaven
