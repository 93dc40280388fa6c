// The monitor's ports across an uninstall that keeps undelivered jobs: their jobs need the
// ports' destination lists, so the uninstall keeps a copy of the port keys with the job
// manager's key, and the next install puts back every kept port the monitor's key lacks.
#pragma once

#include <string>
#include <vector>

// Copies every port key below `root`\Ports, with its values, to MANAGER_KEPT_PORTS_KEY; the
// names of the ports kept in `kept`. false (reported) when a key could not be copied.
bool KeepPortsForLater(const std::string& root, std::vector<std::string>* kept);

// Puts the kept ports back below `root`\Ports (a port that is there already keeps its own
// list), saying which, and removes the kept copy. false (reported) when one could not be put back.
bool RestoreKeptPorts(const std::string& root);
