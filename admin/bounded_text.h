// Building texts (registry paths) in fixed buffers without ever passing their end.
#pragma once

#include "winapi.h"

// Appends `text` to the string in `buffer` (of `size` bytes) when the whole result with its NUL
// fits; otherwise leaves the buffer as it was and returns FALSE.
BOOL AppendBounded(LPSTR buffer, int size, LPCSTR text);
