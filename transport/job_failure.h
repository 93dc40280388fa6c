// The line that tells an administrator why a job failed, as both ways to the job manager (its
// window and its service's pipe) report it where the spooler is a service: the face's
// reportFailure (the event log, monitor.log) gets "job "DOC" on port PORT failed: WHY", cut to
// FAILURE_TEXT_SIZE.
#pragma once

#include "transport/port_job.h"

// Hands the job's failure line to the face's reportFailure, if it has one.
void ReportJobFailure(const PortJobDATA* job, DWORD code, LPCSTR why);
