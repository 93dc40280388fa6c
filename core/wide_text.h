// Unicode text of the NT spooler and the ANSI text of the monitor's core, converted in the
// system's ANSI code page, always into bounded buffers.
#pragma once

#include "winapi.h"

// Converts `text` into `out` (`size` bytes, NUL included). FALSE, and an empty `out`, for a null
// text, one that does not fit, or one with a character the ANSI code page lacks: a name so
// changed would name another port or destination.
BOOL WideToAnsiExact(LPCWSTR text, LPSTR out, int size);
// The same for texts that are only shown (a document name): a character the code page lacks
// becomes its default character, and a text that does not fit is cut. A null text is empty.
void WideToAnsiLossy(LPCWSTR text, LPSTR out, int size);
// The characters (NUL included) that `text` takes in UTF-16; 0 when it cannot be converted.
int AnsiToWideLength(LPCSTR text);
// Converts `text` into `out` (`size` characters, NUL included). FALSE (and an empty `out`
// when there is room for it) when it does not fit.
BOOL AnsiToWide(LPCSTR text, LPWSTR out, int size);
