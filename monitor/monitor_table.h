// The Windows 9x spooler's MONITOR table: thirteen ANSI entry points in a row, no size word.
// (The NT table of the driver kit has another layout and is not used.)
#pragma once

#include "admin/port_admin.h"
#include "core/record_sizes.h"
#include "monitor/enum_ports.h"
#include "transport/port_entries.h"

typedef struct _MONITOR {
    BOOL(WINAPI* pfnEnumPorts)(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                               LPDWORD pcReturned);
    BOOL(WINAPI* pfnOpenPort)(LPSTR pName, PHANDLE pHandle);
    BOOL(WINAPI* pfnOpenPortEx)(LPSTR pPortName, LPSTR pPrinterName, PHANDLE pHandle, struct _MONITOR* pMonitor);
    BOOL(WINAPI* pfnStartDocPort)(HANDLE hPort, LPSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
    BOOL(WINAPI* pfnWritePort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
    BOOL(WINAPI* pfnReadPort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
    BOOL(WINAPI* pfnEndDocPort)(HANDLE hPort);
    BOOL(WINAPI* pfnClosePort)(HANDLE hPort);
    BOOL(WINAPI* pfnAddPort)(LPSTR pName, HWND hWnd, LPSTR pMonitorName);
    BOOL(WINAPI* pfnConfigurePort)(LPSTR pName, HWND hWnd, LPSTR pPortName);
    BOOL(WINAPI* pfnDeletePort)(LPSTR pName, HWND hWnd, LPSTR pPortName);
    BOOL(WINAPI* pfnGetPrinterDataFromPort)(HANDLE hPort, DWORD ControlID, LPSTR pValueName, LPSTR lpInBuffer,
                                            DWORD cbInBuffer, LPSTR lpOutBuffer, DWORD cbOutBuffer,
                                            LPDWORD lpcbReturned);
    BOOL(WINAPI* pfnSetPortTimeOuts)(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
} MONITOR, *LPMONITOR;

static_assert(sizeof(MONITOR) == SIZE_MONITOR_9X, "the Windows 9x MONITOR table is thirteen pointers");

// The entries of the table: each calls the face-neutral function of the same subject and turns
// its code into the spooler's BOOL and last error. Their names carry the prefix "Monitor"
// because the spooler's client header already uses some of the plain names as macros. A
// non-null server name is refused with ERROR_NOT_SUPPORTED: only the local machine is served.
// WritePort, ReadPort, EndDocPort, ClosePort and SetPortTimeOuts are the entries both faces
// share (transport/spooler_entries.h).
BOOL WINAPI MonitorEnumPorts(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
BOOL WINAPI MonitorOpenPort(LPSTR pName, PHANDLE pHandle);
BOOL WINAPI MonitorStartDocPort(HANDLE hPort, LPSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR pMonitorName);
BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName);
BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND hWnd, LPSTR pPortName);

// The module's exports: DllEntryPoint (core/monitor_key.h) and this.
extern "C" BOOL WINAPI InitializeMonitorEx(LPSTR pRegistryRoot, LPMONITOR pMonitor);
