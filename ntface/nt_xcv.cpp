// The NT face's Xcv entries: the channel through which the UI module (running in the program
// that asked to add, configure or delete a port) has the monitor change its ports, and through
// which the spooler learns the UI module's name.
#include "ntface/nt_monitor.h"

#include "admin/port_admin.h"
#include "core/monitor_key.h"
#include "core/open_handles.h"
#include "core/trace.h"
#include "core/wide_text.h"
#include "core/xcv_request.h"

// One open Xcv handle: the rights the spooler granted its opener.
struct XcvDATA {
    OpenHANDLE open;  // the handle, in the list of open handles
    ACCESS_MASK granted;
};

static XcvDATA* XcvRecord(HANDLE handle) { return (XcvDATA*)FindOpenHandle(handle, OPEN_HANDLE_XCV); }

BOOL WINAPI NtXcvOpenPort(HANDLE, LPCWSTR, ACCESS_MASK GrantedAccess, PHANDLE phXcv) {
    TraceNumber("XcvOpenPort access", GrantedAccess);
    if (!phXcv) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phXcv = NULL;
    XcvDATA* xcv = (XcvDATA*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(XcvDATA));
    if (!xcv) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    xcv->granted = GrantedAccess;
    *phXcv = AddOpenHandle(&xcv->open, OPEN_HANDLE_XCV);
    return TRUE;
}

// A handle closed already, or one the spooler never had from here, is refused and nothing is
// freed: a second close cannot reach a handle opened since.
BOOL WINAPI NtXcvClosePort(HANDLE hXcv) {
    TraceText("XcvClosePort", "");
    XcvDATA* xcv = (XcvDATA*)RemoveOpenHandle(hXcv, OPEN_HANDLE_XCV);
    if (!xcv) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HeapFree(GetProcessHeap(), 0, xcv);
    return TRUE;
}

// TRUE when the request's name is `ascii` (the request names are ASCII).
static BOOL SameName(LPCWSTR name, LPCSTR ascii) {
    for (;; ++name, ++ascii) {
        if (*name != (WCHAR)(BYTE)*ascii) return FALSE;
        if (!*ascii) return TRUE;
    }
}

// The UI module's file name, in UTF-16 with its NUL.
static DWORD AnswerMonitorUI(PBYTE out, DWORD size, PDWORD needed) {
    DWORD bytes = (DWORD)sizeof MONITOR_UI_MODULE * sizeof(WCHAR);
    *needed = bytes;
    if (!out || size < bytes) return ERROR_INSUFFICIENT_BUFFER;
    for (DWORD i = 0; i < sizeof MONITOR_UI_MODULE; ++i) ((LPWSTR)out)[i] = (WCHAR)(BYTE)MONITOR_UI_MODULE[i];
    return ERROR_SUCCESS;
}

// "AddPort" and "ConfigurePort": the port name and its destination list. A new port may bear
// no name that a port of any monitor of the spooler, or a job manager destination, bears
// already; a configured one must exist.
static DWORD StorePort(const BYTE* data, DWORD size, BOOL add) {
    char portName[PORT_NAME_SIZE];
    LPBYTE list = NULL;
    int length = 0;
    DWORD error = ParsePortRequest(data, size, TRUE, portName, &list, &length);
    if (error != ERROR_SUCCESS) return error;
    error = add ? AddPortEntry(portName, list, length) : ConfigurePortEntry(portName, list, length);
    HeapFree(GetProcessHeap(), 0, list);
    return error;
}

static DWORD DeletePort(const BYTE* data, DWORD size) {
    char portName[PORT_NAME_SIZE];
    DWORD error = ParsePortRequest(data, size, FALSE, portName, NULL, NULL);
    if (error != ERROR_SUCCESS) return error;
    return DeletePortEntry(portName, TRUE);
}

static DWORD XcvRequest(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                        DWORD cbOutputData, PDWORD pcbOutputNeeded) {
    XcvDATA* xcv = XcvRecord(hXcv);
    if (!xcv) return ERROR_INVALID_HANDLE;
    DWORD ignored;
    if (!pcbOutputNeeded) pcbOutputNeeded = &ignored;
    *pcbOutputNeeded = 0;
    if (!pszDataName) return ERROR_INVALID_PARAMETER;

    if (SameName(pszDataName, XCV_MONITOR_UI)) return AnswerMonitorUI(pOutputData, cbOutputData, pcbOutputNeeded);

    BOOL add = SameName(pszDataName, XCV_ADD_PORT);
    BOOL configure = SameName(pszDataName, XCV_CONFIGURE_PORT);
    BOOL remove = SameName(pszDataName, XCV_DELETE_PORT);
    if (!add && !configure && !remove) return ERROR_INVALID_PARAMETER;
    // Changing ports is the administrator's: the spooler grants SERVER_ACCESS_ADMINISTER only to
    // an opener allowed to administer the server.
    if (!(xcv->granted & SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    if (remove) return DeletePort(pInputData, cbInputData);
    return StorePort(pInputData, cbInputData, add);
}

DWORD WINAPI NtXcvDataPort(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded) {
    if (traceOn) {
        char request[64];
        WideToAnsiLossy(pszDataName, request, sizeof request);
        WriteTraceText("XcvDataPort", request);
    }
    return TraceFailure("XcvDataPort", XcvRequest(hXcv, pszDataName, pInputData, cbInputData, pOutputData,
                                                  cbOutputData, pcbOutputNeeded));
}
