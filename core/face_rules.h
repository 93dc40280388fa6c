// What differs between the spoolers that load the monitor, set by the face that was loaded:
// whether anybody can see a window, and how the spooler's writes go to the job manager. All
// zero (the Windows 9x face) until a face says otherwise.
#pragma once

#include "winapi.h"

// Writes a failure where an administrator finds it, for a spooler in which no window can be
// seen: `code` is the code the failed call set, `text` says what went wrong.
typedef void (*FailureReportFN)(DWORD code, LPCSTR text);

struct FaceRULES {
    // The spooler runs as a service: no message box (nobody would see it, and it would hold a
    // spooler thread for ever), no wait longer than the message time-out, failures go to
    // `reportFailure`, and the spooler is told when a job went whole to the job manager.
    BOOL serviceSpooler;
    FailureReportFN reportFailure;  // null: nothing is reported beyond the code
    // Bytes of the spooler's writes gathered into one data packet; 0: each write is a packet.
    DWORD packetSize;
};

extern FaceRULES faceRules;
