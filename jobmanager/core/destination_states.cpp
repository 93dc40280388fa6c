/*
 * Builds the table of destinations in two steps. ReadPortLists collects each port's destination
 * names from the registry, and DestinationStates merges such lists with the pool's member records
 * into one entry per name, compared without case. DestinationStateWord puts an entry's state into
 * words. Nothing is kept between calls, so ReadPortLists reads the registry anew each time.
 */
#include "jobmanager/core/destination_states.h"

#include "jobmanager/core/destinations.h"

#include "winapi.h"
#include "core/registry_layout.h"

namespace jobmanager {

std::vector<PortLIST> ReadPortLists(const std::string& monitorRoot) {
    std::vector<PortLIST> lists;
    HKEY key;
    std::string path = monitorRoot + "\\" PORTS_SUBKEY;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lists;
    std::vector<std::string> ports;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites the size with the length of the name it returned, so it must be
        // set back to the whole buffer before each call.
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        ports.push_back(std::string(name, size < sizeof name ? size : sizeof name - 1));
    }
    RegCloseKey(key);
    for (const std::string& port : ports) lists.push_back({port, ReadDestinationList(monitorRoot, port)});
    return lists;
}

std::vector<DestinationSTATE> DestinationStates(const std::vector<PortLIST>& lists,
                                                const std::vector<MemberSTATUS>& members) {
    std::vector<DestinationSTATE> out;
    auto find = [&out](const std::string& name) -> DestinationSTATE* {
        for (DestinationSTATE& d : out)
            if (lstrcmpiA(d.status.name.c_str(), name.c_str()) == 0) return &d;
        return nullptr;
    };
    for (const PortLIST& list : lists)
        for (const std::string& name : list.destinations) {
            DestinationSTATE* d = find(name);
            if (!d) {
                out.push_back(DestinationSTATE());
                // push_back may move the entries, so a pointer into `out` holds only until the
                // next one and is taken afresh here.
                d = &out.back();
                d->status.name = name;
            }
            bool named = false;
            for (const std::string& p : d->ports) named = named || lstrcmpiA(p.c_str(), list.port.c_str()) == 0;
            if (!named) d->ports.push_back(list.port);
        }
    for (const MemberSTATUS& m : members) {
        DestinationSTATE* d = find(m.name);
        if (!d) {
            out.push_back(DestinationSTATE());
            d = &out.back();
        }
        // The member record replaces the whole status, so the list's spelling is saved first: a
        // listed "LPT1:" stays "LPT1:" when the member is called "lpt1:".
        std::string listed = d->status.name.empty() ? m.name : d->status.name;
        d->status = m;
        d->status.name = listed;
        d->tried = true;
    }
    return out;
}

std::string DestinationStateWord(const DestinationSTATE& d) {
    std::string word = d.tried ? MemberStateText(d.status.state) : "not tried yet";
    return d.status.paused ? word + ", paused" : word;
}

}  // namespace jobmanager
