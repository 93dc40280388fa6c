// The NT face of the monitor: the MONITOR2 entries that InitializePrintMonitor2 hands the
// spooler. Each converts the spooler's Unicode to the core's ANSI and calls the core.
#pragma once

#include "winapi.h"

#include "winspool_nt.h"

BOOL WINAPI NtEnumPorts(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                        LPDWORD pcReturned);
BOOL WINAPI NtOpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
BOOL WINAPI NtStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI NtWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI NtReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI NtEndDocPort(HANDLE hPort);
BOOL WINAPI NtClosePort(HANDLE hPort);
BOOL WINAPI NtSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);

BOOL WINAPI NtXcvOpenPort(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv);
DWORD WINAPI NtXcvDataPort(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded);
BOOL WINAPI NtXcvClosePort(HANDLE hXcv);
