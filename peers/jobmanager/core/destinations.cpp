/*
 * Picks a destination for each print job by reading the port's list from the registry afresh and
 * stepping through it. Only a position per port is kept in memory, so an edited list takes effect
 * at the next job, and positions start again at the first entry with a new picker.
 */
#include "peers/jobmanager/core/destinations.h"

#include <ctype.h>

namespace jobmanager {

namespace {

// A backslash would make the name reach into a subkey instead of naming one key.
bool PlainKeyName(const std::string& name) {
    return !name.empty() && name.size() < 256 && name.find('\\') == std::string::npos;
}

}  // namespace

std::vector<std::string> ReadDestinationList(const std::string& monitorRoot, const std::string& port) {
    std::vector<std::string> list;
    if (!PlainKeyName(port)) return list;
    std::string path = monitorRoot + "\\Ports\\" + port;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return list;
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExA(key, "", NULL, &type, NULL, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ && size > 0) {
        data.resize(size);
        if (RegQueryValueExA(key, "", NULL, &type, data.data(), &size) != ERROR_SUCCESS) data.clear();
        // The value can shrink between the two queries; size then holds the bytes really read.
        // After a failed read data is already empty and stays so.
        data.resize(size < data.size() ? size : data.size());
    }
    RegCloseKey(key);
    // Names end at NULs; an empty name ends the list, and so does the end of the data.
    size_t start = 0;
    while (start < data.size()) {
        size_t end = start;
        while (end < data.size() && data[end]) ++end;
        if (end == start) break;
        list.push_back(std::string((const char*)data.data() + start, end - start));
        start = end + 1;
    }
    return list;
}

std::string DestinationPicker::Next(const std::string& port) {
    std::vector<std::string> list = ReadDestinationList(root_, port);
    if (list.empty()) return "";
    std::string key;
    // Registry key names ignore case, so "LPT1" and "lpt1" must share one position.
    for (char c : port) key += (char)tolower((unsigned char)c);
    size_t& next = next_[key];
    // The list may be shorter than when the position was stored: a stored 2 with two entries left
    // picks entry 0 and stores 1.
    std::string chosen = list[next % list.size()];
    next = (next + 1) % list.size();
    return chosen;
}

}  // namespace jobmanager
