// add --nt, configure --nt and delete --nt: the NT face's ports through the system's spooler, as
// the printer properties change them. The spooler hands each request to the monitor's UI
// module (volaxui.dll), which shows the port dialog in this program and passes the result on to
// the monitor; the monitor's own key is never written here.
#include "commands.h"
#include "text_ids.h"
#include "texts.h"
#include "nt_spooler.h"
#include "report.h"
#include "spooler_calls.h"

#include "core/registry_layout.h"
#include "core/xcv_request.h"

#include <stdio.h>

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], n);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), &narrow[0], n, NULL, NULL);
    return narrow;
}

bool SpoolerPortNames(std::vector<std::wstring>* names) {
    names->clear();
    DWORD needed = 0, returned = 0;
    SetLastError(0);
    if (!NtSpooler()->EnumPortsW(NULL, 1, NULL, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ReportSystemFailure(Say(IDS_CTL_ENUM_PORTS_FAILED), GetLastError());
        return false;
    }
    std::vector<BYTE> buffer(needed + sizeof(PORT_INFO_1W));
    if (!NtSpooler()->EnumPortsW(NULL, 1, buffer.data(), (DWORD)buffer.size(), &needed, &returned)) {
        ReportSystemFailure(Say(IDS_CTL_ENUM_PORTS_FAILED), GetLastError());
        return false;
    }
    const PORT_INFO_1W* ports = (const PORT_INFO_1W*)buffer.data();
    for (DWORD i = 0; i < returned; ++i)
        if (ports[i].pName) names->push_back(ports[i].pName);
    return true;
}

bool HasName(const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const std::wstring& n : names)
        if (NtSpooler()->lstrcmpiW(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

namespace {

// The UI module shows no dialog without a parent window. The console window serves when
// there is one; otherwise a hidden window of this program stands in for the printer
// properties.
struct OwnerWINDOW {
    HWND window = NULL;
    bool own = false;
    OwnerWINDOW() {
        window = ParentWindow();
        if (window) return;
        window = CreateWindowExA(0, "STATIC", "volaxctl", WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL,
                                 GetModuleHandleA(NULL), NULL);
        own = window != NULL;
    }
    ~OwnerWINDOW() {
        if (own) DestroyWindow(window);
    }
};

// The monitor's name, by which the spooler knows it: the last part of its key.
std::wstring MonitorName() { return Wide(LastPathPart(kDefaultRoot)); }

int AddNt() {
    std::vector<std::wstring> before, after;
    if (!SpoolerPortNames(&before)) return kExitFailed;
    OwnerWINDOW owner;
    std::wstring monitor = MonitorName();
    SetLastError(0);
    if (!NtSpooler()->AddPortW(NULL, owner.window, &monitor[0])) {
        ReportPortDialogFailure("AddPort", "", GetLastError());
        return kExitFailed;
    }
    // AddPort does not say which name the user confirmed; the spooler's new list does.
    std::string added;
    if (SpoolerPortNames(&after))
        for (const std::wstring& port : after)
            if (!HasName(before, port)) added += (added.empty() ? "" : ", ") + Narrow(port);
    if (added.empty()) SayLine(IDS_CTL_PORT_ADDED_UNNAMED);
    else SayLine(IDS_CTL_PORT_ADDED_NAMED, {added});
    return kExitDone;
}

// Refuses a port that the spooler does not list, as the Windows 9x face's commands do: a
// mistyped name is said, not configured or "deleted".
bool RefuseMissingPort(const std::string& port, const std::wstring& name) {
    std::vector<std::wstring> ports;
    if (!SpoolerPortNames(&ports)) return true;
    if (HasName(ports, name)) return false;
    ReportError(Say(IDS_CTL_PORT_NOT_SPOOLED, {port}));
    return true;
}

int ConfigureNt(const std::string& port) {
    std::wstring name = Wide(port);
    if (RefuseMissingPort(port, name)) return kExitFailed;
    OwnerWINDOW owner;
    SetLastError(0);
    if (!NtSpooler()->ConfigurePortW(NULL, owner.window, &name[0])) {
        ReportPortDialogFailure("ConfigurePort", port, GetLastError());
        return kExitFailed;
    }
    SayLine(IDS_CTL_PORT_CONFIGURED, {port});
    return kExitDone;
}

int DeleteNt(const std::string& port) {
    std::wstring name = Wide(port);
    if (RefuseMissingPort(port, name)) return kExitFailed;
    OwnerWINDOW owner;
    SetLastError(0);
    if (!NtSpooler()->DeletePortW(NULL, owner.window, &name[0])) {
        ReportEntryFailure("DeletePort", GetLastError());
        return kExitFailed;
    }
    SayLine(IDS_CTL_PORT_DELETED, {port});
    return kExitDone;
}

}  // namespace

unsigned long AddPortThroughSpooler(const std::string& port, const std::vector<unsigned char>& list) {
    DWORD size = 0;
    LPBYTE request = BuildPortRequest(port.c_str(), list.data(), (int)list.size(), &size);
    if (!request) return ERROR_INVALID_NAME;  // a name the ANSI code page cannot carry over
    std::wstring object = Wide(XCV_MONITOR_NAME);
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = NULL;
    DWORD error = ERROR_SUCCESS;
    SetLastError(0);
    if (!NtSpooler()->OpenPrinterW(&object[0], &xcv, &defaults)) {
        error = GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    } else {
        std::wstring name = Wide(XCV_ADD_PORT);
        DWORD needed = 0, status = ERROR_SUCCESS;
        if (!NtSpooler()->XcvDataW(xcv, name.c_str(), request, size, NULL, 0, &needed, &status)) error = GetLastError();
        else error = status;
        ClosePrinter(xcv);
    }
    ReleasePortRequest(request);
    return error;
}

unsigned long DeletePortThroughSpooler(const std::string& port) {
    std::wstring name = Wide(port);
    OwnerWINDOW owner;
    SetLastError(0);
    if (NtSpooler()->DeletePortW(NULL, owner.window, &name[0])) return ERROR_SUCCESS;
    return GetLastError() ? GetLastError() : ERROR_CAN_NOT_COMPLETE;
}

// The checks of --nt: the spooler loads the monitor it knows, by its own key.
static int CheckNt(const CommandARGS& args) {
    if (!args.dll.empty())
        return UsageError(args.command, Say(IDS_CTL_DLL_WITH_NT, {args.command}));
    if (args.rootGiven && args.root != kDefaultRoot)
        return UsageError(args.command, Say(IDS_CTL_ROOT_WITH_NT, {args.command}));
    if (!NtSpooler()) return kExitFailed;
    SetReportedMonitor(kDefaultRoot);  // a failure for want of "ExePath" is explained as for the 9x face
    return kExitDone;
}

int AddNtCommand(const CommandARGS& args) {
    if (int bad = CheckNt(args)) return bad;
    return AddNt();
}

int ConfigureNtCommand(const CommandARGS& args) {
    if (int bad = CheckNt(args)) return bad;
    return ConfigureNt(args.operands[0]);
}

int DeleteNtCommand(const CommandARGS& args) {
    if (int bad = CheckNt(args)) return bad;
    return DeleteNt(args.operands[0]);
}
