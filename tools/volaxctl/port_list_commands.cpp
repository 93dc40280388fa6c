// port set and port show: a port's destination list from the command line, through the
// monitor's own list store and its checks, so that many machines can be set up by script.
#include "commands.h"
#include "monitor_code.h"
#include "report.h"

#include "jobmanager/core/job_record.h"

#include <stdio.h>

namespace {

// "A,B,C" as names; an empty text is the empty list. False for an empty name inside the list.
bool SplitNames(const std::string& text, std::vector<std::string>* names) {
    names->clear();
    if (text.empty()) return true;
    size_t at = 0;
    for (;;) {
        size_t comma = text.find(',', at);
        std::string name = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (name.empty()) return false;
        names->push_back(name);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

// The checks of both commands: a port name, the monitor's key, a port that exists.
int CheckPort(const CommandARGS& args) {
    const std::string& port = args.operands[0];
    if (port.empty() || port.find('\\') != std::string::npos)
        return UsageError(args.command, args.command + ": a port's name is not empty and holds no backslash, not '" + port + "'");
    if (!UseMonitorKey(args.root)) return kExitFailed;
    if (!PortKeyExists(port)) {
        ReportError("port " + port + " does not exist");
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

int PortSetCommand(const CommandARGS& args) {
    if (!args.Has("--destinations"))
        return UsageError("port set", "port set: needs --destinations A,B,... (--destinations \"\" empties the list)");
    std::vector<std::string> names;
    if (!SplitNames(args.Value("--destinations"), &names))
        return UsageError("port set", "port set: --destinations holds an empty name: '" + args.Value("--destinations") + "'");
    if (int bad = CheckPort(args)) return bad;
    std::vector<std::string> stored;
    if (int failed = StorePortDestinations(args.operands[0], names, &stored)) return failed;
    std::string list;
    for (const std::string& n : stored) list += (list.empty() ? "" : ", ") + n;
    printf("port %s: destinations %s\n", args.operands[0].c_str(), list.empty() ? "(none)" : list.c_str());
    return kExitDone;
}

int PortShowCommand(const CommandARGS& args) {
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    std::vector<std::string> names, offered;
    unsigned long error = StoredDestinations(args.root, port, &names);
    if (error == ERROR_FILE_NOT_FOUND) {
        printf("port %s: no destination list (its jobs are not delivered)\n", port.c_str());
        return kExitDone;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure("cannot read the destination list of port " + port, error);
        return kExitFailed;
    }
    bool known = OfferedDestinations(&offered);
    printf("port %s: %u destination%s%s\n", port.c_str(), (unsigned)names.size(), names.size() == 1 ? "" : "s",
           names.empty() ? " (its jobs are not delivered)" : "");
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& o : offered) found = found || o == name;
        printf("  %s%s\n", jobmanager::EscapeText(name).c_str(), known && !found ? "  (not found: the port dialog does not offer it)" : "");
    }
    return kExitDone;
}
