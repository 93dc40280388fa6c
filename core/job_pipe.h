// The job manager's named pipe, as both ends speak it: on the NT family the job manager runs as
// a service, and the NT face (and the tools of the user's session) reach it here instead of
// through its window. The pipe is in message mode; every message starts with a kind word, all
// numbers are little-endian and every layout is fixed to the byte.
//
// A job is one connection:
//   client  PIPE_JOB_BEGIN   the job header (job_protocol.h), as the window channel sends it
//   server  PIPE_ANSWER      code 0: taken; otherwise refused, with the reason
//   client  PIPE_JOB_DATA    the job's bytes, any number of messages, none answered
//   client  PIPE_JOB_END     the count of the bytes and their SHA-256 digest
//   server  PIPE_ANSWER      code 0: the job is in the spool folder, whole; otherwise why not
// A connection that ends before the answer to PIPE_JOB_END leaves no job behind. A data message
// the job manager cannot take is answered at once (code and reason) and the connection ends, so
// that the client's next write fails; the client reads that answer for the reason.
//
// A control command is a connection too: PIPE_CONTROL with one command of manager_control.h,
// answered by PIPE_ANSWER whose code is the command's answer code (CONTROL_DONE, ...).
#pragma once

#include "core/job_protocol.h"

#define JOB_PIPE_NAME "\\\\.\\pipe\\VelmoraRunhaven"
#define JOB_SERVICE_NAME "VelmoraRunhaven"
#define JOB_SERVICE_DISPLAY_NAME "Velmora Runhaven"
// The switch the service control manager starts runhaven with.
#define JOB_SERVICE_SWITCH "--service"

// The kind words ("RHJB", "RHJD", "RHJE", "RHAN", "RHCT" in memory order).
#define PIPE_JOB_BEGIN 0x424A4852UL
#define PIPE_JOB_DATA 0x444A4852UL
#define PIPE_JOB_END 0x454A4852UL
#define PIPE_ANSWER 0x4E414852UL
#define PIPE_CONTROL 0x54434852UL

#define JOB_PIPE_VERSION 1

// The most job bytes one data message carries, and so the largest message there is.
#define PIPE_DATA_MAX 1048576UL
#define PIPE_DATA_PREFIX 4
#define PIPE_MESSAGE_MAX (PIPE_DATA_PREFIX + PIPE_DATA_MAX)

struct PipeJobBEGIN {
    DWORD kind;     // PIPE_JOB_BEGIN
    DWORD version;  // JOB_PIPE_VERSION
    JobHeaderDATA header;
};

struct PipeJobEND {
    DWORD kind;       // PIPE_JOB_END
    DWORD reserved;   // 0
    DWORD sizeLow;    // the job's bytes, all data messages together
    DWORD sizeHigh;
    BYTE sha256[32];  // their digest
};

#define PIPE_REASON_SIZE 248

struct PipeANSWER {
    DWORD kind;  // PIPE_ANSWER
    DWORD code;  // 0, or a system error code (or a control answer code)
    char reason[PIPE_REASON_SIZE];  // NUL-terminated; empty when code is 0
};

static_assert(sizeof(PipeJobBEGIN) == 8 + 1280, "the pipe's job message");
static_assert(sizeof(PipeJobEND) == 48, "the pipe's end message");
static_assert(sizeof(PipeANSWER) == 256, "the pipe's answer");
