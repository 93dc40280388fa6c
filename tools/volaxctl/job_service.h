// The job manager's service on the NT family (VelmoraRunhaven), through the service control
// manager: made by install --nt, removed by uninstall --nt, and started, stopped and asked
// after by manager start|stop|status.
#pragma once

#include <string>

// Creates (or, when it exists, reconfigures) the service that runs `jobManager` with
// "--service": its own process, started with the system, as LocalSystem, restarted when it
// fails. false (said on stderr) when the service control manager refuses.
bool InstallJobService(const std::string& jobManager);
// Stops the service (waiting up to 30 s) and deletes it; true when it is gone or never was.
bool RemoveJobService();
// Whether the service is installed on this system.
bool JobServiceInstalled();
// Starts, stops it; says so. false when it did not get there within 30 s.
bool StartJobService();
bool StopJobService();
// "running", "stopped", ... or "" when the service is not installed; "ended" when the service
// control manager counts it as running or starting but its process has ended (it was killed or
// crashed, and the service control manager has not noticed: Wine's does not).
std::string JobServiceState();

// A state JobServiceState() gave, in the language volaxctl speaks.
std::string JobServiceStateWord(const std::string& state);
// Sends one control command (core/manager_control.h) over the service's pipe. true with the
// answer's code in *answer (CONTROL_ANSWER(...)) and its reason in *reason; false (with
// *reason saying why) when the pipe cannot be reached or gave no answer within 10 s.
bool SendPipeControl(const std::string& command, unsigned long* answer, std::string* reason);
