// enum, add, configure and delete: one monitor entry each.
#include "commands.h"
#include "text_ids.h"
#include "texts.h"
#include "monitor_code.h"
#include "report.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

// An entry the monitor left empty in its table.
static bool Offered(const void* entry, const char* name) {
    if (entry) return true;
    ReportError(Say(IDS_CTL_TABLE_SLOT_EMPTY, {name}));
    return false;
}

// A string of an EnumPorts answer, which must lie inside the buffer and end there.
static std::string AnswerString(LPCSTR text, const std::vector<BYTE>& buffer) {
    if (!text) return Say(IDS_CTL_NONE);
    const char* start = (const char*)buffer.data();
    const char* end = start + buffer.size();
    if (text < start || text >= end) return Say(IDS_CTL_OUTSIDE_BUFFER);
    const char* nul = (const char*)memchr(text, 0, end - text);
    if (!nul) return Say(IDS_CTL_PAST_BUFFER);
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

// Asks the monitor for its ports at `level` (EnumPorts, as the spooler asks: the size first,
// then the list in a buffer of that size). False, with the failure reported, when it fails.
static bool AskPorts(MonitorHOST& monitor, DWORD level, std::vector<BYTE>* answer, DWORD* count, DWORD* bytes) {
    std::vector<BYTE>& buffer = *answer;
    buffer.clear();
    DWORD& needed = *bytes;
    DWORD& returned = *count;
    needed = returned = 0;

    SetLastError(0);
    BOOL ok = monitor.table.pfnEnumPorts(NULL, level, NULL, 0, &needed, &returned);
    if (!ok) {
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            ReportEntryFailure("EnumPorts", error);
            return false;
        }
        buffer.assign(needed ? needed : 1, 0);
        SetLastError(0);
        returned = 0;
        ok = monitor.table.pfnEnumPorts(NULL, level, buffer.data(), (DWORD)buffer.size(), &needed, &returned);
        if (!ok) {
            ReportEntryFailure("EnumPorts", GetLastError());
            return false;
        }
    } else {
        returned = 0;  // nothing could be written without a buffer
    }
    DWORD entrySize = level == 1 ? sizeof(PORT_INFO_1A) : sizeof(PORT_INFO_2A);
    if ((unsigned long long)returned * entrySize > buffer.size()) {
        ReportError(Say(IDS_CTL_ENUM_OVERFLOW, {std::to_string(returned), std::to_string(buffer.size())}));
        return false;
    }
    return true;
}

// The names of the monitor's ports, as its EnumPorts gives them.
static bool MonitorPortNames(MonitorHOST& monitor, std::vector<std::string>* names) {
    std::vector<BYTE> buffer;
    DWORD returned = 0, needed = 0;
    names->clear();
    if (!Offered((void*)monitor.table.pfnEnumPorts, "EnumPorts") || !AskPorts(monitor, 1, &buffer, &returned, &needed))
        return false;
    const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
    for (DWORD i = 0; i < returned; ++i) names->push_back(AnswerString(ports[i].pName, buffer));
    return true;
}

static int EnumOnMonitor(MonitorHOST& monitor, const CommandARGS& args) {
    DWORD level = (!args.operands.empty() && args.operands[0] == "2") ? 2 : 1;
    if (!Offered((void*)monitor.table.pfnEnumPorts, "EnumPorts")) return kExitFailed;
    std::vector<BYTE> buffer;
    DWORD returned = 0, needed = 0;
    if (!AskPorts(monitor, level, &buffer, &returned, &needed)) return kExitFailed;
    if (returned == 0) {
        SayLine(IDS_CTL_ENUM_NO_PORTS, {monitor.monitorName, monitor.root});
        return kExitDone;
    }
    if (level == 1) {
        const PORT_INFO_1A* ports = (const PORT_INFO_1A*)buffer.data();
        for (DWORD i = 0; i < returned; ++i) printf("%s\n", AnswerString(ports[i].pName, buffer).c_str());
    } else {
        // Each column as wide as its longest text, so that every row lines up.
        const PORT_INFO_2A* ports = (const PORT_INFO_2A*)buffer.data();
        std::vector<std::vector<std::string>> rows = {Headings(IDS_CTL_ENUM_HEADINGS, 5)};
        for (DWORD i = 0; i < returned; ++i) {
            std::string port = AnswerString(ports[i].pPortName, buffer);
            rows.push_back({port, AnswerString(ports[i].pMonitorName, buffer), AnswerString(ports[i].pDescription, buffer),
                            PortTypeText(ports[i].fPortType), StoredListText(monitor.root, port)});
        }
        size_t widths[4] = {0, 0, 0, 0};
        for (const auto& row : rows)
            for (size_t c = 0; c < 4; ++c) widths[c] = row[c].size() > widths[c] ? row[c].size() : widths[c];
        for (const auto& row : rows)
            printf("%-*s  %-*s  %-*s  %-*s  %s\n", (int)widths[0], row[0].c_str(), (int)widths[1], row[1].c_str(),
                   (int)widths[2], row[2].c_str(), (int)widths[3], row[3].c_str(), row[4].c_str());
    }
    if (returned == 1) SayLine(IDS_CTL_ENUM_ONE_PORT, {std::to_string(needed)});
    else SayLine(IDS_CTL_ENUM_PORTS, {std::to_string(returned), std::to_string(needed)});
    return kExitDone;
}


// The ports the monitor had before and has now: the names of `after` not in `before`.
static std::string NewNames(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string added;
    for (const std::string& port : after) {
        bool old = false;
        for (const std::string& b : before) old = old || lstrcmpiA(b.c_str(), port.c_str()) == 0;
        if (!old) added += (added.empty() ? "" : ", ") + port;
    }
    return added;
}

bool RefuseUnlistedPort(MonitorHOST& monitor, const std::string& port) {
    std::vector<std::string> names;
    if (!MonitorPortNames(monitor, &names)) return true;
    for (const std::string& n : names)
        if (lstrcmpiA(n.c_str(), port.c_str()) == 0) return false;
    ReportError(Say(names.empty() ? IDS_CTL_PORT_NOT_LISTED_NONE : IDS_CTL_PORT_NOT_LISTED, {port}));
    return true;
}

static int AddOnMonitor(MonitorHOST& monitor, const CommandARGS&) {
    if (!Offered((void*)monitor.table.pfnAddPort, "AddPort")) return kExitFailed;
    std::vector<std::string> before, after;
    if (!MonitorPortNames(monitor, &before)) return kExitFailed;
    std::string name = monitor.monitorName;
    SetLastError(0);
    if (!monitor.table.pfnAddPort(NULL, ParentWindow(), &name[0])) {
        ReportPortDialogFailure("AddPort", "", GetLastError());
        return kExitFailed;
    }
    // AddPort does not say which name the user confirmed; the monitor's new list does.
    std::string added = MonitorPortNames(monitor, &after) ? NewNames(before, after) : "";
    if (added.empty()) SayLine(IDS_CTL_PORT_ADDED_UNNAMED);  // and deleted again by someone else meanwhile
    else SayLine(IDS_CTL_PORT_ADDED_NAMED, {added});
    return kExitDone;
}

static int ConfigureOnMonitor(MonitorHOST& monitor, const CommandARGS& args) {
    if (!Offered((void*)monitor.table.pfnConfigurePort, "ConfigurePort")) return kExitFailed;
    std::string port = args.operands[0];
    // Configuring stores the list under the name given: a mistyped name would become a port.
    if (RefuseUnlistedPort(monitor, port)) return kExitFailed;
    SetLastError(0);
    if (!monitor.table.pfnConfigurePort(NULL, ParentWindow(), &port[0])) {
        ReportPortDialogFailure("ConfigurePort", args.operands[0], GetLastError());
        return kExitFailed;
    }
    SayLine(IDS_CTL_PORT_CONFIGURED, {args.operands[0]});
    return kExitDone;
}

static int DeleteOnMonitor(MonitorHOST& monitor, const CommandARGS& args) {
    if (!Offered((void*)monitor.table.pfnDeletePort, "DeletePort")) return kExitFailed;
    std::string port = args.operands[0];
    // DeletePort succeeds for a port that is not there; saying "deleted" would hide a typo. A
    // name that is no single port key is left to the monitor, which refuses it with its code.
    if (port.find('\\') == std::string::npos && RefuseUnlistedPort(monitor, port)) return kExitFailed;
    SetLastError(0);
    if (!monitor.table.pfnDeletePort(NULL, ParentWindow(), &port[0])) {
        ReportEntryFailure("DeletePort", GetLastError());
        return kExitFailed;
    }
    SayLine(IDS_CTL_PORT_DELETED, {args.operands[0]});
    return kExitDone;
}

// The checks every port command makes of its operands before anything is loaded.
static int CheckPortOperand(const CommandARGS& args) {
    if (!args.operands.empty() && args.operands[0].empty()) return UsageError(args.command, Say(IDS_CTL_PORT_NAME_IS_EMPTY, {args.command}));
    return kExitDone;
}

int EnumCommand(const CommandARGS& args) {
    if (!args.operands.empty() && args.operands[0] != "1" && args.operands[0] != "2")
        return UsageError("enum", Say(IDS_CTL_ENUM_LEVEL_BAD, {args.operands[0]}));
    return RunOnMonitor(args, EnumOnMonitor);
}

int AddCommand(const CommandARGS& args) {
    if (args.Has("--nt")) return AddNtCommand(args);
    return RunOnMonitor(args, AddOnMonitor);
}

int ConfigureCommand(const CommandARGS& args) {
    if (int bad = CheckPortOperand(args)) return bad;
    if (args.Has("--nt")) return ConfigureNtCommand(args);
    return RunOnMonitor(args, ConfigureOnMonitor);
}

int DeleteCommand(const CommandARGS& args) {
    if (int bad = CheckPortOperand(args)) return bad;
    if (args.Has("--nt")) return DeleteNtCommand(args);
    return RunOnMonitor(args, DeleteOnMonitor);
}
