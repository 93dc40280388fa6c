// A stand-in for a port monitor's EnumPorts, for tests of the spooler's list of the loaded
// monitor's own ports. It lists the names in Ports() with the monitor name kMonitorName, packed
// as a monitor packs them (entries at the start, strings from the end of the buffer).
#pragma once

#include "winapi.h"
#include "core/registry_layout.h"

#include <string.h>

#include <string>
#include <vector>

namespace fake_monitor {

constexpr const char* kMonitorName = MONITOR_NAME;
constexpr const char* kDescription = "Fanweave port";

inline std::vector<std::string>& Ports() {
    static std::vector<std::string> ports;
    return ports;
}

inline BOOL WINAPI EnumPorts(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned) {
    *needed = 0;
    *returned = 0;
    if (name || (level != 1 && level != 2)) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    DWORD total = 0;
    for (const std::string& p : Ports())
        total += (DWORD)p.size() + 1 +
                 (level == 1 ? 4 : 20 + (DWORD)strlen(kMonitorName) + 1 + (DWORD)strlen(kDescription) + 1);
    *needed = total;
    if (!buffer || total > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    LPBYTE cursor = buffer + size;
    auto pack = [&cursor](const char* s) {
        cursor -= strlen(s) + 1;
        strcpy((char*)cursor, s);
        return (LPSTR)cursor;
    };
    for (size_t i = 0; i < Ports().size(); ++i) {
        if (level == 1) {
            ((PORT_INFO_1A*)buffer)[i].pName = pack(Ports()[i].c_str());
        } else {
            PORT_INFO_2A& e = ((PORT_INFO_2A*)buffer)[i];
            e.pPortName = pack(Ports()[i].c_str());
            e.pMonitorName = pack(kMonitorName);
            e.pDescription = pack(kDescription);
            e.fPortType = PORT_TYPE_WRITE;
            e.Reserved = 0;
        }
    }
    *returned = (DWORD)Ports().size();
    return TRUE;
}

}  // namespace fake_monitor
