// The monitor's trace, for diagnosing a failure in the field: one OutputDebugStringA line per
// entry the spooler calls and per failure with its code, while the REG_DWORD MONITOR_VALUE_TRACE
// of the monitor's key is not 0. The switch is read when a face initialises; off, a trace costs
// the test of one flag.
#pragma once

#include "winapi.h"

extern BOOL traceOn;

// Reads the switch from the monitor's key (missing, of another type or 0: off).
void ReadTraceSwitch();

// "<monitor>: <entry> <text>" and "<monitor>: <entry> <number>"; the thread's last error is kept.
void WriteTraceText(LPCSTR entry, LPCSTR text);
void WriteTraceNumber(LPCSTR entry, DWORD number);
void WriteTraceFailure(LPCSTR entry, DWORD error);

inline void TraceText(LPCSTR entry, LPCSTR text) {
    if (traceOn) WriteTraceText(entry, text);
}
inline void TraceNumber(LPCSTR entry, DWORD number) {
    if (traceOn) WriteTraceNumber(entry, number);
}
// A core function's code as an entry's result (as ReportResult), with a trace line when it is
// a failure: "<monitor>: <entry> failed: error <code>".
inline DWORD TraceFailure(LPCSTR entry, DWORD error) {
    if (traceOn && error != ERROR_SUCCESS) WriteTraceFailure(entry, error);
    return error;
}
