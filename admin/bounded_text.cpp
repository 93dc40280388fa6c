/*
 * Joins strings in fixed buffers, measuring before it copies.
 */
#include "admin/bounded_text.h"

BOOL AppendBounded(LPSTR buffer, int size, LPCSTR text) {
    int used = lstrlenA(buffer);
    // The 1 is the NUL: 3 + 4 + 1 just fits size 8.
    if (used + lstrlenA(text) + 1 > size) return FALSE;
    lstrcpyA(buffer + used, text);
    return TRUE;
}
