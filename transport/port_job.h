// The record behind one port handle, the job header it carries, and the channel to the job
// manager that the port entries drive.
#pragma once

#include "core/job_protocol.h"

// Marks a block as a port record of this monitor, so that a handle leading to anything else is
// refused even where GlobalLock itself cannot tell.
#define PORT_JOB_MARK 0x4A50584CUL

struct PortJobDATA {
    BOOL jobFailed;         // the current job has failed: further writes are refused
    BOOL firstWrite;        // the next write connects and sends the header
    BYTE channel;           // the job manager's channel number for this job
    JobHeaderDATA header;
    HWND managerWindow;     // the job manager's window while a channel is held
    UINT commandMessage;    // WM_PORTCOMMAND once the window has been looked up
    DWORD bytesSent;        // data bytes the job manager has acknowledged (not the header)
    DWORD recordMark;       // PORT_JOB_MARK while the record is live
    DWORD messageTimeout;   // how long each message of the job waits for its answer, in ms
};

// The longest the monitor waits for the job manager's window after starting it.
#define MANAGER_START_TIMEOUT 300000UL
// How long one message to the job manager may wait for its answer, unless the REG_DWORD
// "ManagerTimeout" (milliseconds, not 0) of the monitor's key says otherwise: a job manager
// that stops answering fails the job instead of holding the spooler's thread.
#define MANAGER_MESSAGE_TIMEOUT 60000UL

// Port records. Allocates a zero-filled record in a moveable global block (a moveable handle
// that was freed or invented does not lock) and marks it; null when memory is short.
HGLOBAL AllocPortJob();
// The record behind `handle`, locked; null for a handle that leads to no record of ours.
PortJobDATA* LockPortJob(HANDLE handle);
// Unlocks a record. The thread's last-error code survives (the last unlock of a moveable
// block would reset it).
void UnlockPortJob(HANDLE handle);
// Frees the record behind `handle` when it is one of ours.
void FreePortJob(HANDLE handle);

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

// Reads the message time-out, finds the job manager's window, starting the job manager when it
// is missing, and opens the job's channel. ERROR_SUCCESS with the window held and the channel
// open; otherwise `managerWindow` is null and the code says why: the job manager could not be
// reached (not installed: ERROR_FILE_NOT_FOUND; not startable: the start's code; ended
// without a window: ERROR_PROCESS_ABORTED; no window in time: ERROR_TIMEOUT; a message box
// said so), or it did not answer OpenChannel in time
// (ERROR_PRINT_CANCELLED; no channel is held).
DWORD ConnectManager(PortJobDATA* job);
// Sends one packet; TRUE when the job manager acknowledged it in time, with `*written` set to
// `count`. Otherwise the job is failed and aborted.
BOOL SendPacket(PortJobDATA* job, BYTE kind, DWORD count, LPVOID bytes, LPDWORD written);
