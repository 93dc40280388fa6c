// Lists that grow as a registry enumeration goes: one process-heap block, doubled when full.
#pragma once

#include "winapi.h"

// Makes room for `needed` more bytes after the `used` ones of a process-heap block of `*size`
// bytes (`*block` null while there is none): the first block is `firstSize` bytes, and a full
// one doubles. FALSE, the block as it was, when no memory can be had.
BOOL GrowHeapBlock(LPVOID* block, DWORD* size, DWORD used, DWORD needed, DWORD firstSize);
