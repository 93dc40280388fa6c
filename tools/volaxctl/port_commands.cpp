// enum, add, configure and delete: one monitor entry each.
#include "commands.h"
#include "report.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

// An entry the monitor left empty in its table.
static bool Offered(const void* entry, const char* name) {
    if (entry) return true;
    ReportError(std::string("the monitor offers no ") + name + " (its table slot is empty)");
    return false;
}

// A string of an EnumPorts answer, which must lie inside the buffer and end there.
static std::string AnswerString(LPCSTR text, const std::vector<BYTE>& buffer) {
    if (!text) return "(none)";
    const char* start = (const char*)buffer.data();
    const char* end = start + buffer.size();
    if (text < start || text >= end) return "(points outside the buffer)";
    const char* nul = (const char*)memchr(text, 0, end - text);
    if (!nul) return "(runs past the buffer)";
    return std::string(text, nul);
}

static std::string PortTypeText(DWORD type) {
    static const struct {
        DWORD bit;
        const char* name;
    } kBits[] = {{PORT_TYPE_WRITE, "write"}, {PORT_TYPE_READ, "read"}, {PORT_TYPE_REDIRECTED, "redirected"},
                 {PORT_TYPE_NET_ATTACHED, "network"}};
    std::string text;
    for (auto& b : kBits)
        if (type & b.bit) text += (text.empty() ? "" : "+") + std::string(b.name);
    char hex[16];
    wsprintfA(hex, "0x%lX", (unsigned long)type);
    return text.empty() ? hex : text + " (" + hex + ")";
}

int EnumCommand(MonitorHOST& monitor, const OptionsDATA& options) {
    DWORD level = (!options.operands.empty() && options.operands[0] == "2") ? 2 : 1;
    if (!Offered((void*)monitor.table.pfnEnumPorts, "EnumPorts")) return kExitFailed;

    // First ask for the size, then fetch the list into a buffer of that size.
    std::vector<BYTE> buffer;
    DWORD needed = 0, returned = 0;
    SetLastError(0);
    BOOL ok = monitor.table.pfnEnumPorts(NULL, level, NULL, 0, &needed, &returned);
    if (!ok) {
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            ReportEntryFailure("EnumPorts", error);
            return kExitFailed;
        }
        buffer.assign(needed ? needed : 1, 0);
        SetLastError(0);
        returned = 0;
        ok = monitor.table.pfnEnumPorts(NULL, level, buffer.data(), (DWORD)buffer.size(), &needed, &returned);
        if (!ok) {
            ReportEntryFailure("EnumPorts", GetLastError());
            return kExitFailed;
        }
    } else {
        returned = 0;  // nothing could be written without a buffer
    }
    DWORD entrySize = level == 1 ? sizeof(PORT_INFO_1A) : sizeof(PORT_INFO_2A);
    if ((unsigned long long)returned * entrySize > buffer.size()) {
        ReportError("EnumPorts reported " + std::to_string(returned) + " ports, more than its " +
                    std::to_string(buffer.size()) + "-byte answer can hold");
        return kExitFailed;
    }
    if (returned == 0) {
        printf("no ports (monitor %s, key HKEY_LOCAL_MACHINE\\%s\\Ports)\n", monitor.monitorName.c_str(),
               monitor.root.c_str());
        return kExitDone;
    }
    if (level == 1) {
        const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
        for (DWORD i = 0; i < returned; ++i) printf("%s\n", AnswerString(ports[i].pName, buffer).c_str());
    } else {
        // Each column as wide as its longest text, so that every row lines up.
        const PORT_INFO_2A* ports = (const PORT_INFO_2A*)buffer.data();
        std::vector<std::vector<std::string>> rows = {{"port", "monitor", "description", "type"}};
        for (DWORD i = 0; i < returned; ++i)
            rows.push_back({AnswerString(ports[i].pPortName, buffer), AnswerString(ports[i].pMonitorName, buffer),
                            AnswerString(ports[i].pDescription, buffer), PortTypeText(ports[i].fPortType)});
        size_t widths[3] = {0, 0, 0};
        for (const auto& row : rows)
            for (size_t c = 0; c < 3; ++c) widths[c] = row[c].size() > widths[c] ? row[c].size() : widths[c];
        for (const auto& row : rows)
            printf("%-*s  %-*s  %-*s  %s\n", (int)widths[0], row[0].c_str(), (int)widths[1], row[1].c_str(),
                   (int)widths[2], row[2].c_str(), row[3].c_str());
    }
    printf("%lu port%s, %lu bytes\n", (unsigned long)returned, returned == 1 ? "" : "s", (unsigned long)needed);
    return kExitDone;
}

// The subkeys of the ports key, read from the registry directly.
static std::vector<std::string> PortKeys(const MonitorHOST& monitor) {
    std::vector<std::string> names;
    HKEY key;
    std::string path = monitor.root + "\\Ports";
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
    RegCloseKey(key);
    return names;
}

static bool KeyMissing(const std::string& path) {
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS) RegCloseKey(key);
    return result == ERROR_FILE_NOT_FOUND;
}

bool RefuseMissingPort(const MonitorHOST& monitor, const std::string& port) {
    if (port.empty() || port.find('\\') != std::string::npos) return false;
    std::string ports = monitor.root + "\\Ports";
    if (KeyMissing(ports)) {
        ReportError("port " + port + " does not exist (there is no key HKEY_LOCAL_MACHINE\\" + ports +
                    ": is the monitor installed?)");
        return true;
    }
    if (!KeyMissing(ports + "\\" + port)) return false;
    ReportError("port " + port + " does not exist");
    return true;
}

int AddCommand(MonitorHOST& monitor, const OptionsDATA&) {
    if (!Offered((void*)monitor.table.pfnAddPort, "AddPort")) return kExitFailed;
    std::vector<std::string> before = PortKeys(monitor);
    std::string name = monitor.monitorName;
    SetLastError(0);
    if (!monitor.table.pfnAddPort(NULL, ParentWindow(), &name[0])) {
        ReportPortDialogFailure("AddPort", "", GetLastError());
        return kExitFailed;
    }
    // AddPort does not say which name the user confirmed; the new key does.
    std::string added;
    for (const std::string& port : PortKeys(monitor)) {
        bool old = false;
        for (const std::string& b : before) old = old || lstrcmpiA(b.c_str(), port.c_str()) == 0;
        if (!old) added += (added.empty() ? "" : ", ") + port;
    }
    if (added.empty()) printf("port added\n");  // and deleted again by someone else meanwhile
    else printf("port %s added\n", added.c_str());
    return kExitDone;
}

int ConfigureCommand(MonitorHOST& monitor, const OptionsDATA& options) {
    if (!Offered((void*)monitor.table.pfnConfigurePort, "ConfigurePort")) return kExitFailed;
    std::string port = options.operands[0];
    // The monitor would store the list under a new key: a mistyped name would become a port.
    if (RefuseMissingPort(monitor, port)) return kExitFailed;
    SetLastError(0);
    if (!monitor.table.pfnConfigurePort(NULL, ParentWindow(), &port[0])) {
        ReportPortDialogFailure("ConfigurePort", options.operands[0], GetLastError());
        return kExitFailed;
    }
    printf("port %s configured\n", options.operands[0].c_str());
    return kExitDone;
}

int DeleteCommand(MonitorHOST& monitor, const OptionsDATA& options) {
    if (!Offered((void*)monitor.table.pfnDeletePort, "DeletePort")) return kExitFailed;
    std::string port = options.operands[0];
    // DeletePort succeeds for a port that is not there; saying "deleted" would hide a typo.
    if (RefuseMissingPort(monitor, port)) return kExitFailed;
    SetLastError(0);
    if (!monitor.table.pfnDeletePort(NULL, ParentWindow(), &port[0])) {
        ReportEntryFailure("DeletePort", GetLastError());
        return kExitFailed;
    }
    printf("port %s deleted\n", options.operands[0].c_str());
    return kExitDone;
}
