#include "monitor_code.h"
#include "text_ids.h"
#include "texts.h"

#include "admin/catalogue.h"
#include "admin/destination_store.h"
#include "admin/port_admin.h"
#include "admin/port_names.h"
#include "command_line.h"
#include "core/stored_list.h"
#include "jobmanager/core/job_record.h"
#include "core/monitor_key.h"
#include "report.h"

bool UseMonitorKey(const std::string& root) {
    static bool attached = false;
    if (!attached) AttachModule(GetModuleHandleA(NULL));
    attached = true;
    if (SetMonitorRoot(root.c_str())) return true;
    ReportError(Say(IDS_CTL_ROOT_TAKEN_NOT, {root}));
    return false;
}

// An unusable key and a missing value both give "", but only the unusable key is reported.
std::string JobManagerProgram(const std::string& root) {
    char path[MAX_PATH];
    if (!UseMonitorKey(root) || !ReadMonitorString(MONITOR_VALUE_EXE_PATH, path, sizeof path)) return "";
    return path;
}

bool PortNameTaken(const std::string& name, bool* taken) {
    BOOL found = FALSE;
    SetLastError(0);
    if (!PortNameExists(name.c_str(), &found)) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_LIST_PORTS), GetLastError());
        return false;
    }
    *taken = found != FALSE;
    return true;
}

// The destinations the port dialog offers, from the monitor's own catalogue; false, with the
// reason reported, when it offers none.
static bool GatherOffered(EnumPortDATA* catalogue) {
    SetLastError(0);
    if (GatherDestinations(catalogue)) return true;
    DWORD error = GetLastError();
    if (error) ReportSystemFailure(Say(IDS_CTL_CANNOT_LIST_OFFERED), error);
    else ReportError(Say(IDS_CTL_NOTHING_OFFERED));
    return false;
}

bool OfferedDestinations(std::vector<std::string>* names) {
    names->clear();
    EnumPortDATA catalogue;
    if (!GatherOffered(&catalogue)) return false;
    for (int i = 0; i < catalogue.count; ++i) names->push_back(catalogue.ports[i].pPortName);
    return true;
}

static BOOL CollectName(LPCSTR name, void* context) {
    // Empty entries are skipped, so a stored list of nothing but those counts as empty.
    if (name[0]) ((std::vector<std::string>*)context)->push_back(name);
    return TRUE;
}

unsigned long StoredDestinations(const std::string& root, const std::string& port, std::vector<std::string>* names) {
    names->clear();
    return ReadStoredList(root.c_str(), port.c_str(), CollectName, names);
}

std::string StoredListText(const std::string& root, const std::string& port) {
    std::vector<std::string> names;
    // "-" stands for a list that could not be read, "(empty)" for one that was read but holds no
    // names.
    if (StoredDestinations(root, port, &names) != ERROR_SUCCESS) return "-";
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + jobmanager::EscapeText(n);
    return text.empty() ? "(empty)" : text;
}

bool PortKeyExists(const std::string& port) {
    char path[PORT_KEY_PATH_SIZE];
    if (!BuildPortKeyPath(path, port.c_str())) return false;
    HKEY key;
    // Any failure to open the key counts as absent, a refused access included.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

int BuildPortList(const std::string& command, const std::string& outcome, const std::vector<std::string>& names,
                  std::vector<unsigned char>* list, std::vector<std::string>* stored) {
    stored->clear();
    list->clear();
    EnumPortDATA catalogue;
    if (!GatherOffered(&catalogue)) return kExitFailed;
    std::vector<int> selection;
    std::string missing;
    for (const std::string& name : names) {
        int found = -1;
        for (int i = 0; i < catalogue.count && found < 0; ++i)
            if (lstrcmpiA(catalogue.ports[i].pPortName, name.c_str()) == 0) found = i;
        if (found < 0) {
            missing += (missing.empty() ? "" : ", ") + jobmanager::EscapeText(name);
            continue;
        }
        for (int chosen : selection)
            if (chosen == found) return UsageError(command, Say(IDS_CTL_LISTED_TWICE, {command, name}));
        selection.push_back(found);
        stored->push_back(catalogue.ports[found].pPortName);
    }
    if (!missing.empty()) {
        std::string offered;
        for (int i = 0; i < catalogue.count; ++i) offered += (i ? ", " : "") + std::string(catalogue.ports[i].pPortName);
        ReportError(Say(IDS_CTL_NOT_OFFERED, {command, missing, offered, outcome}));
        return kExitFailed;
    }
    int length = 0;
    SetLastError(0);
    LPBYTE block = BuildDestinationList(catalogue.ports, (int)selection.size(), selection.data(), &length);
    if (!block) {
        ReportSystemFailure(Say(IDS_CTL_LIST_NOT_BUILT, {command, outcome}), GetLastError());
        return kExitFailed;
    }
    list->assign(block, block + length);
    ReleaseDestinationList(block);
    return kExitDone;
}

int StorePortDestinations(const std::string& port, const std::vector<std::string>& names,
                          std::vector<std::string>* stored) {
    std::vector<unsigned char> list;
    if (int failed = BuildPortList("port set", Say(IDS_CTL_PORT_UNCHANGED, {port}), names, &list, stored)) return failed;
    DWORD error = ConfigurePortEntry(port.c_str(), list.data(), (int)list.size());
    if (error == ERROR_FILE_NOT_FOUND) {
        ReportError(Say(IDS_CTL_PORT_MISSING, {port}));
        return kExitFailed;
    }
    if (error != ERROR_SUCCESS) {
        ReportSystemFailure(Say(IDS_CTL_LIST_NOT_STORED, {port}), error);
        return kExitFailed;
    }
    return kExitDone;
}

bool NewPortNameProblem(const std::string& name, std::string* problem) {
    problem->clear();
    if (name.empty()) *problem = Say(IDS_CTL_PORT_NAME_EMPTY);
    else if (name.size() >= PORT_NAME_SIZE) *problem = Say(IDS_CTL_PORT_NAME_LONG, {name, std::to_string(name.size())});
    else if (name.find_first_of("\\,") != std::string::npos) *problem = Say(IDS_CTL_PORT_NAME_SEPARATOR, {name});
    if (!problem->empty()) return true;
    bool taken = false;
    if (!PortNameTaken(name, &taken)) return false;
    if (taken) *problem = Say(IDS_CTL_PORT_NAME_TAKEN, {name});
    return true;
}

bool ProposedPortName(std::string* name) {
    char proposed[PORT_NAME_SIZE] = {};
    SetLastError(0);
    if (!ProposePortName(proposed)) {
        DWORD error = GetLastError();
        if (error == ERROR_NO_MORE_ITEMS) ReportError(Say(IDS_CTL_NO_FREE_NAME));
        else ReportSystemFailure(Say(IDS_CTL_CANNOT_LIST_PORTS), error);
        return false;
    }
    *name = proposed;
    return true;
}

unsigned long AddPortDirectly(const std::string& port, const std::vector<unsigned char>& list) {
    return AddPortEntry(port.c_str(), list.data(), (int)list.size());
}

unsigned long DeletePortDirectly(const std::string& port) { return DeletePortEntry(port.c_str(), TRUE); }

bool NtFaceServes(const std::string& root) {
    if (root != kDefaultRoot || (GetVersion() & 0x80000000UL)) return false;
    char driver[MAX_PATH];
    if (!UseMonitorKey(root) || !ReadMonitorString(MONITOR_VALUE_DRIVER, driver, sizeof driver)) return false;
    std::string name = driver;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return lstrcmpiA(name.c_str(), "volaxnt.dll") == 0;
}
