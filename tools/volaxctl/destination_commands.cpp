// destination add|list|delete: the job manager's own destination ports, one subkey per port in
// its category below HKEY_LOCAL_MACHINE\Software\Velmora\Velmora Runhaven. Every destination's
// printer is looked for before it is added (destination_checks.h; an IPP printer is asked for
// its state), so that a wrong address or path shows at once.
#include "commands.h"
#include "text_ids.h"
#include "texts.h"
#include "ansi_arguments.h"
#include "destination_checks.h"
#include "manager_commands.h"
#include "monitor_code.h"
#include "report.h"

#include "core/registry_layout.h"
#include "core/monitor_key.h"
#include "jobmanager/core/destination_kinds.h"
#include "jobmanager/core/destination_states.h"
#include "jobmanager/core/destinations.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/ipp_message.h"
#include "jobmanager/core/lpr_job.h"
#include "jobmanager/delivery/ipp_client.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using jobmanager::DestinationKind;

// Both the search for a name and the listing walk the categories in this order, so it also sets
// the order of the printed rows. User and extend stand here although add refuses them: their
// entries can still be listed, deleted and found as duplicates.
const DestinationKind kKinds[] = {DestinationKind::kRaw, DestinationKind::kLpr, DestinationKind::kIpp,
                                  DestinationKind::kDevice, DestinationKind::kUser, DestinationKind::kExtend};
// The longest port name the port dialog and the monitor's lists take.
const size_t kMaxName = PORT_NAME_SIZE - 1;

// The path is relative to HKEY_LOCAL_MACHINE, which the callers pass to the registry functions or
// put before it in their messages.
std::string CategoryPath(DestinationKind kind) {
    return std::string(jobmanager::kManagerKey) + "\\" + jobmanager::CategoryName(kind);
}

// A key that cannot be opened gives an empty list, so a category in which nothing was ever created
// counts as one without destinations. The names are copied and the key is closed before the caller
// acts on them, so deleting a subkey later cannot upset the enumeration.
std::vector<std::string> Subkeys(const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites the size with the length of the name it found. Without this
        // reset, a short name would leave too small a buffer size for the next longer one.
        DWORD size = sizeof name;
        // The loop has no other end: running out of subkeys is reported as an error code, and any
        // other failure stops it too, keeping the names read so far.
        if (RegEnumKeyExA(key, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

// The category that holds `name` (any case), or false.
bool FindDestination(const std::string& name, DestinationKind* kind, std::string* stored) {
    // The outputs are set only on a match. `stored` gets the spelling in the registry, which may
    // differ in case from what was typed; messages and the path to delete use that one. If two
    // categories hold the same name, the earlier one in kKinds wins.
    for (DestinationKind k : kKinds)
        for (const std::string& n : Subkeys(CategoryPath(k)))
            if (lstrcmpiA(n.c_str(), name.c_str()) == 0) {
                *kind = k;
                *stored = n;
                return true;
            }
    return false;
}

// The test for digits and length comes before strtoul, which would otherwise take signs and
// leading blanks; five digits also cannot overflow. "00080" gives 80, while "70000" passes the
// first test and fails the range. In that last case *port has already been overwritten, so callers
// must not use it after false.
bool ParsePort(const std::string& text, unsigned* port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *port = (unsigned)strtoul(text.c_str(), NULL, 10);
    return *port >= 1 && *port <= 65535;
}

// The size counts the terminating NUL, as REG_SZ data should: "lp" is written with 3 bytes.
bool SetText(HKEY key, const char* name, const std::string& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1) == ERROR_SUCCESS;
}

// Hands back the exit code of UsageError, so that a check can report and leave its function in one
// return statement.
int Usage(const std::string& text) { return UsageError("destination add", "destination: " + text); }

// Why `name` cannot name a destination beyond the store's own rule (length, '\\', ','), or "":
// the name is shown in lists, one line each, and is typed again to delete the destination.
std::string NameProblem(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return Say(IDS_CTL_NAME_CONTROLS, {jobmanager::EscapeText(name)});
    if (name.front() == ' ' || name.back() == ' ')
        return Say(IDS_CTL_NAME_BLANKS, {name});
    if (!ArgumentFitsCodePage(name))
        return Say(IDS_CTL_NAME_CODE_PAGE, {AnsiCodePage()});
    return "";
}

// Asks the printer behind `uri` for its state: false, with the reason, when it cannot be
// reached or has no printer at the URI's path.
bool CheckIppPrinter(const std::string& name, const std::string& uri, const std::string& user, std::string* state,
                     std::string* error) {
    jobmanager::DestinationDATA d;
    d.name = name;
    d.kind = DestinationKind::kIpp;
    d.uri = uri;
    jobmanager::ipp::Address address;
    if (!jobmanager::IppAddressUsable(uri, &address, error)) return false;
    d.address = address.host;
    d.port = address.port;
    d.path = address.path;
    runhaven::DeliveryOPTIONS options;
    options.connectTimeout = 5000;
    options.ioTimeout = 10000;
    runhaven::IppClient client(d, options);
    runhaven::IppPrinterSTATE s;
    if (!client.PrinterState(user.empty() ? runhaven::LocalUserName() : user, &s, error)) return false;
    *state = jobmanager::ipp::PrinterStateName(s.state) + (s.reasons.empty() ? "" : " (" + s.reasons + ")") +
             (s.accepting ? "" : Say(IDS_CTL_NOT_ACCEPTING));
    return true;
}

// Creates a destination's key below its category; false, with the registry's code reported,
// when it cannot be made.
bool CreateDestinationKey(const std::string& path, HKEY* key) {
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, key,
                             NULL);
    if (r == ERROR_SUCCESS) return true;
    ReportSystemFailure(Say(IDS_CTL_CANNOT_CREATE_KEY, {path}), (DWORD)r);
    return false;
}

int AddIpp(const std::string& name, const std::string& uri, const CommandARGS& options) {
    jobmanager::ipp::Address address;
    std::string error;
    if (!jobmanager::IppAddressUsable(uri, &address, &error)) return Usage(error);
    if (options.Has("--user") && (options.Value("--user").empty() || options.Value("--user").size() > 255))
        return Usage(Say(IDS_CTL_USER_LENGTH));
    FindingsDATA findings;
    std::string state;
    if (CheckIppPrinter(name, uri, options.Value("--user"), &state, &error))
        findings.found.push_back(Say(IDS_CTL_IPP_STATE, {state}));
    else {
        while (!error.empty() && (error.back() == '.' || error.back() == ' ')) error.pop_back();
        findings.warnings.push_back(Say(IDS_CTL_IPP_UNREAD, {error}));
    }
    std::string path = CategoryPath(DestinationKind::kIpp) + "\\" + name;
    HKEY key;
    if (!CreateDestinationKey(path, &key)) return kExitFailed;
    bool ok = SetText(key, DEST_VALUE_URI, uri) && (!options.Has("--user") || SetText(key, DEST_VALUE_USER, options.Value("--user")));
    RegCloseKey(key);
    if (!ok) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
        ReportSystemFailure(Say(IDS_CTL_CANNOT_WRITE_VALUES, {path}), GetLastError());
        return kExitFailed;
    }
    if (options.Has("--user")) SayLine(IDS_CTL_ADDED_IPP_USER, {name, uri, options.Value("--user")});
    else SayLine(IDS_CTL_ADDED_IPP, {name, uri});
    ReportFindings(findings);
    return kExitDone;
}

// Why `host` is no host name or IPv4 address, or "".
std::string HostProblem(const std::string& host) {
    if (host.find(':') != std::string::npos)
        return Say(IDS_CTL_HOST_WITH_PORT, {host.substr(0, host.find(':')), host.substr(host.find(':') + 1), host});
    if (host.find_first_not_of("0123456789.") == std::string::npos) {
        // All digits and dots: an IPv4 address, four numbers 0 to 255 written without leading
        // zeros (which the system would read as octal).
        int parts = 0;
        size_t at = 0;
        for (;;) {
            size_t dot = host.find('.', at);
            std::string part = host.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
            if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') || atoi(part.c_str()) > 255)
                return Say(IDS_CTL_NO_IPV4, {host});
            ++parts;
            if (dot == std::string::npos) break;
            at = dot + 1;
        }
        if (parts != 4) return Say(IDS_CTL_NO_IPV4, {host});
        return "";
    }
    if (host.size() > 255 || host.front() == '-' || host.front() == '.' ||
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") != std::string::npos)
        return Say(IDS_CTL_HOST_BAD, {jobmanager::EscapeText(host)});
    return "";
}

int AddDestination(const std::vector<std::string>& ops, const CommandARGS& args) {
    // ops: KIND NAME ...
    if (ops.size() < 2) return Usage(Say(IDS_CTL_NEEDS_KIND));
    const std::string& kindName = ops[0];
    const std::string& name = ops[1];
    DestinationKind kind;
    size_t most;
    if (kindName == "raw") kind = DestinationKind::kRaw, most = 4;
    else if (kindName == "lpr") kind = DestinationKind::kLpr, most = 5;
    else if (kindName == "ipp") kind = DestinationKind::kIpp, most = 3;
    else if (kindName == "device") kind = DestinationKind::kDevice, most = 3;
    else return Usage(Say(IDS_CTL_KIND_BAD, {kindName}));
    if (args.Has("--user") && kind != DestinationKind::kIpp) return Usage(Say(IDS_CTL_USER_ONLY_IPP));
    if (ops.size() > most) return Usage(Say(IDS_CTL_UNEXPECTED_ARGUMENT, {ops[most]}));
    if (name.empty() || name.size() > kMaxName || name.find('\\') != std::string::npos ||
        name.find(',') != std::string::npos)
        return Usage(Say(IDS_CTL_DESTINATION_NAME_BAD, {name}));
    std::string problem = NameProblem(name);
    if (!problem.empty()) return Usage(problem);

    if (kind == DestinationKind::kIpp && ops.size() < 3) return Usage(Say(IDS_CTL_IPP_NEEDS_URI));

    std::string address, queue = jobmanager::kDefaultLprQueue, device = name;
    bool deviceGiven = false;
    unsigned port = kind == DestinationKind::kRaw ? jobmanager::kDefaultRawPort : jobmanager::kDefaultLprPort;
    if (kind == DestinationKind::kIpp) {
        // Checked with the printer below.
    } else if (kind == DestinationKind::kDevice) {
        if (ops.size() > 2) device = ops[2], deviceGiven = true;
        if (device.empty()) return Usage(Say(IDS_CTL_DEVICE_NAME_EMPTY));
    } else {
        if (ops.size() < 3 || ops[2].empty()) return Usage(Say(IDS_CTL_NEEDS_HOST, {kindName}));
        address = ops[2];
        problem = HostProblem(address);
        if (!problem.empty()) return Usage(problem);
        size_t portAt = 3;
        if (kind == DestinationKind::kLpr && ops.size() > 3) {
            queue = ops[3];
            if (!jobmanager::LprQueueValid(queue))
                return Usage(Say(IDS_CTL_QUEUE_BAD, {queue}));
            portAt = 4;
        }
        if (ops.size() > portAt && !ParsePort(ops[portAt], &port))
            return Usage(Say(IDS_CTL_PORT_NUMBER_BAD, {ops[portAt]}));
    }

    DestinationKind existing;
    std::string stored;
    if (FindDestination(name, &existing, &stored)) {
        ReportError(Say(IDS_CTL_DESTINATION_EXISTS, {stored, jobmanager::CategoryName(existing)}));
        return kExitFailed;
    }
    // The port dialog lists destinations beside the printer ports and this monitor's ports: a
    // name they already bear would be offered twice.
    bool taken = false;
    if (!UseMonitorKey(args.root) || !PortNameTaken(name, &taken)) return kExitFailed;
    if (taken) {
        ReportError(Say(IDS_CTL_DESTINATION_IS_PORT, {name}));
        return kExitFailed;
    }
    if (kind == DestinationKind::kIpp) return AddIpp(name, ops[2], args);
    FindingsDATA findings;
    if (kind == DestinationKind::kDevice) {
        // Without a device the name is what is opened: a name that opens nothing would become a
        // file of that name in runhaven's working folder.
        if (!CheckDevice(device, &findings) && !deviceGiven)
            return UsageError("destination add", Say(IDS_CTL_NO_DEVICE, {name}));
    } else {
        CheckNetworkPrinter(address, port, &findings);
    }
    std::string path = CategoryPath(kind) + "\\" + name;
    HKEY key;
    if (!CreateDestinationKey(path, &key)) return kExitFailed;
    bool ok = true;
    if (kind == DestinationKind::kDevice) {
        ok = SetText(key, DEST_VALUE_DEVICE, device);
    } else {
        DWORD number = port;
        ok = SetText(key, DEST_VALUE_ADDRESS, address) &&
             RegSetValueExA(key, DEST_VALUE_PORT, 0, REG_DWORD, (const BYTE*)&number, sizeof number) == ERROR_SUCCESS &&
             (kind != DestinationKind::kLpr || SetText(key, DEST_VALUE_QUEUE, queue));
    }
    RegCloseKey(key);
    if (!ok) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
        ReportSystemFailure(Say(IDS_CTL_CANNOT_WRITE_VALUES, {path}), GetLastError());
        return kExitFailed;
    }
    if (kind == DestinationKind::kRaw) SayLine(IDS_CTL_ADDED_RAW, {name, address, std::to_string(port)});
    else if (kind == DestinationKind::kLpr) SayLine(IDS_CTL_ADDED_LPR, {name, address, std::to_string(port), queue});
    else SayLine(IDS_CTL_ADDED_DEVICE, {name, device});
    ReportFindings(findings);
    return kExitDone;
}

int ListDestinations() {
    int count = 0;
    std::vector<std::string> headings = Headings(IDS_CTL_DESTINATION_HEADINGS, 3);
    printf("%-6s %-24s %s\n", headings[0].c_str(), headings[1].c_str(), headings[2].c_str());
    for (DestinationKind k : kKinds) {
        for (const std::string& name : Subkeys(CategoryPath(k))) {
            jobmanager::DestinationDATA d = jobmanager::ResolveDestination(name);
            std::string where;
            const char* kind = "";
            switch (k) {
            case DestinationKind::kRaw:
                kind = "raw";
                where = Say(IDS_CTL_WHERE_NETWORK, {d.address, std::to_string(d.port)});
                break;
            case DestinationKind::kLpr:
                kind = "lpr";
                where = Say(IDS_CTL_WHERE_LPR, {d.address, std::to_string(d.port), d.queue});
                break;
            case DestinationKind::kIpp:
                kind = "ipp";
                where = d.user.empty() ? d.uri : Say(IDS_CTL_WHERE_IPP_USER, {d.uri, d.user});
                break;
            case DestinationKind::kDevice:
                kind = "device";
                where = d.device;
                break;
            case DestinationKind::kUser:
                kind = "user";
                where = Say(IDS_CTL_NO_USER_DELIVERY);
                break;
            default:
                kind = "extend";
                where = Say(IDS_CTL_NO_EXTEND_DELIVERY);
                break;
            }
            if (d.kind == k && !d.problem.empty()) where += "  " + Say(IDS_CTL_UNUSABLE, {d.problem});
            printf("%-6s %-24s %s\n", kind, name.c_str(), where.c_str());
            ++count;
        }
    }
    if (count == 0) SayLine(IDS_CTL_NO_DESTINATIONS);
    return kExitDone;
}

int DeleteDestination(const std::string& name, const std::string& root) {
    DestinationKind kind;
    std::string stored;
    if (!FindDestination(name, &kind, &stored)) {
        ReportError(Say(IDS_CTL_NO_SUCH_DESTINATION, {name}));
        return kExitFailed;
    }
    std::string path = CategoryPath(kind) + "\\" + stored;
    LONG r = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
    if (r != ERROR_SUCCESS) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_REMOVE_KEY, {path}), (DWORD)r);
        return kExitFailed;
    }
    SayLine(IDS_CTL_DESTINATION_DELETED, {jobmanager::CategoryName(kind), stored});
    // Ports that still list it send their jobs on to their other destinations; a port that
    // had no other delivers nothing now, which must be said.
    for (const std::string& port : Subkeys(root + "\\" PORTS_SUBKEY)) {
        std::vector<std::string> list = jobmanager::ReadDestinationList(root, port), others;
        bool listed = false;
        for (const std::string& d : list) {
            if (lstrcmpiA(d.c_str(), stored.c_str()) == 0) listed = true;
            else others.push_back(d);
        }
        if (!listed) continue;
        if (others.empty()) {
            ReportError(Say(IDS_CTL_WARNING, {Say(IDS_CTL_LISTED_ONLY, {port, stored})}));
            continue;
        }
        std::string names;
        for (const std::string& d : others) names += (names.empty() ? "" : ", ") + jobmanager::EscapeText(d);
        SayLine(IDS_CTL_STILL_LISTS, {port, stored, names});
    }
    return kExitDone;
}

}  // namespace

int DestinationAddCommand(const CommandARGS& args) { return AddDestination(args.operands, args); }
// The pool's state is printed after the list and has no influence on the exit code.
int DestinationListCommand(const CommandARGS& args) {
    int listed = ListDestinations();
    PrintPoolState(args.root);
    return listed;
}
// Reads the first operand without a count check, so the command must be declared to need one.
int DestinationDeleteCommand(const CommandARGS& args) { return DeleteDestination(args.operands[0], args.root); }
