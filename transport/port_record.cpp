// Port records behind port handles.
//
// A record lives in a moveable global block, and the block's handle is the port handle. For a
// fixed block the handle is the block's address, so GlobalLock hands back any stale or invented
// value unchecked; a moveable handle that was freed or never given out does not lock. Every
// record also carries a mark, checked after locking, so that a handle leading to some other
// block (a reused handle, a foreign block) is refused as well.
#include "transport/job_route.h"
#include "transport/port_job.h"

HGLOBAL AllocPortJob() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PortJobDATA));
    if (!block) return NULL;
    PortJobDATA* job = (PortJobDATA*)GlobalLock(block);
    if (!job) {
        GlobalFree(block);
        return NULL;
    }
    job->recordMark = PORT_JOB_MARK;
    UnlockPortJob(block);
    return block;
}

PortJobDATA* LockPortJob(HANDLE handle) {
    if (!handle) return NULL;
    PortJobDATA* job = (PortJobDATA*)GlobalLock(handle);
    if (!job) return NULL;
    if (GlobalSize(handle) < sizeof(PortJobDATA) || job->recordMark != PORT_JOB_MARK) {
        UnlockPortJob(handle);
        return NULL;
    }
    return job;
}

void UnlockPortJob(HANDLE handle) {
    DWORD error = GetLastError();
    GlobalUnlock(handle);
    SetLastError(error);
}

void FreePortJob(HANDLE handle) {
    PortJobDATA* job = LockPortJob(handle);
    if (!job) return;  // not ours: leave it alone
    if (jobRoute) jobRoute->release(job);  // a job the spooler never ended
    ReleaseSpoolerJob(job);
    ReleaseGatheredData(job);
    job->recordMark = 0;
    UnlockPortJob(handle);
    GlobalFree(handle);
}
