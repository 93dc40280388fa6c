// Spooler part of the host layer: EnumPortsA for the local machine, at levels 1 and 2.
// It sizes and fills the caller's buffer as the spooler does: the bytes needed are always
// reported; a null or short buffer gives ERROR_INSUFFICIENT_BUFFER; the entries stand at the
// start of the buffer and their strings are packed downward from its end (pPorts + cbBuf), the
// port name, then the monitor name, then the description of each entry in turn. A null string
// stays null and takes no bytes. Success leaves the last error as it was.
#include "tests/host/win32/host_spooler.h"
#include "tests/host/win32/host_internal.h"

#include <string.h>

#include <vector>

namespace host {
namespace internal {
namespace {

struct PortRow {
    std::string portName;
    std::optional<std::string> monitorName;
    std::optional<std::string> description;
    DWORD portType;
};

struct LoadedMonitor {
    std::string name;
    MonitorEnumPortsFn enumPorts;
};

std::vector<PortRow> printerPorts;
std::vector<LoadedMonitor> monitors;
SpoolerMode mode = SpoolerMode::Lists;
DWORD modeError = 0;
unsigned faultAt = 0;
unsigned faultSeen = 0;
DWORD faultError = 0;
unsigned calls = 0;

}  // namespace

void ResetSpooler() {
    printerPorts.clear();
    monitors.clear();
    mode = SpoolerMode::Lists;
    modeError = 0;
    faultAt = 0;
    faultSeen = 0;
    faultError = 0;
    calls = 0;
}

namespace {

std::optional<std::string> Text(LPCSTR s) {
    if (!s) return std::nullopt;
    return std::string(s);
}

// Asks one monitor for its ports, as the spooler does, and appends them to `rows`. FALSE only
// when the layer's own buffer cannot be allocated; a monitor that fails adds nothing.
bool AppendMonitorPorts(const LoadedMonitor& monitor, DWORD level, std::vector<PortRow>* rows) {
    DWORD needed = 0, returned = 0;
    if (monitor.enumPorts(NULL, level, NULL, 0, &needed, &returned)) return true;  // nothing to list
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return true;
    LPBYTE buffer = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, needed);
    if (!buffer) return false;
    DWORD size = needed;
    if (monitor.enumPorts(NULL, level, buffer, size, &needed, &returned)) {
        for (DWORD i = 0; i < returned; ++i) {
            if (level == 1) {
                const PORT_INFO_1A& e = ((const PORT_INFO_1A*)buffer)[i];
                rows->push_back(PortRow{e.pName ? e.pName : "", std::nullopt, std::nullopt, 0});
            } else {
                const PORT_INFO_2A& e = ((const PORT_INFO_2A*)buffer)[i];
                rows->push_back(PortRow{e.pPortName ? e.pPortName : "", Text(e.pMonitorName),
                                        Text(e.pDescription), e.fPortType});
            }
        }
    }
    HeapFree(GetProcessHeap(), 0, buffer);
    return true;
}

DWORD StringBytes(const std::optional<std::string>& s) {
    return s ? (DWORD)s->size() + 1 : 0;
}

// Copies `s` below `*cursor` and moves the cursor down; null for a null string.
LPSTR Pack(LPBYTE* cursor, const std::optional<std::string>& s) {
    if (!s) return NULL;
    *cursor -= s->size() + 1;
    memcpy(*cursor, s->c_str(), s->size() + 1);
    return (LPSTR)*cursor;
}

}  // namespace
}  // namespace internal

using namespace internal;

void AddPrinterPort(const std::string& portName, std::optional<std::string> monitorName,
                    std::optional<std::string> description, DWORD portType) {
    printerPorts.push_back(PortRow{portName, std::move(monitorName), std::move(description), portType});
}
void LoadPortMonitor(const std::string& monitorName, MonitorEnumPortsFn enumPorts) {
    for (LoadedMonitor& m : monitors) {
        if (SameName(m.name, monitorName)) {
            m.enumPorts = enumPorts;
            return;
        }
    }
    monitors.push_back(LoadedMonitor{monitorName, enumPorts});
}
void UnloadPortMonitor(const std::string& monitorName) {
    for (auto it = monitors.begin(); it != monitors.end(); ++it) {
        if (SameName(it->name, monitorName)) {
            monitors.erase(it);
            return;
        }
    }
}
void SetSpoolerMode(SpoolerMode m, DWORD error) {
    mode = m;
    modeError = error;
}
void FailSpoolerCall(unsigned n, DWORD error) {
    faultAt = n;
    faultSeen = 0;
    faultError = error;
}
unsigned SpoolerCallCount() {
    return calls;
}

}  // namespace host

using namespace host;
using namespace host::internal;

BOOL WINAPI EnumPortsA(LPSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed, LPDWORD returned) {
    ++calls;
    if (needed) *needed = 0;
    if (returned) *returned = 0;
    if (name) {  // only the local machine is served
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!needed || !returned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (faultAt != 0 && ++faultSeen == faultAt) {
        faultAt = 0;
        SetLastError(faultError);
        return FALSE;
    }
    if (mode == SpoolerMode::Fails) {
        SetLastError(modeError);
        return FALSE;
    }
    if (mode == SpoolerMode::ListsNothing) return TRUE;

    // The monitors' own calls must not change the caller's last error: the real spooler runs
    // them on its side of the call.
    DWORD callerError = GetLastError();
    std::vector<PortRow> rows = printerPorts;
    for (const LoadedMonitor& m : std::vector<LoadedMonitor>(monitors)) {
        if (!AppendMonitorPorts(m, level, &rows)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    SetLastError(callerError);

    DWORD total = 0;
    for (const PortRow& r : rows) {
        total += (DWORD)r.portName.size() + 1;
        if (level == 1) total += sizeof(PORT_INFO_1A);
        else total += sizeof(PORT_INFO_2A) + StringBytes(r.monitorName) + StringBytes(r.description);
    }
    *needed = total;
    if (total > size || (!ports && total > 0)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }

    LPBYTE cursor = ports + size;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PortRow& r = rows[i];
        if (level == 1) {
            ((PORT_INFO_1A*)ports)[i].pName = Pack(&cursor, r.portName);
        } else {
            PORT_INFO_2A& e = ((PORT_INFO_2A*)ports)[i];
            e.pPortName = Pack(&cursor, r.portName);
            e.pMonitorName = Pack(&cursor, r.monitorName);
            e.pDescription = Pack(&cursor, r.description);
            e.fPortType = r.portType;
            e.Reserved = 0;
        }
    }
    *returned = (DWORD)rows.size();
    return TRUE;
}
