// runhaven.exe as the service of the NT family ("VelmoraRunhaven", started by the service
// control manager with JOB_SERVICE_SWITCH): the same settings, spool folder and delivery as
// the job manager of the window, its jobs coming over the named pipe instead. It owns the
// one-instance mutex in the Global namespace, so that no job manager of a user's session works
// the same spool folder beside it.
#pragma once

#include <windows.h>

namespace runhaven {

// Hands the process to the service control manager and returns when the service has stopped:
// 0, or 1 (logged) when the process was not started as a service or the system lacks services.
int RunJobService();

// Whether the service runs (or is starting) on this system; false on the Windows 9x
// family and where it is not installed.
bool JobServiceRunning();
// Whether the service is installed on this system, running or not.
bool JobServiceInstalled();

// The one-instance mutex's name on this system: in the Global namespace on the NT family,
// where a name without it is local to the session.
const char* ManagerMutexName();

}  // namespace runhaven
