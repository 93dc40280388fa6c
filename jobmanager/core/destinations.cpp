/*
 * Reads a port's settings from the registry and works out which destinations its jobs go to.
 * DestinationPicker::Next reads the port's list afresh for each job and lets Take advance that
 * port's counter, which lives in memory only. DeliveryOrder rotates a list so that it starts at a
 * given name.
 */
#include "jobmanager/core/destinations.h"

#include "core/stored_list.h"
#include "jobmanager/core/names.h"

#include <ctype.h>
#include "core/registry_layout.h"

namespace jobmanager {

StoredPolicy ReadStoredPolicy(const std::string& port, std::string* text) {
    text->clear();
    HKEY key;
    if (port.empty() || port.find('\\') != std::string::npos ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(MANAGER_PORTS_KEY "\\") + port).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
        return StoredPolicy::kNone;
    char value[64];
    // One byte is held back for the terminator written below, as registry text may be stored
    // without one. A value too long for the rest makes the query fail and counts as kNotText.
    DWORD type = 0, size = sizeof value - 1;
    LONG r = RegQueryValueExA(key, MANAGER_PORT_VALUE_POLICY, NULL, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    if (r == ERROR_FILE_NOT_FOUND) return StoredPolicy::kNone;
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return StoredPolicy::kNotText;
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    *text = value;
    return StoredPolicy::kText;
}

namespace {

BOOL KeepName(LPCSTR name, void* context) {
    if (*name) static_cast<std::vector<std::string>*>(context)->push_back(name);  // "" names no port
    return TRUE;
}

}  // namespace

std::vector<std::string> ReadDestinationList(const std::string& monitorRoot, const std::string& port) {
    std::vector<std::string> list;
    ReadStoredList(monitorRoot.c_str(), port.c_str(), KeepName, &list);
    return list;
}

size_t DestinationPicker::Take(const std::string& port, size_t count) {
    if (count == 0) return 0;
    size_t& next = next_[Lower(port)];
    // The remainder keeps the index valid after the list has shrunk: a counter at 2 with 2 names
    // left gives 0, and the next job gets 1.
    size_t chosen = next % count;
    next = (chosen + 1) % count;
    return chosen;
}

std::string DestinationPicker::Next(const std::string& port) {
    std::vector<std::string> list = ReadDestinationList(root_, port);
    if (list.empty()) return "";
    return list[Take(port, list.size())];
}

std::vector<std::string> DeliveryOrder(const std::vector<std::string>& list, const std::string& first) {
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == first) {
            start = i;
            break;
        }
    std::vector<std::string> order;
    // Starting at B in A, B, C gives the indexes 1, 2 and (1 + 2) % 3 = 0, so B, C, A.
    for (size_t i = 0; i < list.size(); ++i) order.push_back(list[(start + i) % list.size()]);
    return order;
}

}  // namespace jobmanager
