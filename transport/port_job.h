// The record behind one port handle, the job header it carries, and the channel to the job
// manager that the port entries drive.
#pragma once

#include "winapi.h"

#include <stddef.h>

// The job header: sent, exactly as it lies in the record, as the first packet of every job.
// Little-endian; the layout is fixed to the byte.
#define JOB_HEADER_MAGIC 0xA3BF3E3CUL

struct JobHeaderDATA {
    DWORD magic;            // JOB_HEADER_MAGIC
    DWORD reserved[3];      // 0
    BYTE zero[112];         // 0
    char documentName[512];
    char printerName[512];
    char portName[128];
};

static_assert(sizeof(JobHeaderDATA) == 1280, "the job header is 1280 bytes on the wire");
static_assert(offsetof(JobHeaderDATA, magic) == 0, "header layout");
static_assert(offsetof(JobHeaderDATA, reserved) == 4, "header layout");
static_assert(offsetof(JobHeaderDATA, zero) == 16, "header layout");
static_assert(offsetof(JobHeaderDATA, documentName) == 128, "header layout");
static_assert(offsetof(JobHeaderDATA, printerName) == 640, "header layout");
static_assert(offsetof(JobHeaderDATA, portName) == 1152, "header layout");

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

// The job manager's window class and its port command message.
#define MANAGER_WINDOW_CLASS "Velmora Runhaven"
#define WM_PORTCOMMAND (WM_USER + 10)

// Port command codes (low word of wParam; the channel sits in bits 16 to 23).
#define CMD_BEGIN_JOB 1
#define CMD_QUERY_RECEIVED 3
#define CMD_ABORT_JOB 4
#define CMD_END_JOB 5
#define CMD_QUERY_WAIT 6
#define CMD_OPEN_CHANNEL 7
#define CMD_CLOSE_CHANNEL 8

// Packet kinds (low byte of the dwData word).
#define PACKET_HEADER 0
#define PACKET_DATA 1

#define MAX_WAIT_QUERIES 10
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
