/*
 * Grows a heap block by doubling, changing the caller's pointer and size only after the allocation
 * has succeeded.
 */
#include "core/heap_block.h"

BOOL GrowHeapBlock(LPVOID* block, DWORD* size, DWORD used, DWORD needed, DWORD firstSize) {
    // `used` must not exceed `*size`, or the unsigned difference wraps.
    if (*size - used >= needed) return TRUE;
    DWORD grownSize = *size ? *size * 2 : firstSize;
    LPVOID grown =
        *block ? HeapReAlloc(GetProcessHeap(), 0, *block, grownSize) : HeapAlloc(GetProcessHeap(), 0, grownSize);
    if (!grown) return FALSE;
    *block = grown;
    *size = grownSize;
    return TRUE;
}
