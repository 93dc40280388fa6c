// The job as the spooler sees it: its status at the end of the job, and the word that it went
// whole to the job manager.
#include "transport/port_job.h"

#include "core/face_rules.h"

// A job the user withdrew: being deleted, deleted, or to be printed again from the start.
static const DWORD kWithdrawn = JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_RESTART;
// JOB_CONTROL_SENT_TO_PRINTER, which the headers of the Windows 9x face's target lack.
static const DWORD kSentToPrinter = 6;

void HoldSpoolerJob(PortJobDATA* job, HANDLE printer, DWORD jobId) {
    ReleaseSpoolerJob(job);
    job->spoolerPrinter = printer;
    job->spoolerJobId = jobId;
}

void ReleaseSpoolerJob(PortJobDATA* job) {
    if (job->spoolerPrinter) ClosePrinter(job->spoolerPrinter);
    job->spoolerPrinter = NULL;
    job->spoolerJobId = 0;
}

BOOL SpoolerJobWithdrawn(PortJobDATA* job) {
    if (!job->spoolerPrinter || !job->spoolerJobId) return FALSE;
    DWORD needed = 0;
    GetJobA(job->spoolerPrinter, job->spoolerJobId, 1, NULL, 0, &needed);
    if (needed < sizeof(JOB_INFO_1A)) return FALSE;  // the spooler does not know the job: as live
    LPBYTE info = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, needed);
    if (!info) return FALSE;
    BOOL withdrawn = GetJobA(job->spoolerPrinter, job->spoolerJobId, 1, info, needed, &needed) &&
                     (((JOB_INFO_1A*)info)->Status & kWithdrawn) != 0;
    HeapFree(GetProcessHeap(), 0, info);
    return withdrawn;
}

void MarkSpoolerJobSent(PortJobDATA* job) {
    if (!faceRules.serviceSpooler || !job->spoolerPrinter || !job->spoolerJobId) return;
    SetJobA(job->spoolerPrinter, job->spoolerJobId, 0, NULL, kSentToPrinter);
}
