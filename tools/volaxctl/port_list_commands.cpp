// port add, set, show and delete: a port, its destination list and its policy from the command
// line, through the monitor's own name checks and list store, so that many machines can be set
// up by script without a dialog.
#include "commands.h"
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
        return UsageError(args.command, args.command + ": a port's name is not empty and holds no backslash, not '" + port + "'");
    if (!UseMonitorKey(args.root)) return kExitFailed;
    if (!PortKeyExists(port)) {
        ReportError("port " + port + " does not exist (add it with 'volaxctl port add " + port + " --destinations ...')");
        return kExitFailed;
    }
    return kExitDone;
}

// --policy as runhaven stores it; a text it does not know is refused with the valid ones.
int CheckPolicyOption(const CommandARGS& args, std::string* policy) {
    policy->clear();
    if (!args.Has("--policy")) return kExitDone;
    if (!PolicyNamed(args.Value("--policy"), policy))
        return UsageError(args.command, args.command + ": the policy is " + PolicyChoices() + ", not '" +
                                            jobmanager::EscapeText(args.Value("--policy")) + "'");
    return kExitDone;
}

// --destinations as names; a usage error for an empty name inside the list.
int DestinationsOption(const CommandARGS& args, std::vector<std::string>* names) {
    if (!SplitNames(args.Value("--destinations"), names))
        return UsageError(args.command, args.command + ": --destinations holds an empty name: '" +
                                            args.Value("--destinations") + "'");
    return kExitDone;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return list.empty() ? "(none)" : list;
}

// Stores the policy of a port that exists; reported when it cannot be.
bool StorePolicy(const std::string& port, const std::string& policy, const std::string& outcome) {
    unsigned long error = StorePortPolicy(port, policy);
    if (error == ERROR_SUCCESS) return true;
    ReportSystemFailure("cannot store the policy of port " + port + "; " + outcome, error);
    return false;
}

}  // namespace

int PortSetCommand(const CommandARGS& args) {
    if (!args.Has("--destinations") && !args.Has("--policy"))
        return UsageError("port set", "port set: needs --destinations A,B,... (--destinations \"\" empties the list) or --policy POLICY");
    std::vector<std::string> names;
    if (int bad = DestinationsOption(args, &names)) return bad;
    std::string policy;
    if (int bad = CheckPolicyOption(args, &policy)) return bad;
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    if (args.Has("--destinations")) {
        std::vector<std::string> stored;
        if (int failed = StorePortDestinations(port, names, &stored)) return failed;
        printf("port %s: destinations %s\n", port.c_str(), Joined(stored).c_str());
    }
    if (!policy.empty()) {
        if (!StorePolicy(port, policy, args.Has("--destinations") ? "its destinations are stored" : "port " + port + " unchanged"))
            return kExitFailed;
        printf("port %s: policy %s\n", port.c_str(), policy.c_str());
    }
    return kExitDone;
}

int PortShowCommand(const CommandARGS& args) {
    if (int bad = CheckPort(args)) return bad;
    const std::string& port = args.operands[0];
    std::vector<std::string> names, offered;
    unsigned long error = StoredDestinations(args.root, port, &names);
    if (error == ERROR_FILE_NOT_FOUND) {
        printf("port %s: no destination list (its jobs are not delivered)\n", port.c_str());
        printf("port %s: policy %s\n", port.c_str(), PortPolicyText(port).c_str());
        return kExitDone;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure("cannot read the destination list of port " + port, error);
        return kExitFailed;
    }
    bool known = OfferedDestinations(&offered);
    printf("port %s: policy %s\n", port.c_str(), PortPolicyText(port).c_str());
    printf("port %s: %u destination%s%s\n", port.c_str(), (unsigned)names.size(), names.size() == 1 ? "" : "s",
           names.empty() ? " (its jobs are not delivered)" : "");
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& o : offered) found = found || o == name;
        printf("  %s%s\n", jobmanager::EscapeText(name).c_str(), known && !found ? "  (not found: the port dialog does not offer it)" : "");
    }
    return kExitDone;
}

int PortAddCommand(const CommandARGS& args) {
    if (!args.Has("--destinations"))
        return UsageError("port add", "port add: needs --destinations A,B,... (--destinations \"\" adds a port without any)");
    std::vector<std::string> names;
    if (int bad = DestinationsOption(args, &names)) return bad;
    std::string policy;
    if (int bad = CheckPolicyOption(args, &policy)) return bad;
    if (!UseMonitorKey(args.root)) return kExitFailed;
    std::string port;
    if (args.operands.empty()) {
        if (!ProposedPortName(&port)) return kExitFailed;
    } else {
        port = args.operands[0];
        std::string problem;
        if (!NewPortNameProblem(port, &problem)) return kExitFailed;
        if (!problem.empty()) {
            ReportError("port add: " + problem + "; no port added");
            return kExitFailed;
        }
    }
    std::vector<unsigned char> list;
    std::vector<std::string> stored;
    if (int failed = BuildPortList("port add", "no port added", names, &list, &stored)) return failed;
    // The NT spooler keeps a list of its monitors' ports: a port it is not told of cannot be
    // printed to until it restarts.
    bool nt = NtFaceServes(args.root);
    unsigned long error = nt ? AddPortThroughSpooler(port, list) : AddPortDirectly(port, list);
    if (error == ERROR_ALREADY_EXISTS) {
        ReportError("port add: the name " + port + " is in use already; no port added");
        return kExitFailed;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure(std::string("port add: ") + (nt ? "the spooler did not add " : "cannot add ") + port +
                                "; no port added",
                            error);
        return kExitFailed;
    }
    printf("port %s added: destinations %s\n", port.c_str(), Joined(stored).c_str());
    if (!policy.empty()) {
        if (!StorePolicy(port, policy, "the port is added with the default policy")) return kExitFailed;
        printf("port %s: policy %s\n", port.c_str(), policy.c_str());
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
        ReportSystemFailure(std::string("port delete: ") + (nt ? "the spooler did not delete " : "cannot delete ") + port,
                            error);
        return kExitFailed;
    }
    ForgetPortPolicy(port);
    printf("port %s deleted\n", port.c_str());
    return kExitDone;
}
