// Files, local time and the event log of the host layer: what a module needs to append a line
// to a log file and report an event.
#pragma once

#include "tests/host/win32/win_types.h"

// Declares the Win32 calls and constants for files, local time and event logging. To append,
// CreateFileA opens the file, SetFilePointer with FILE_END moves to its end and WriteFile adds the
// data. To report, the handle from RegisterEventSourceA goes to ReportEventA and finally to
// DeregisterEventSource.
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_BEGIN 0
#define FILE_END 2
// All bits set, not null: a failed CreateFileA must be tested against this value.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define ERROR_PATH_NOT_FOUND 3L

HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPVOID overlapped);

// As in Win32, months count from 1 and wDayOfWeek from 0 for Sunday.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;
void WINAPI GetLocalTime(LPSYSTEMTIME time);

typedef void* PSID;
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
HANDLE WINAPI RegisterEventSourceA(LPCSTR server, LPCSTR source);
// `stringCount` counts the pointers in `strings`, while `dataSize` is the length of `data` in
// bytes.
BOOL WINAPI ReportEventA(HANDLE log, WORD type, WORD category, DWORD eventId, PSID user, WORD stringCount,
                         DWORD dataSize, LPCSTR* strings, LPVOID data);
BOOL WINAPI DeregisterEventSource(HANDLE log);
