/*
 * Hands the names of a stored list to a callback in place, copying nothing.
 */
#include "admin/stored_list.h"

BOOL SplitStoredList(LPCSTR data, DWORD size, StoredNameFN onName, void* context) {
    DWORD position = 0;
    for (int names = 0; names < DESTINATION_READ_LIMIT; ++names) {
        LPCSTR name = data + position;
        if (!onName(name, context)) return FALSE;
        DWORD end = position + (DWORD)lstrlenA(name);
        // With A, NUL, B, NUL, NUL (size 5), B starts at 2 and the NUL at 4 ends the list.
        if (end + 1 >= size || data[end + 1] == 0) break;
        position = end + 1;
    }
    return TRUE;
}
