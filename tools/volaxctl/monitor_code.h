// The monitor's own code, linked into volaxctl: its name checks and its list store, used on the
// monitor's key as the monitor itself would use them, so that volaxctl and the port dialog
// accept and store the same things.
#pragma once

#include <string>
#include <vector>

// Makes the monitor's code ready for the key `root` (below HKEY_LOCAL_MACHINE). Called once
// per run; false for a root the monitor would not take.
bool UseMonitorKey(const std::string& root);

// The job manager's program as the monitor reads it from its key `root` ("ExePath"); "" when
// it is not set (or `root` is no monitor's key).
std::string JobManagerProgram(const std::string& root);

// Whether `name` is already borne by a printer port of the spooler, a port of this monitor or a
// destination of the job manager (the monitor's own check for a new port's name). False, with
// the failure reported, when the spooler could not be asked.
bool PortNameTaken(const std::string& name, bool* taken);

// The names the port dialog offers as destinations (the monitor's catalogue), in its order.
// False, with the failure reported, when they cannot be listed.
bool OfferedDestinations(std::vector<std::string>* names);

// The stored destination list of `port` below `root`, read with the monitor's own reader.
// ERROR_SUCCESS, or its code: ERROR_FILE_NOT_FOUND when the port has no key or no list.
unsigned long StoredDestinations(const std::string& root, const std::string& port, std::vector<std::string>* names);
// The list as one line of a listing: "A, B"; "(empty)" for an empty list, "-" without one.
std::string StoredListText(const std::string& root, const std::string& port);

// Whether the port has a key below the monitor's key (UseMonitorKey first).
bool PortKeyExists(const std::string& port);

// Stores `names` as the destination list of the existing port `port`, as the port dialog stores
// what the user ticked: each name one that the dialog offers (any letter case; stored as the
// dialog spells it), each once, through the monitor's list builder and its store entry. Returns
// the exit code, the reason reported; `stored` gets the names as stored.
int StorePortDestinations(const std::string& port, const std::vector<std::string>& names,
                          std::vector<std::string>* stored);
