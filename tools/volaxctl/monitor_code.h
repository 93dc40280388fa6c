// The monitor's own code, linked into volaxctl: its name checks and its list store, used on the
// monitor's key as the monitor itself would use them, so that volaxctl and the port dialog
// accept and store the same things.
#pragma once

#include <string>
#include <vector>

// Makes the monitor's code ready for the key `root` (below HKEY_LOCAL_MACHINE). Called once
// per run; false for a root the monitor would not take.
bool UseMonitorKey(const std::string& root);

// Whether `name` is already borne by a printer port of the spooler, a port of this monitor or a
// destination of the job manager (the monitor's own check for a new port's name). False, with
// the failure reported, when the spooler could not be asked.
bool PortNameTaken(const std::string& name, bool* taken);

// The names the port dialog offers as destinations (the monitor's catalogue), in its order.
// False, with the failure reported, when they cannot be listed.
bool OfferedDestinations(std::vector<std::string>* names);
