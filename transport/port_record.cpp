// Port records behind port handles.
//
// A record is a block of the process heap; its handle is a number from the list of open handles, not its
// address, so that a handle closed twice, or one kept after its block went to another port,
// leads to no record instead of to freed or foreign memory.
#include "transport/job_route.h"
#include "transport/port_job.h"

PortJobDATA* AllocPortJob(PHANDLE handle) {
    PortJobDATA* job = (PortJobDATA*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PortJobDATA));
    if (!job) return NULL;
    *handle = AddOpenHandle(&job->open, OPEN_HANDLE_PORT);
    return job;
}

PortJobDATA* FindPortJob(HANDLE handle) {
    return (PortJobDATA*)FindOpenHandle(handle, OPEN_HANDLE_PORT);
}

BOOL FreePortJob(HANDLE handle) {
    PortJobDATA* job = (PortJobDATA*)RemoveOpenHandle(handle, OPEN_HANDLE_PORT);
    if (!job) return FALSE;  // not ours, or closed already: leave it alone
    if (jobRoute) jobRoute->release(job);  // a job the spooler never ended
    ReleaseSpoolerJob(job);
    ReleaseGatheredData(job);
    HeapFree(GetProcessHeap(), 0, job);
    return TRUE;
}
