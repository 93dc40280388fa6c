// The port entries whose signature is the same in the Windows 9x MONITOR table and the NT
// MONITOR2 table (no text crosses them), so that both faces hand their spooler these very
// functions: WritePort, ReadPort, EndDocPort, ClosePort and SetPortTimeOuts, each a thin entry
// over the face-neutral port functions that sets the last-error code of a failure.
#pragma once

#include "winapi.h"

BOOL WINAPI SharedWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI SharedReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI SharedEndDocPort(HANDLE hPort);
BOOL WINAPI SharedClosePort(HANDLE hPort);
BOOL WINAPI SharedSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
