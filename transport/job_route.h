// Another way to the job manager than its window, which a face may set: on the NT family the
// NT face sends its jobs over the job manager's named pipe. The port entries keep their
// contract (a failed write fails the job, a job the user withdrew is dropped, EndDocPort fails
// when the end did not go through); the route carries the job.
#pragma once

#include "transport/port_job.h"

struct JobRouteOPS {
    // The job's first write: reach the job manager and hand it the job's header (the record's).
    // ERROR_SUCCESS when the job was taken; otherwise why not (already reported).
    DWORD (*start)(PortJobDATA* job);
    // The spooler's bytes, gathered into large messages; all or nothing.
    DWORD (*write)(PortJobDATA* job, const BYTE* data, DWORD size);
    // The job's end: ERROR_SUCCESS only when the job manager holds the job whole.
    DWORD (*end)(PortJobDATA* job);
    // Lets the job's connection go; a job not ended is dropped at the job manager.
    void (*release)(PortJobDATA* job);
};

// Null (the window channel) unless a face set it.
extern const JobRouteOPS* jobRoute;
