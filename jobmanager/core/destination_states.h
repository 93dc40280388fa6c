// Every destination of every port, as the ports' lists below the monitor's key name them, with
// the state the pool last gave each (its "destinations.txt"): what runhaven's window lists and
// volaxctl's destination list shows. A destination no job has gone to yet is listed too, as
// not tried yet, and a member the pool still knows though no list names it any more (a job may
// still be printing there) is listed after the others.
#pragma once

#include "jobmanager/core/pool_state.h"

#include <string>
#include <vector>

namespace jobmanager {

struct PortLIST {
    std::string port;
    std::vector<std::string> destinations;  // less empty names
};

// Every port of the monitor below `monitorRoot` (relative to HKEY_LOCAL_MACHINE) with its
// destination list, as ReadDestinationList reads it; ports in the order the registry gives them.
std::vector<PortLIST> ReadPortLists(const std::string& monitorRoot);

struct DestinationSTATE {
    MemberSTATUS status;       // the pool's state of it; only the name when not tried
    bool tried = false;        // the pool knows it: a job went to it, or it was paused
    std::vector<std::string> ports;  // the ports whose lists name it
};

// The destinations `lists` name, each once (names in any letter case are one), in the order of
// the ports and their lists, with their state from `members`; then the members no list names.
std::vector<DestinationSTATE> DestinationStates(const std::vector<PortLIST>& lists,
                                                const std::vector<MemberSTATUS>& members);

// "idle", "printing", "down" or "not tried yet", with ", paused" after it when it is paused.
std::string DestinationStateWord(const DestinationSTATE& destination);

}  // namespace jobmanager
