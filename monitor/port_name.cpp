/*
 * Accepts a name by one scan for backslashes, after refusing null and empty.
 */
#include "monitor/port_name.h"

BOOL IsPortKeyName(LPCSTR name) {
    if (!name || !name[0]) return FALSE;
    for (LPCSTR p = name; *p; ++p)
        if (*p == '\\') return FALSE;
    return TRUE;
}
