// Shared plumbing between the files of the host layer. Not for tests.
#pragma once

#include "platform/host_control.h"

#include <functional>
#include <string>
#include <vector>

namespace host {
namespace internal {

// Each part of the layer returns to its state at process start.
void ResetKernel();
void ResetRegistry();
void ResetUser();
// Further parts (dialogs, graphics, spooler, ...) register their reset with a static ResetHook;
// host::Reset() runs every registered one after the parts above.
struct ResetHook {
    explicit ResetHook(void (*reset)());
};

// Called by every allocating function: false when a fault is due for this allocation.
bool AllocationAllowed();
// Called by every registry function: true when a fault is due; `error` receives its code.
bool RegistryFaultDue(const char* function, LONG* error);
// Called by RegistryFaultDue before anything else, with the function's name (one observer).
void SetRegistryCallObserver(void (*observer)(const char* function));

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

// The live windows whose parent (or owner) is `parent`, in creation order (for GetDlgItem and
// the dialog manager's tab order).
std::vector<HWND> ChildWindows(HWND parent);

}  // namespace internal
}  // namespace host
