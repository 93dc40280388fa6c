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
};

// The longest the monitor waits for the job manager's window after starting it.
#define MANAGER_START_TIMEOUT 300000UL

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

// Sends one port command to the record's job manager window and returns its answer; 0 when no
// window is held.
DWORD SendPortCommand(PortJobDATA* job, WORD command, DWORD parameter);
// Dispatches every message waiting in the calling thread's queue.
void PumpMessages();
// Finds the job manager's window, starting the job manager when it is missing, and opens the
// job's channel. FALSE (after a message box) when it cannot be reached.
BOOL ConnectManager(PortJobDATA* job);
// Sends one packet; TRUE when the job manager acknowledged it, with `*written` set to `count`.
// Otherwise the job is failed and aborted.
BOOL SendPacket(PortJobDATA* job, BYTE kind, DWORD count, LPVOID bytes, LPDWORD written);
