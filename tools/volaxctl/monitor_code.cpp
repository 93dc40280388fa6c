#include "monitor_code.h"

#include "admin/catalogue.h"
#include "admin/port_names.h"
#include "core/monitor_key.h"
#include "report.h"

bool UseMonitorKey(const std::string& root) {
    static bool attached = false;
    if (!attached) AttachModule(GetModuleHandleA(NULL));
    attached = true;
    if (SetMonitorRoot(root.c_str())) return true;
    ReportError("the monitor takes no key \"" + root + "\"");
    return false;
}

bool PortNameTaken(const std::string& name, bool* taken) {
    BOOL found = FALSE;
    SetLastError(0);
    if (!PortNameExists(name.c_str(), &found)) {
        ReportSystemFailure("cannot list the spooler's ports", GetLastError());
        return false;
    }
    *taken = found != FALSE;
    return true;
}

bool OfferedDestinations(std::vector<std::string>* names) {
    names->clear();
    EnumPortDATA catalogue;
    SetLastError(0);
    if (!GatherDestinations(&catalogue)) {
        DWORD error = GetLastError();
        if (error) ReportSystemFailure("cannot list the destinations the port dialog offers", error);
        else ReportError("the port dialog offers no destinations (the spooler lists no printer ports)");
        return false;
    }
    for (int i = 0; i < catalogue.count; ++i) names->push_back(catalogue.ports[i].pPortName);
    return true;
}
