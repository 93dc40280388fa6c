// Where the job manager sends each job of a port: the port's destination list, kept by the
// monitor as the default value (REG_MULTI_SZ) of the port's key below its "Ports" key, taken in
// turn, one destination per job.
#pragma once

#include "winapi.h"

#include <map>
#include <string>
#include <vector>

namespace jobmanager {

const char kDefaultMonitorRoot[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Velmora Fanweave Port";

// The destination list of `port` below `monitorRoot` (relative to HKEY_LOCAL_MACHINE). Empty
// when the port name is not a plain key name, or the key or its list is missing or not a
// REG_MULTI_SZ.
std::vector<std::string> ReadDestinationList(const std::string& monitorRoot, const std::string& port);

class DestinationPicker {
public:
    explicit DestinationPicker(const std::string& monitorRoot = kDefaultMonitorRoot) : root_(monitorRoot) {}
    // The destination of the port's next job, round-robin over its current list; "" when the
    // port has none.
    std::string Next(const std::string& port);

private:
    std::string root_;
    std::map<std::string, size_t> next_;  // by port name without case
};

}  // namespace jobmanager
