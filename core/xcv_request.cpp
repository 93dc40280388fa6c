// The data of the Xcv requests between the UI module and the NT face.
#include "core/xcv_request.h"

#include "core/monitor_key.h"
#include "core/stored_list.h"
#include "core/wide_text.h"

// The UTF-16 characters that the stored list's names take, each with its NUL; -1 when one cannot
// be converted.
static int ListCharacters(const BYTE* list, int length) {
    int total = 0;
    for (int at = 0; at < length && list[at];) {
        LPCSTR name = (LPCSTR)list + at;
        int n = AnsiToWideLength(name);
        if (n <= 0) return -1;
        total += n;
        at += lstrlenA(name) + 1;
    }
    return total;
}

LPBYTE BuildPortRequest(LPCSTR portName, const BYTE* list, int length, DWORD* size) {
    *size = 0;
    int nameCharacters = AnsiToWideLength(portName);
    int listCharacters = list ? ListCharacters(list, length) : 0;
    if (nameCharacters <= 0 || listCharacters < 0) {
        SetLastError(ERROR_INVALID_NAME);
        return NULL;
    }
    int characters = nameCharacters + (list ? listCharacters + 1 : 0);
    LPWSTR request = (LPWSTR)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)characters * sizeof(WCHAR));
    if (!request) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    AnsiToWide(portName, request, nameCharacters);
    int at = nameCharacters;
    if (list) {
        for (int from = 0; from < length && list[from];) {
            LPCSTR name = (LPCSTR)list + from;
            int n = AnsiToWideLength(name);
            AnsiToWide(name, request + at, n);
            at += n;
            from += lstrlenA(name) + 1;
        }
        request[at++] = 0;
    }
    *size = (DWORD)at * sizeof(WCHAR);
    return (LPBYTE)request;
}

void ReleasePortRequest(LPBYTE request) {
    if (request) HeapFree(GetProcessHeap(), 0, request);
}

// The index of the first NUL at or after `from`, or -1 when the data end before one.
static int FindEnd(const WCHAR* text, int from, int count) {
    for (int i = from; i < count; ++i)
        if (text[i] == 0) return i;
    return -1;
}

// Converts text[from, end) with its NUL and appends it at `*at` of the list block, leaving room
// for the list's final NUL. ERROR_SUCCESS, or why not.
static DWORD AppendName(const WCHAR* text, LPBYTE block, int* at) {
    char name[DESTINATION_BLOCK_SIZE];
    if (!WideToAnsiExact(text, name, sizeof name)) return ERROR_INVALID_NAME;
    int bytes = lstrlenA(name) + 1;
    if (*at + bytes + 1 > DESTINATION_BLOCK_SIZE) return ERROR_INSUFFICIENT_BUFFER;
    lstrcpyA((LPSTR)block + *at, name);
    *at += bytes;
    return ERROR_SUCCESS;
}

DWORD ParsePortRequest(const BYTE* data, DWORD size, BOOL withList, LPSTR portName, LPBYTE* list, int* length) {
    portName[0] = 0;
    if (list) *list = NULL;
    if (length) *length = 0;
    if (!data || size < sizeof(WCHAR) || size % sizeof(WCHAR) || (withList && (!list || !length)))
        return ERROR_INVALID_PARAMETER;
    // The spooler hands the caller's bytes on as they are: copy them to be sure of alignment.
    int count = (int)(size / sizeof(WCHAR));
    WCHAR* text = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!text) return ERROR_NOT_ENOUGH_MEMORY;
    CopyMemory(text, data, size);

    DWORD error = ERROR_SUCCESS;
    int nameEnd = FindEnd(text, 0, count);
    if (nameEnd < 0) {
        error = ERROR_INVALID_PARAMETER;
    } else if (!WideToAnsiExact(text, portName, PORT_NAME_SIZE) || !IsPortKeyName(portName)) {
        error = ERROR_INVALID_NAME;
    } else if (!withList) {
        if (nameEnd != count - 1) error = ERROR_INVALID_PARAMETER;
    } else {
        LPBYTE block = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, DESTINATION_BLOCK_SIZE);
        int at = 0;
        int from = nameEnd + 1;
        if (!block) error = ERROR_NOT_ENOUGH_MEMORY;
        while (error == ERROR_SUCCESS) {
            if (from >= count) {
                error = ERROR_INVALID_PARAMETER;  // the list's final NUL is missing
                break;
            }
            if (text[from] == 0) {  // the final NUL: it must be the last character
                if (from != count - 1) error = ERROR_INVALID_PARAMETER;
                break;
            }
            int end = FindEnd(text, from, count);
            if (end < 0) {
                error = ERROR_INVALID_PARAMETER;
                break;
            }
            error = AppendName(text + from, block, &at);
            from = end + 1;
        }
        if (error == ERROR_SUCCESS) {
            block[at++] = 0;
            *list = block;
            *length = at;
        } else if (block) {
            HeapFree(GetProcessHeap(), 0, block);
        }
    }
    if (error != ERROR_SUCCESS) portName[0] = 0;
    HeapFree(GetProcessHeap(), 0, text);
    return error;
}
