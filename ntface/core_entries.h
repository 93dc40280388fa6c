// The core's entries that the NT face calls, declared apart from the Windows 9x table (whose
// MONITOR would clash with the NT one of <winsplp.h>).
#pragma once

#include "winapi.h"

BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle);
BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI MonitorWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI MonitorReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI MonitorEndDocPort(HANDLE hPort);
BOOL WINAPI MonitorClosePort(HANDLE hPort);
BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND hWnd, LPSTR pPortName);
BOOL WINAPI MonitorSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
