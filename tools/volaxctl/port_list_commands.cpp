// port add, set, show and delete: a port, its destination list and its policy from the command
// line, through the monitor's own name checks and list store, so that many machines can be set
// up by script without a dialog.
#include "commands.h"
#include "text_ids.h"
#include "texts.h"
#include "monitor_code.h"
#include "port_policy.h"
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

// The checks of the commands on a port that exists: a port name, the monitor's key, the port's
// key.
int CheckPort(const CommandARGS& args) {
    const std::string& port = args.operands[0];
    if (port.empty() || port.find('\\') != std::string::npos)
        return UsageError(args.command, Say(IDS_CTL_PORT_NAME_BAD, {args.command, port}));
    if (!UseMonitorKey(args.root)) return kExitFailed;
    if (!PortKeyExists(port)) {
        ReportError(Say(IDS_CTL_PORT_MISSING, {port}));
        return kExitFailed;
    }
    return kExitDone;
}

// --policy as runhaven stores it; a text it does not know is refused with the valid ones.
int CheckPolicyOption(const CommandARGS& args, std::string* policy) {
    policy->clear();
    if (!args.Has("--policy")) return kExitDone;
    if (!PolicyNamed(args.Value("--policy"), policy))
        return UsageError(args.command, Say(IDS_CTL_POLICY_BAD, {args.command, PolicyChoices(),
                                                                jobmanager::EscapeText(args.Value("--policy"))}));
    return kExitDone;
}

// --destinations as names; a usage error for an empty name inside the list.
int DestinationsOption(const CommandARGS& args, std::vector<std::string>* names) {
    if (!SplitNames(args.Value("--destinations"), names))
        return UsageError(args.command, Say(IDS_CTL_EMPTY_NAME_IN_LIST, {args.command, args.Value("--destinations")}));
    return kExitDone;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return list.empty() ? Say(IDS_CTL_NONE) : list;
}

// Stores the policy of a port that exists; reported when it cannot be.
bool StorePolicy(const std::string& port, const std::string& policy, const std::string& outcome) {
    unsigned long error = StorePortPolicy(port, policy);
    if (error == ERROR_SUCCESS) return true;
    ReportSystemFailure(Say(IDS_CTL_POLICY_NOT_STORED, {port, outcome}), error);
    return false;
}

}  // namespace

int PortSetCommand(const CommandARGS& args) {
    if (!args.Has("--destinations") && !args.Has("--policy"))
        return UsageError("port set", Say(IDS_CTL_SET_NEEDS));
    std::vector<std::string> names;
    if (int bad = DestinationsOption(args, &names)) return bad;
    std::string policy;
    if (int bad = CheckPolicyOption(args, &policy)) return bad;
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    if (args.Has("--destinations")) {
        std::vector<std::string> stored;
        if (int failed = StorePortDestinations(port, names, &stored)) return failed;
        SayLine(IDS_CTL_PORT_DESTINATIONS, {port, Joined(stored)});
    }
    if (!policy.empty()) {
        if (!StorePolicy(port, policy, args.Has("--destinations") ? Say(IDS_CTL_LIST_STORED_ANYWAY) : Say(IDS_CTL_PORT_UNCHANGED, {port})))
            return kExitFailed;
        SayLine(IDS_CTL_PORT_POLICY, {port, policy});
    }
    return kExitDone;
}

int PortShowCommand(const CommandARGS& args) {
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    std::vector<std::string> names, offered;
    unsigned long error = StoredDestinations(args.root, port, &names);
    if (error == ERROR_FILE_NOT_FOUND) {
        SayLine(IDS_CTL_SHOW_NO_LIST, {port});
        SayLine(IDS_CTL_PORT_POLICY, {port, PortPolicyText(port)});
        return kExitDone;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_READ_LIST, {port}), error);
        return kExitFailed;
    }
    bool known = OfferedDestinations(&offered);
    SayLine(IDS_CTL_PORT_POLICY, {port, PortPolicyText(port)});
    if (names.empty()) SayLine(IDS_CTL_SHOW_NO_DESTINATION, {port});
    else if (names.size() == 1) SayLine(IDS_CTL_SHOW_ONE_DESTINATION, {port});
    else SayLine(IDS_CTL_SHOW_DESTINATIONS, {port, std::to_string(names.size())});
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& o : offered) found = found || o == name;
        printf("  %s%s\n", jobmanager::EscapeText(name).c_str(), known && !found ? ("  " + Say(IDS_CTL_SHOW_NOT_FOUND)).c_str() : "");
    }
    return kExitDone;
}

int PortAddCommand(const CommandARGS& args) {
    if (!args.Has("--destinations"))
        return UsageError("port add", Say(IDS_CTL_ADD_NEEDS_DESTINATIONS));
    std::vector<std::string> names;
    if (int bad = DestinationsOption(args, &names)) return bad;
    std::string policy;
    if (int bad = CheckPolicyOption(args, &policy)) return bad;
    if (!UseMonitorKey(args.root)) return kExitFailed;
    // Without the monitor's key there is no place for a port: said as such, not as the
    // registry's "file not found".
    char exePath[MAX_PATH];
    if (!ReadMonitorString(MONITOR_VALUE_EXE_PATH, exePath, sizeof exePath)) {
        ReportError(Say(IDS_CTL_ENTRY_NO_EXE_PATH, {"port add"}));
        return kExitFailed;
    }
    std::string port;
    if (args.operands.empty()) {
        if (!ProposedPortName(&port)) return kExitFailed;
    } else {
        port = args.operands[0];
        std::string problem;
        if (!NewPortNameProblem(port, &problem)) return kExitFailed;
        if (!problem.empty()) {
            ReportError(Say(IDS_CTL_PORT_NOT_ADDED, {problem}));
            return kExitFailed;
        }
    }
    std::vector<unsigned char> list;
    std::vector<std::string> stored;
    if (int failed = BuildPortList("port add", Say(IDS_CTL_NO_PORT_ADDED), names, &list, &stored)) return failed;
    // The NT spooler keeps a list of its monitors' ports: a port it is not told of cannot be
    // printed to until it restarts.
    bool nt = NtFaceServes(args.root);
    unsigned long error = nt ? AddPortThroughSpooler(port, list) : AddPortDirectly(port, list);
    if (error == ERROR_ALREADY_EXISTS) {
        ReportError(Say(IDS_CTL_PORT_NOT_ADDED, {Say(IDS_CTL_PORT_NAME_TAKEN, {port})}));
        return kExitFailed;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure(Say(nt ? IDS_CTL_SPOOLER_DID_NOT_ADD : IDS_CTL_CANNOT_ADD, {port}), error);
        return kExitFailed;
    }
    SayLine(IDS_CTL_PORT_ADDED, {port, Joined(stored)});
    if (!policy.empty()) {
        if (!StorePolicy(port, policy, Say(IDS_CTL_ADDED_WITH_DEFAULT))) return kExitFailed;
        SayLine(IDS_CTL_PORT_POLICY, {port, policy});
    } else {
        ForgetPortPolicy(port);  // one left by a port of that name deleted in another way
    }
    return kExitDone;
}

int PortDeleteCommand(const CommandARGS& args) {
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    bool nt = NtFaceServes(args.root);
    unsigned long error = nt ? DeletePortThroughSpooler(port) : DeletePortDirectly(port);
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure(Say(nt ? IDS_CTL_SPOOLER_DID_NOT_DELETE : IDS_CTL_CANNOT_DELETE, {port}), error);
        return kExitFailed;
    }
    ForgetPortPolicy(port);
    SayLine(IDS_CTL_PORT_DELETED, {port});
    return kExitDone;
}
