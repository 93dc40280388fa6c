// volaxui.dll, the NT face's UI module: the port dialog in the program that asked to add,
// configure or delete a port. The dialog, its catalogue and the free-name search are the
// core's, run here; what the user chose goes to the monitor in the spooler through XcvData, so
// that only the monitor writes its ports.
#include "admin/port_dialog_run.h"
#include "admin/port_names.h"
#include "core/monitor_key.h"
#include "core/trace.h"
#include "core/wide_text.h"
#include "core/xcv_request.h"
#include "ntui/xcv_client.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include "winspool_nt.h"

// Only the local machine is served: the dialog offers this machine's ports as destinations.
static BOOL LocalServer(PCWSTR server) {
    if (server && server[0]) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return TRUE;
}

// Runs the dialog for `portName` and sends what the user chose as `request`.
// Tells the user, in a box owned by `parent`, why the monitor's ports cannot be administered
// from here, before any dialog is filled in for nothing.
static void SayRefused(HWND parent, DWORD error) {
    ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
    if (error == ERROR_ACCESS_DENIED) {
        ResSTR text(IDS_NEEDS_ADMINISTRATOR, RES_LONG_TEXT);
        MessageBoxA(parent, text.text, caption.text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ResSTR format(IDS_MONITOR_UNREACHABLE, RES_LONG_TEXT);
    char formatted[1024];  // as large as anything wsprintfA writes
    wsprintfA(formatted, format.text, error);
    formatted[RES_LONG_TEXT - 1] = 0;
    MessageBoxA(parent, formatted, caption.text, MB_OK | MB_ICONEXCLAMATION);
}

// Opens the monitor for administration, runs the dialog for `portName` and sends what the user
// chose as `request`. A user the spooler refuses sees why and no dialog.
static BOOL ChooseAndSend(HWND parent, UINT titleId, LPCSTR portName, int create, LPCSTR request) {
    BOOL held = LoadResourceModule();
    HANDLE xcv = OpenMonitorXcv();
    if (!xcv) {
        DWORD error = TraceFailure("OpenPrinter(XcvMonitor)", GetLastError());
        SayRefused(parent, error);
        if (held) FreeResourceModule();
        SetLastError(error);
        return FALSE;
    }
    PortChoiceDATA choice;
    SetLastError(ERROR_SUCCESS);
    BOOL chosen = ChoosePortDestinations(parent, ResourceModule(), titleId, portName, MONITOR_NAME, create, &choice);
    if (held) FreeResourceModule();
    BOOL sent = FALSE;
    if (!chosen) {
        if (choice.cancelled) SetLastError(ERROR_CANCELLED);
        else if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CAN_NOT_COMPLETE);
    } else if (!choice.portName[0]) {
        ReleasePortChoice(&choice);
        SetLastError(ERROR_INVALID_NAME);  // an emptied name field names no port
    } else {
        DWORD size = 0;
        LPBYTE data = BuildPortRequest(choice.portName, choice.list, choice.length, &size);
        ReleasePortChoice(&choice);
        if (data) {
            sent = SendMonitorRequest(xcv, request, data, size);
            ReleasePortRequest(data);
        }
    }
    CloseMonitorXcv(xcv);
    return sent;
}

// A dialog needs the window it belongs to; without one none is shown.
static BOOL HasParent(HWND hWnd) {
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

static BOOL WINAPI UiAddPort(PCWSTR pszServer, HWND hWnd, PCWSTR, PWSTR* ppszPortNameOut) {
    TraceText("AddPortUI", "");
    if (ppszPortNameOut) *ppszPortNameOut = NULL;  // the new port's name is not handed back
    if (!LocalServer(pszServer) || !HasParent(hWnd)) return FALSE;
    char name[PORT_NAME_SIZE];
    if (!ProposePortName(name)) return FALSE;  // its code says why
    return ChooseAndSend(hWnd, IDS_ADD_TITLE, name, 1, XCV_ADD_PORT);
}

static BOOL WINAPI UiConfigurePort(PCWSTR pName, HWND hWnd, PCWSTR pPortName) {
    TraceText("ConfigurePortUI", "");
    if (!LocalServer(pName) || !HasParent(hWnd)) return FALSE;
    char name[PORT_NAME_SIZE];
    if (!WideToAnsiExact(pPortName, name, sizeof name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    return ChooseAndSend(hWnd, IDS_CONFIGURE_TITLE, name, 0, XCV_CONFIGURE_PORT);
}

static BOOL WINAPI UiDeletePort(PCWSTR pszServer, HWND, PCWSTR pszPortName) {
    TraceText("DeletePortUI", "");
    if (!LocalServer(pszServer)) return FALSE;
    char name[PORT_NAME_SIZE];
    if (!WideToAnsiExact(pszPortName, name, sizeof name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    DWORD size = 0;
    LPBYTE data = BuildPortRequest(name, NULL, 0, &size);
    if (!data) return FALSE;
    HANDLE xcv = OpenMonitorXcv();
    BOOL sent = xcv && SendMonitorRequest(xcv, XCV_DELETE_PORT, data, size);
    CloseMonitorXcv(xcv);
    ReleasePortRequest(data);
    return sent;
}

static MONITORUI uiTable;

extern "C" PMONITORUI WINAPI InitializePrintMonitorUI() {
    // The NT spooler keeps the monitor's key by its name; the language module and the stored
    // lists are found through it.
    SetMonitorRoot(MONITOR_KEY);
    ReadTraceSwitch();
    TraceText("InitializePrintMonitorUI", MONITOR_KEY);
    uiTable.dwMonitorUISize = sizeof uiTable;
    uiTable.pfnAddPortUI = UiAddPort;
    uiTable.pfnConfigurePortUI = UiConfigurePort;
    uiTable.pfnDeletePortUI = UiDeletePort;
    return &uiTable;
}
