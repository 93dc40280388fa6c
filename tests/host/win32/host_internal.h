// Shared plumbing between the files of the host layer. Not for tests.
#pragma once

#include "tests/host/win32/host_control.h"

#include <functional>
#include <string>
#include <vector>

namespace host {
namespace internal {

// Each part of the layer returns to its state at process start; host::Reset() calls them all, in
// this order (kernel.cpp).
void ResetKernel();
void ResetRegistry();
void ResetRegistryEvents();
void ResetSpooler();
void ResetXcvSpooler();  // xcv_spooler.cpp: the NT monitor that OpenPrinterW reaches
void ResetUser();  // windows, classes, queue, message boxes
void ResetWindowState();
void ResetPaint();
void ResetGdi();
void ResetDialogs();
void ResetScriptedUser();
void ResetProcesses();  // processes.cpp
void ResetStalls();
void ResetFiles();
void ResetPrintJobs();  // print_jobs.cpp: printers and their jobs
BOOL OpenJobPrinter(const std::string& name, LPHANDLE handle);
bool CloseJobPrinter(HANDLE handle);  // files.cpp: folders, files and the event log
bool CloseFileHandle(HANDLE handle);     // message_timeouts.cpp: windows made busy by StallWindow
void EnsureControlClasses();  // the layer's own window classes, registered again after ResetUser

// Called by every allocating function: false when a fault is due for this allocation.
bool AllocationAllowed();
// Called by every registry function: true when a fault is due; `error` receives its code.
bool RegistryFaultDue(const char* function, LONG* error);
// Called by RegistryFaultDue before anything else, with the function's name (the registry
// events of host_registry_events.h).
void ObserveRegistryCall(const char* function);

// Case-insensitive comparison of ASCII names, as Windows compares key, class and file names.
bool SameName(const std::string& a, const std::string& b);
std::string Lower(const std::string& s);

// GetMessageA calls the handler when the queue holds nothing for it; the handler acts (posts,
// sends, ends a dialog) and returns true, or returns false when it has nothing left to do.
void SetIdleHandler(std::function<bool()> handler);

// The virtual clock's current value, and dispatch of due events (used by Sleep).
void AdvanceClockBy(DWORD milliseconds);

// Starts the program that `launch.commandLine` names: records the launch, and when a stand-in
// matches, starts a process for it (NewProcess) and runs the stand-in. false when none matches.
bool StartProgram(const Launch& launch);
// A new running process of the process table (processes.cpp); its id.
DWORD NewProcess();

// The live windows in creation order: all of them, or those whose parent (or owner) is
// `parent` (for GetDlgItem and the dialog manager's tab order).
std::vector<HWND> AllWindows();
std::vector<HWND> ChildWindows(HWND parent);

// ---- Little-endian bytes, as resources and templates store their numbers ----
// The readers take a pointer the caller has checked to hold 2 or 4 bytes.
inline unsigned ReadWord(const unsigned char* at) {
    return (unsigned)at[0] | ((unsigned)at[1] << 8);
}
inline DWORD ReadDword(const unsigned char* at) {
    return (DWORD)ReadWord(at) | ((DWORD)ReadWord(at + 2) << 16);
}
inline void AppendWord(std::vector<unsigned char>& out, unsigned v) {
    out.push_back((unsigned char)(v & 0xFF));
    out.push_back((unsigned char)((v >> 8) & 0xFF));
}
inline void AppendDword(std::vector<unsigned char>& out, DWORD v) {
    AppendWord(out, v & 0xFFFF);
    AppendWord(out, v >> 16);
}

}  // namespace internal
}  // namespace host
