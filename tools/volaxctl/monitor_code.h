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

// The stored layout of `names` as a port's destination list, as the port dialog stores what the
// user ticked: each name one that the dialog offers (any letter case; stored as the dialog spells
// it), each once, through the monitor's list builder. Returns the exit code, the reason reported
// by `command` with `outcome` ("port VOLAX5 unchanged", "no port added") after it; `stored`
// gets the names as stored.
int BuildPortList(const std::string& command, const std::string& outcome, const std::vector<std::string>& names,
                  std::vector<unsigned char>* list, std::vector<std::string>* stored);

// Stores `names` as the destination list of the existing port `port` (BuildPortList, then the
// monitor's configure entry). Returns the exit code, the reason reported; `stored` gets the
// names as stored.
int StorePortDestinations(const std::string& port, const std::vector<std::string>& names,
                          std::vector<std::string>* stored);

// Why `name` cannot be a new port's name, as the port dialog refuses one: empty, longer than
// 63 characters, holding a backslash or a comma, or borne already by a printer port of the
// spooler, a port of this monitor or a destination of the job manager. "" when it can; false
// (reported) when the spooler could not be asked.
bool NewPortNameProblem(const std::string& name, std::string* problem);

// The name the port dialog proposes for a new port: the lowest free VOLAXn. False, reported,
// when none is free or the spooler could not be asked.
bool ProposedPortName(std::string* name);

// Adds the port `port` with the list `list` (BuildPortList's layout) as the Windows 9x spooler
// would through the port dialog: ERROR_SUCCESS or the monitor's code (ERROR_ALREADY_EXISTS for a
// taken name).
unsigned long AddPortDirectly(const std::string& port, const std::vector<unsigned char>& list);
// Deletes the port's key with everything below it, as the monitor's DeletePort does.
unsigned long DeletePortDirectly(const std::string& port);

// Whether the NT face serves the monitor's key `root`: install --nt registered volaxnt.dll as its
// "Driver", and the system is of the NT family. Its ports are then added and deleted through the
// system's spooler, which keeps a list of them.
bool NtFaceServes(const std::string& root);
