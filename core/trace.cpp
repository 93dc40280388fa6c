/*
 * Formats each trace line in a stack buffer and sends it to the debugger, then restores the
 * thread's last error, which the registry and debug calls may change.
 */
#include "core/trace.h"

#include "core/monitor_key.h"
#include "core/registry_layout.h"

BOOL traceOn;

void ReadTraceSwitch() {
    DWORD error = GetLastError();
    DWORD value = 0;
    traceOn = ReadMonitorDword(MONITOR_VALUE_TRACE, &value) && value != 0;
    SetLastError(error);
}

// wsprintfA writes at most 1024 characters and its NUL; names are cut well below that.
static void Emit(LPCSTR format, LPCSTR entry, LPCSTR text, DWORD number) {
    DWORD error = GetLastError();
    char line[1025];
    if (text) wsprintfA(line, format, entry, text);
    else wsprintfA(line, format, entry, number);
    OutputDebugStringA(line);
    SetLastError(error);
}

void WriteTraceText(LPCSTR entry, LPCSTR text) {
    // Emit takes a null text to mean that the number is wanted, so null becomes a string here to
    // match the %s.
    Emit(MONITOR_NAME ": %.64s %.300s\n", entry, text ? text : "(null)", 0);
}

void WriteTraceNumber(LPCSTR entry, DWORD number) {
    Emit(MONITOR_NAME ": %.64s %lu\n", entry, NULL, number);
}

void WriteTraceFailure(LPCSTR entry, DWORD error) {
    Emit(MONITOR_NAME ": %.64s failed: error %lu\n", entry, NULL, error);
}
