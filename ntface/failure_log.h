// Where the NT face writes why a job failed: nobody sees a window of the spooler service, so
// the reason goes to the Application event log and to a log in the job manager's folder.
#pragma once

#include "winapi.h"

// One line for the administrator: an error event of the monitor's event source, and a dated
// line "text (error N)" appended to MONITOR_LOG_FILE in the job manager's folder when that
// folder is known and exists. Either may be missing; neither blocks.
void ReportToAdministrator(DWORD code, LPCSTR text);
