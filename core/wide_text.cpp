// Conversions between the NT spooler's Unicode and the core's ANSI text.
#include "core/wide_text.h"

BOOL WideToAnsiExact(LPCWSTR text, LPSTR out, int size) {
    if (size <= 0) return FALSE;
    out[0] = 0;
    if (!text) return FALSE;
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, NULL, &defaulted);
    if (n <= 0 || defaulted) {
        out[0] = 0;
        return FALSE;
    }
    out[size - 1] = 0;
    return TRUE;
}

void WideToAnsiLossy(LPCWSTR text, LPSTR out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    if (!text) return;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, NULL, NULL);
    if (n <= 0) {
        // Too long for the buffer: the longest start of it that fits. Each character takes at
        // least one byte, so the search starts at size - 1 characters.
        int length = lstrlenW(text);
        if (length > size - 1) length = size - 1;
        n = 0;
        while (length > 0 && (n = WideCharToMultiByte(CP_ACP, 0, text, length, out, size - 1, NULL, NULL)) <= 0)
            --length;
        out[n > 0 ? n : 0] = 0;
    }
    out[size - 1] = 0;
}

int AnsiToWideLength(LPCSTR text) {
    if (!text) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
}

BOOL AnsiToWide(LPCSTR text, LPWSTR out, int size) {
    if (size <= 0) return FALSE;
    out[0] = 0;
    if (!text) return FALSE;
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, size) <= 0) {
        out[0] = 0;
        return FALSE;
    }
    out[size - 1] = 0;
    return TRUE;
}
