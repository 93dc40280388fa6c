// The record behind one port handle, the job header it carries, and the channel to the job
// manager that the port entries drive.
#pragma once

#include "core/job_protocol.h"
#include "core/open_handles.h"

struct PortJobDATA {
    OpenHANDLE open;        // the port handle, in the list of open handles
    BOOL inJob;             // between StartDocPort and EndDocPort: only then may bytes be written
    BOOL jobFailed;         // the current job has failed: further writes are refused
    BOOL firstWrite;        // the next write connects and sends the header
    BYTE channel;           // the job manager's channel number for this job
    JobHeaderDATA header;
    HWND managerWindow;     // the job manager's window while a channel is held
    UINT commandMessage;    // WM_PORTCOMMAND once the window has been looked up
    DWORD bytesSent;        // data bytes the job manager has acknowledged (not the header)
    DWORD messageTimeout;   // how long each message of the job waits for its answer, in ms
    HANDLE spoolerPrinter;  // the printer of the job being printed, when the spooler named it
    DWORD spoolerJobId;     // the spooler's id of that job (0: none given)
    LPBYTE gathered;        // the data packet being gathered, or null
    DWORD gatheredSize;     // the bytes that buffer holds: GATHER_FIRST_SIZE, then the packet's
    DWORD gatheredBytes;    // bytes in it not yet sent
    LPVOID routeJob;        // the job's state on the face's own route (job_route.h), or null
};

// The data packet the NT face gathers the spooler's writes into: 1 MiB, where one WM_COPYDATA
// between two processes costs least per byte (64 MiB through Wine's spooler: 2.0 s in 64 KiB
// packets, 1.1 s in 1 MiB ones).
#define GATHERED_PACKET_SIZE 1048576UL
// The buffer a job first gathers into; it grows to the whole packet only for a job that fills
// it. Most jobs are small, and a packet's worth of memory for each would cost them more than
// their bytes do (each 1 MiB block is fresh pages from the system).
#define GATHER_FIRST_SIZE 65536UL

// The longest the monitor waits for the job manager's window after starting it.
#define MANAGER_START_TIMEOUT 300000UL
// How long one message to the job manager may wait for its answer, unless the REG_DWORD
// "ManagerTimeout" (milliseconds, not 0) of the monitor's key says otherwise: a job manager
// that stops answering fails the job instead of holding the spooler's thread.
#define MANAGER_MESSAGE_TIMEOUT 60000UL

// Port records. Allocates a zero-filled record and gives it a port handle in the list of open
// handles (in *handle); null when memory is short.
PortJobDATA* AllocPortJob(PHANDLE handle);
// The record behind `handle`; null for a handle that is no open port handle (closed, stale,
// invented, an Xcv handle).
PortJobDATA* FindPortJob(HANDLE handle);
// Takes `handle` out of the list and frees its record, with what a job left held. FALSE,
// touching nothing, for a handle that is no open port handle (a second close among them).
BOOL FreePortJob(HANDLE handle);

// The spooler's own view of the job being printed, so that a job the user deleted is never
// delivered. The face opens the printer the spooler named at StartDocPort and hands it over;
// the record closes it when the job ends. Without a printer or a job id (Wine's spooler gives
// neither) the job counts as live.
void HoldSpoolerJob(PortJobDATA* job, HANDLE printer, DWORD jobId);
void ReleaseSpoolerJob(PortJobDATA* job);
// TRUE when the spooler is deleting, has deleted or is restarting the job.
BOOL SpoolerJobWithdrawn(PortJobDATA* job);
// Tells a spooler service that the job went whole to the job manager, as its own port monitors
// do (JOB_CONTROL_SENT_TO_PRINTER); the Windows 9x spooler has no such control.
void MarkSpoolerJobSent(PortJobDATA* job);

// Sends the bytes gathered and not yet sent as one data packet (nothing when there are none),
// with the check of the bytes received first. ERROR_PRINT_CANCELLED (the job aborted) when the
// job manager disagrees or refuses it.
DWORD SendGatheredData(PortJobDATA* job);
// Frees the gathering buffer; bytes in it are dropped.
void ReleaseGatheredData(PortJobDATA* job);

// Returns a record to the idle state between jobs: closes a held channel, empties the printer
// and document names and drops the window.
void ResetPortJob(PortJobDATA* job);

// Sends one port command (lParam 0) to the record's job manager window, waiting at most the
// record's time-out. TRUE with its answer in `*answer` (when not null); FALSE, with 0 there,
// when no window is held or the window did not answer in time (gone, or busy beyond it).
BOOL SendPortCommand(PortJobDATA* job, WORD command, LPDWORD answer);
// Fails the job and tells the job manager so (AbortJob, its answer ignored).
void AbortManagerJob(PortJobDATA* job);
// Dispatches every message waiting in the calling thread's queue.
void PumpMessages();

// The longest line that tells an administrator why a job failed.
#define FAILURE_TEXT_SIZE 768
// Reads the message time-out, finds the job manager's window, starting the job manager when it
// is missing, and opens the job's channel. ERROR_SUCCESS with the window held and the channel
// open; otherwise `managerWindow` is null and the code says why: the job manager could not be
// reached (not installed: ERROR_FILE_NOT_FOUND; not startable: the start's code; ended
// without a window: ERROR_PROCESS_ABORTED; no window in time: ERROR_TIMEOUT; reported by
// a message box or, in a spooler service, to the administrator), or it did not answer OpenChannel in time
// (ERROR_PRINT_CANCELLED; no channel is held).
DWORD ConnectManager(PortJobDATA* job);
// Sends one packet; TRUE when the job manager acknowledged it in time, with `*written` set to
// `count`. Otherwise the job is failed and aborted.
BOOL SendPacket(PortJobDATA* job, BYTE kind, DWORD count, LPVOID bytes, LPDWORD written);
