// The port administration entries that the Windows 9x face hands to its spooler.
#pragma once

#include "winapi.h"

BOOL WINAPI MonitorAddPort(LPSTR pName, HWND hWnd, LPSTR pMonitorName);
BOOL WINAPI MonitorConfigurePort(LPSTR pName, HWND hWnd, LPSTR pPortName);
BOOL WINAPI MonitorDeletePort(LPSTR pName, HWND hWnd, LPSTR pPortName);
