// The sizes of the records whose layout someone else relies on: the spooler's structures that
// the monitor fills, the tables it hands the spooler, and the dialog's records that live beside
// its window. They follow the width of a pointer, so each width has its block here, and every
// record's declaration checks its size against it.
#pragma once

#include <stdint.h>

#if UINTPTR_MAX > 0xFFFFFFFFu
// 64-bit Windows: 8-byte pointers, each aligned to 8, so a 32-bit field before a pointer and
// at the end of a record is padded to 8.
#define SIZE_PORT_INFO_1 8          // one pointer
#define SIZE_PORT_INFO_2 32         // three pointers and two 32-bit words
#define SIZE_MONITOR_9X (13 * 8)    // the Windows 9x MONITOR table: thirteen pointers
#define SIZE_MONITOR2_WIN2K (8 + 18 * 8)  // a size word (padded to 8) and eighteen entries
#define SIZE_CHECK_LIST_ITEM 24     // a pointer and three 32-bit integers, padded to 8
#define SIZE_PORT_DIALOG_CONFIG 80  // six pointers and four 32-bit integers, each padded to 8
#else
// 32-bit Windows (and the host build): 4-byte pointers, nothing padded.
#define SIZE_PORT_INFO_1 4
#define SIZE_PORT_INFO_2 20
#define SIZE_MONITOR_9X (13 * 4)
#define SIZE_MONITOR2_WIN2K (4 + 18 * 4)
#define SIZE_CHECK_LIST_ITEM 16
#define SIZE_PORT_DIALOG_CONFIG 40
#endif
