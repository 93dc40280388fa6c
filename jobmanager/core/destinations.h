// Where the job manager sends each job of a port: the port's destination list, kept by the
// monitor as the default value of the port's key below its "Ports" key, taken in turn, one
// destination per job; a destination that fails hands the job to the next one in the list.
#pragma once

#include "winapi.h"

#include <map>
#include <string>
#include <vector>
#include "core/registry_layout.h"

namespace jobmanager {

const char kDefaultMonitorRoot[] = MONITOR_KEY;

// The destination list of `port` below `monitorRoot` (relative to HKEY_LOCAL_MACHINE), read
// with the monitor's own reader (any value type, at most 256 names), less empty names. Empty
// when the name is no port name of the monitor, or the key or its default value is missing.
std::vector<std::string> ReadDestinationList(const std::string& monitorRoot, const std::string& port);

// What a port's "Policy" value below the job manager's key holds, read as runhaven reads it:
// kNone when there is none (no key, no value, or a port name that cannot name a key),
// kNotText when it is no text (REG_SZ or REG_EXPAND_SZ of at most 63 characters), else kText
// with the text in `text`. Whether the text names a policy is ParsePolicy's to say.
enum class StoredPolicy { kNone, kNotText, kText };
StoredPolicy ReadStoredPolicy(const std::string& port, std::string* text);

// The order in which a job tries the destinations of `list`: from `first` (its destination in
// turn; the list's start when it is no longer in the list) round to the one before it.
std::vector<std::string> DeliveryOrder(const std::vector<std::string>& list, const std::string& first);

class DestinationPicker {
public:
    explicit DestinationPicker(const std::string& monitorRoot = kDefaultMonitorRoot) : root_(monitorRoot) {}
    // The destination of the port's next job, round-robin over its current list; "" when the
    // port has none.
    std::string Next(const std::string& port);

private:
    size_t Take(const std::string& port, size_t count);
    std::string root_;
    std::map<std::string, size_t> next_;  // by port name without case
};

}  // namespace jobmanager
