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
//
// A state query is a connection too, open to every client the pipe admits (control stays with
// the administrators):
//   client  PIPE_STATE_QUERY the instance and sequence number of the last state it took (0, 0:
//                            none)
//   server  PIPE_STATE       one or more, the last without PIPE_STATE_MORE: the members of the
//                            pool, every one, and the job records changed since that sequence
//                            number; or, with PIPE_STATE_WHOLE, every record the spool folder
//                            keeps (the client saw none, another instance of the job manager,
//                            or fell further behind than the job manager's log of changes)
//   or      PIPE_ANSWER      code not 0: the query was malformed, or the state cannot be read
// A PIPE_STATE message is its header and `items` items, each a PipeStateITEM and `size` bytes
// of text: a member as the pool's state file holds one (pool_state.h), a job record as the
// spool folder holds it (job_record.h) without its list of attempts.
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
// "RHSQ", "RHST"
#define PIPE_STATE_QUERY 0x51534852UL
#define PIPE_STATE 0x54534852UL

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

struct PipeStateQUERY {
    DWORD kind;       // PIPE_STATE_QUERY
    DWORD version;    // JOB_PIPE_VERSION
    DWORD instance;   // of the last state taken; 0: none
    DWORD reserved;   // 0
    DWORD sinceLow;   // its sequence number
    DWORD sinceHigh;
};

// The largest PIPE_STATE message, header and items.
#define PIPE_STATE_MAX 65536UL
#define PIPE_STATE_MORE 0x1UL   // another message of the same answer follows
#define PIPE_STATE_WHOLE 0x2UL  // the records are every one there is: the client's list is replaced

struct PipeStateHEADER {
    DWORD kind;          // PIPE_STATE
    DWORD flags;         // PIPE_STATE_MORE, PIPE_STATE_WHOLE
    DWORD instance;      // this run of the job manager (never 0)
    DWORD items;         // the items that follow in this message
    DWORD sequenceLow;   // the sequence number the answer brings the client to
    DWORD sequenceHigh;
};

#define PIPE_ITEM_MEMBER 1UL
#define PIPE_ITEM_RECORD 2UL

struct PipeStateITEM {
    DWORD type;         // PIPE_ITEM_MEMBER or PIPE_ITEM_RECORD
    DWORD size;         // bytes of text that follow
    DWORD changedLow;   // a record: when it last changed, seconds since 1970 (UTC); 0 for a member
    DWORD changedHigh;
};

static_assert(sizeof(PipeStateQUERY) == 24, "the pipe's state query");
static_assert(sizeof(PipeStateHEADER) == 24, "the pipe's state message");
static_assert(sizeof(PipeStateITEM) == 16, "an item of the pipe's state message");
static_assert(sizeof(PipeJobBEGIN) == 8 + 1280, "the pipe's job message");
static_assert(sizeof(PipeJobEND) == 48, "the pipe's end message");
static_assert(sizeof(PipeANSWER) == 256, "the pipe's answer");
