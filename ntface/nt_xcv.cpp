// The NT face's Xcv entries: the channel through which the UI module (running in the program
// that asked to add, configure or delete a port) has the monitor change its ports, and through
// which the spooler learns the UI module's name.
#include "ntface/nt_monitor.h"

#include "admin/destination_store.h"
#include "admin/port_dialog_run.h"
#include "admin/port_admin.h"
#include "monitor/enum_ports.h"
#include "transport/port_entries.h"
#include "core/xcv_request.h"

#define XCV_MARK 0x5643584CUL

// One open Xcv handle: the rights the spooler granted its opener.
struct XcvDATA {
    DWORD mark;  // XCV_MARK while the handle is open
    ACCESS_MASK granted;
};

static XcvDATA* XcvRecord(HANDLE handle) {
    XcvDATA* xcv = (XcvDATA*)handle;
    return xcv && xcv->mark == XCV_MARK ? xcv : NULL;
}

BOOL WINAPI NtXcvOpenPort(HANDLE, LPCWSTR, ACCESS_MASK GrantedAccess, PHANDLE phXcv) {
    if (!phXcv) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phXcv = NULL;
    XcvDATA* xcv = (XcvDATA*)HeapAlloc(GetProcessHeap(), 0, sizeof(XcvDATA));
    if (!xcv) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    xcv->mark = XCV_MARK;
    xcv->granted = GrantedAccess;
    *phXcv = (HANDLE)xcv;
    return TRUE;
}

BOOL WINAPI NtXcvClosePort(HANDLE hXcv) {
    XcvDATA* xcv = XcvRecord(hXcv);
    if (!xcv) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    xcv->mark = 0;
    HeapFree(GetProcessHeap(), 0, xcv);
    return TRUE;
}

static BOOL SameName(LPCWSTR a, LPCWSTR b) {
    return lstrcmpW(a, b) == 0;
}

static DWORD AnswerMonitorUI(PBYTE out, DWORD size, PDWORD needed) {
    DWORD bytes = (DWORD)(lstrlenW(MONITOR_UI_MODULE) + 1) * sizeof(WCHAR);
    *needed = bytes;
    if (!out || size < bytes) return ERROR_INSUFFICIENT_BUFFER;
    CopyMemory(out, MONITOR_UI_MODULE, bytes);
    return ERROR_SUCCESS;
}

static BOOL PortKeyExists(LPCSTR portName) {
    char path[PORT_KEY_PATH_SIZE];
    HKEY key;
    if (!BuildPortKeyPath(path, portName) || RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// The code the core left for a failed store, or a general one when it left none.
static DWORD StoreFailure() {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE;
}

// "AddPort" and "ConfigurePort": the port name and its destination list, stored as the
// Windows 9x face's dialog stores them. A port that exists already is not added again, so
// that a second program adding the same name cannot replace the first one's list.
static DWORD StorePort(const BYTE* data, DWORD size, BOOL add) {
    char portName[PORT_NAME_SIZE];
    LPBYTE list = NULL;
    int length = 0;
    DWORD error = ParsePortRequest(data, size, TRUE, portName, &list, &length);
    if (error != ERROR_SUCCESS) return error;
    if (add) {
        if (PortKeyExists(portName)) {
            ReleaseDestinationList(list);
            return ERROR_ALREADY_EXISTS;
        }
        SetLastError(ERROR_SUCCESS);
        BOOL stored = CreatePortKey(portName, list, length);
        ReleaseDestinationList(list);
        return stored ? ERROR_SUCCESS : StoreFailure();
    }
    SetLastError(ERROR_SUCCESS);
    return WriteDestinationList(portName, list, length) ? ERROR_SUCCESS : StoreFailure();  // takes the list
}

static DWORD DeletePort(const BYTE* data, DWORD size) {
    char portName[PORT_NAME_SIZE];
    DWORD error = ParsePortRequest(data, size, FALSE, portName, NULL, NULL);
    if (error != ERROR_SUCCESS) return error;
    SetLastError(ERROR_SUCCESS);
    return MonitorDeletePort(NULL, NULL, portName) ? ERROR_SUCCESS : StoreFailure();
}

DWORD WINAPI NtXcvDataPort(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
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
