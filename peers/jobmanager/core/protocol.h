// The job manager's side of the channel with the port monitor: its window class, the port
// command message and codes, the packets and their acknowledgement.
#pragma once

#include "winapi.h"

namespace jobmanager {

const char kWindowClass[] = "Velmora Runhaven";
const UINT kPortCommand = WM_USER + 10;  // 1034

enum Command : WORD {
    kBeginJob = 1,
    kQueryReceived = 3,
    kAbortJob = 4,
    kEndJob = 5,
    kQueryWait = 6,
    kOpenChannel = 7,
    kCloseChannel = 8,
};

enum PacketKind : BYTE {
    kHeaderPacket = 0,
    kDataPacket = 1,
};

// The job header that opens every job.
const DWORD kHeaderSize = 1280;
const DWORD kHeaderMagic = 0xA3BF3E3C;
const DWORD kDocumentOffset = 128, kDocumentSize = 512;
const DWORD kPrinterOffset = 640, kPrinterSize = 512;
const DWORD kPortOffset = 1152, kPortSize = 128;

// An acknowledgement carries the channel in each of its four bytes.
inline DWORD Acknowledgement(BYTE channel) {
    return (DWORD)channel * 0x01010101UL;
}
// The answer to a packet that is refused: its bytes differ, so it acknowledges no channel.
const DWORD kRefused = 0xFFFFFF00UL;

// The check word of a packet: channel in the high byte and kind in the low byte of the low
// word, the low word's one's complement in the high word.
inline ULONG_PTR PacketCheckWord(BYTE channel, BYTE kind) {
    DWORD word = ((DWORD)channel << 8) | kind;
    return word | ((word ^ 0xFFFF) << 16);
}
inline bool CheckWordValid(ULONG_PTR dwData) {
    return (((DWORD)dwData >> 16) ^ ((DWORD)dwData & 0xFFFF)) == 0xFFFF;
}

}  // namespace jobmanager
