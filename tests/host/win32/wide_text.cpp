// UTF-16 strings and the ANSI code page of the host layer (ISO 8859-1).
#include "tests/host/win32/host_internal.h"

// Measures and compares 16-bit strings, taking null as empty, and converts between bytes and units
// one for one. Both conversions count their input with Units, so the size needed equals that
// count. The code page and flags are ignored.
int WINAPI lstrlenW(LPCWSTR s) {
    int n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
    static const WCHAR empty[1] = {0};
    if (!a) a = empty;
    if (!b) b = empty;
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

// The units of `text` that a conversion takes: up to and with the NUL for -1.
template <typename T>
static int Units(const T* text, int length) {
    // An explicit length is taken as it is, so no NUL is added; with -1, "ab" counts as 3.
    if (length >= 0) return length;
    int n = 0;
    while (text[n]) ++n;
    return n + 1;
}

int WINAPI MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, LPWSTR out, int size) {
    if (!text || size < 0 || (size > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int units = Units(text, length);
    if (size == 0) return units;
    if (units > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Without the unsigned step, byte 0xE9 could be sign-extended to 0xFFE9 instead of 0x00E9.
    for (int i = 0; i < units; ++i) out[i] = (WCHAR)(unsigned char)text[i];
    return units;
}

int WINAPI WideCharToMultiByte(UINT, DWORD, LPCWSTR text, int length, LPSTR out, int size, LPCSTR defaultChar,
                               LPBOOL usedDefault) {
    if (!text || size < 0 || (size > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int units = Units(text, length);
    BOOL defaulted = FALSE;
    // Scanned before the size is looked at, so a measuring call reports *usedDefault too.
    for (int i = 0; i < units; ++i)
        if (text[i] > 0xFF) defaulted = TRUE;
    if (size > 0) {
        if (units > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (int i = 0; i < units; ++i)
            out[i] = text[i] > 0xFF ? (defaultChar ? *defaultChar : '?') : (char)(unsigned char)text[i];
    }
    if (usedDefault) *usedDefault = defaulted;
    return units;
}
