// The channel between a port of this monitor and the job manager, as both sides speak it: the
// port command message and its codes, the packets with their check word and acknowledgement,
// and the job header that opens every job. The window class the job manager is found by is in
// registry_layout.h with the other names both sides share.
#pragma once

#include "winapi.h"
#include "core/registry_layout.h"

#include <stddef.h>

#define WM_PORTCOMMAND (WM_USER + 10)  // 1034

// Port command codes: the low word of wParam; the channel sits in bits 16 to 23.
#define CMD_BEGIN_JOB 1
#define CMD_QUERY_RECEIVED 3
#define CMD_ABORT_JOB 4
#define CMD_END_JOB 5
#define CMD_QUERY_WAIT 6
#define CMD_OPEN_CHANNEL 7
#define CMD_CLOSE_CHANNEL 8

inline WPARAM PortCommandWord(WORD command, BYTE channel) {
    return (WPARAM)command | ((WPARAM)channel << 16);
}

// Packet kinds: the low byte of the low word of dwData.
#define PACKET_HEADER 0
#define PACKET_DATA 1

// The check word of a packet: channel in the high byte and kind in the low byte of the low
// word, the low word's one's complement in the high word.
inline ULONG_PTR PacketCheckWord(BYTE channel, BYTE kind) {
    DWORD word = ((DWORD)channel << 8) | kind;
    return word | ((word ^ 0xFFFF) << 16);
}
inline BOOL CheckWordValid(ULONG_PTR dwData) {
    return (((DWORD)dwData >> 16) ^ ((DWORD)dwData & 0xFFFF)) == 0xFFFF;
}

// An acknowledgement carries the channel in each of its four bytes.
inline DWORD PacketAcknowledgement(BYTE channel) {
    return (DWORD)channel * 0x01010101UL;
}
// What the job manager answers to a packet that it refuses: its bytes differ, so it
// acknowledges no channel.
#define PACKET_REFUSED 0xFFFFFF00UL

// The most pauses that the job manager may ask for (QueryWait) before a job's header.
#define MAX_WAIT_QUERIES 10

// The job header: sent, exactly as it lies in the port record, as the first packet of every
// job. Little-endian; the layout is fixed to the byte.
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

// A program that claims to be the job manager proves it when started with this switch alone:
// it opens no window, touches nothing and ends at once with this exit code ("RH" and the
// version of this protocol). Installers check a program this way before they record it.
#define MANAGER_VERSION_SWITCH "--version"
#define MANAGER_VERSION_EXIT_CODE 0x52480001UL
