#include "transport/spooler_entries.h"

#include "core/call_result.h"
#include "core/trace.h"
#include "transport/port_entries.h"

BOOL WINAPI SharedWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    TraceNumber("WritePort bytes", cbBuf);
    return ReportResult(TraceFailure("WritePort", WritePortJob(hPort, pBuffer, cbBuf, pcbWritten)));
}

// Buffer and size go unused; only the count pointer is passed on.
BOOL WINAPI SharedReadPort(HANDLE hPort, LPBYTE, DWORD, LPDWORD pcbRead) {
    TraceText("ReadPort", "");
    return ReportResult(TraceFailure("ReadPort", ReadPortJob(hPort, pcbRead)));
}

BOOL WINAPI SharedEndDocPort(HANDLE hPort) {
    TraceText("EndDocPort", "");
    return ReportResult(TraceFailure("EndDocPort", EndPortJob(hPort)));
}

BOOL WINAPI SharedClosePort(HANDLE hPort) {
    TraceText("ClosePort", "");
    return ReportResult(TraceFailure("ClosePort", ClosePortJob(hPort)));
}

// Timeouts are accepted but ignored.
BOOL WINAPI SharedSetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) {
    TraceText("SetPortTimeOuts", "");
    return TRUE;
}
