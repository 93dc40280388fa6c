// Test controls of the host layer: what a unit test sets up, scripts and inspects around the
// Win32 calls of the monitor. Only tests and test peers include this header.
#pragma once

#include "tests/host/win32/windows_host.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Returns the whole layer to its state at process start: empty registry, no windows, classes,
// queued messages, programs, modules or faults; clock at 0; language ENU; version of Windows 95.
void Reset();

// ---- Virtual clock ----
// GetTickCount reads the clock; Sleep advances it and fires every event that falls due.
void SetTickCount(DWORD now);
// Runs `action` once the clock has advanced by `delay` milliseconds from now.
void At(DWORD delay, std::function<void()> action);
// Total milliseconds passed to Sleep since the last Reset, and the number of Sleep calls.
unsigned long long SleptMilliseconds();
unsigned SleepCalls();

// ---- Programs started by WinExec and CreateProcessA ----
struct Launch {
    std::string commandLine;
    UINT show;                  // WinExec's flag; CreateProcessA's wShowWindow, or SW_SHOWNORMAL
    bool createProcess = false; // started by CreateProcessA
    bool inheritHandles = false;
    DWORD creationFlags = 0;
    // CreateProcessA's standard handles: given (STARTF_USESTDHANDLES), and which ones
    bool stdHandlesGiven = false;
    HANDLE stdInput = NULL, stdOutput = NULL, stdError = NULL;
};
// Registers a stand-in for the program at `path` (compared without case). WinExec or
// CreateProcessA of a command line that starts with the path, followed by a space or by
// nothing, starts a process and runs the stand-in in it with the rest of the line (after the
// space); WinExec returns 33. Any other command line starts nothing: WinExec returns
// ERROR_FILE_NOT_FOUND (2), CreateProcessA FALSE with that code. A path in double quotes is read
// without them, as Windows reads it. The process runs until EndProcess.
void RegisterProgram(const std::string& path, std::function<void(const std::string& arguments)> run);
const std::vector<Launch>& Launches();
// The id of the process that the last launch started (during its stand-in, its own); 0 when none.
DWORD LastProcessId();
// Ends a process: WaitForSingleObject on its handles then returns WAIT_OBJECT_0, and
// GetExitCodeProcess gives `exitCode`.
void EndProcess(DWORD processId, DWORD exitCode);
bool ProcessRunning(DWORD processId);
// Process and thread handles that CreateProcessA gave and CloseHandle has not closed.
size_t OpenProcessHandles();

// ---- Modules for LoadLibraryA ----
// Raw resources of a module, keyed by (type id, name id), in their Win32 binary formats:
// RT_STRING blocks (block id = string id / 16 + 1) and RT_DIALOG templates.
typedef std::map<std::pair<int, int>, std::vector<unsigned char>> Resources;
// Adds a string to the RT_STRING blocks of `resources`.
void AddString(Resources& resources, UINT id, const std::string& text);
// Installs a module at a Windows path (compared without case). LoadLibraryA of that path then
// succeeds; every other path fails with ERROR_MOD_NOT_FOUND.
void InstallModule(const std::string& path, const Resources& resources);
void UninstallModule(const std::string& path);
// A module handle that holds no resources, for a module's own instance (DllEntryPoint).
HINSTANCE OwnModuleHandle();
// Every LoadLibraryA call with its path and whether it succeeded, and every FreeLibrary.
struct ModuleCall {
    std::string path;  // for FreeLibrary the path of the freed module, or empty
    bool load;         // true: LoadLibraryA; false: FreeLibrary
    bool succeeded;
};
const std::vector<ModuleCall>& ModuleCalls();
int LoadedModuleCount();  // modules loaded and not yet freed, counting references

// ---- Locale and version ----
void SetSystemLanguage(const std::string& abbreviation);  // "" makes GetLocaleInfoA fail
void SetVersion(DWORD version);

// ---- Message boxes ----
struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};
const std::vector<MessageBoxCall>& MessageBoxes();
// Answers the next message boxes through `answer`; without one, every box returns IDOK.
void AnswerMessageBoxes(std::function<int(const MessageBoxCall&)> answer);

// ---- Faults ----
// The n-th allocation from now (1 = the next one) fails: GlobalAlloc, HeapAlloc and HeapReAlloc
// count. 0 disarms.
void FailAllocation(unsigned n);
// Allocations made since the last Reset or CountAllocationsFrom().
unsigned AllocationCount();
void CountAllocationsFrom();
// The n-th call (1 = the next one) of the named registry function fails with `error`. An empty
// name counts every registry function. 0 disarms.
void FailRegistryCall(const std::string& function, unsigned n, LONG error = ERROR_ACCESS_DENIED);
unsigned RegistryCallCount();
// As for a user without administrator rights (false: the default, every right): opening a key
// for more than reading (KEY_READ), creating a key, setting a value and deleting a key fail
// with ERROR_ACCESS_DENIED. Test helpers below still write.
void DenyRegistryWrites(bool deny);

// ---- Debug output ----
// Every OutputDebugStringA text since the last Reset, in order.
const std::vector<std::string>& DebugLines();

// ---- Files and the event log ----
// Makes a folder (a Windows path, compared without case) in which CreateFileA may open files.
void CreateFolder(const std::string& path);
// The contents of a file; false when there is none.
bool FileText(const std::string& path, std::string* text);
size_t OpenFileHandles();
struct EventLogEntry {
    std::string source;
    WORD type;
    WORD category;
    DWORD eventId;
    std::vector<std::string> strings;
};
// Every event reported since the last Reset.
const std::vector<EventLogEntry>& EventLog();

// ---- Leak accounting ----
size_t LiveHeapBlocks();
size_t LiveGlobalBlocks();
size_t OpenRegistryKeys();

// ---- Registry helpers for test set-up and inspection (paths below HKEY_LOCAL_MACHINE) ----
void RegistryCreateKey(const std::string& path);
void RegistrySetValue(const std::string& path, const std::string& name, DWORD type,
                      const std::vector<unsigned char>& data);
void RegistrySetString(const std::string& path, const std::string& name, const std::string& text);
bool RegistryKeyExists(const std::string& path);
// Returns false when the key or the value is missing.
bool RegistryGetValue(const std::string& path, const std::string& name, DWORD* type,
                      std::vector<unsigned char>* data);
// Subkey names in enumeration order.
std::vector<std::string> RegistrySubkeys(const std::string& path);

// ---- Windows ----
size_t WindowCount();
// The window's thread is busy for the next `milliseconds` of the clock (0 ends it). A
// SendMessageTimeoutA to it waits on the clock until the stall ends and is answered then; when
// the stall outlasts its time-out, it returns 0 with ERROR_TIMEOUT once the time-out has passed
// and the message is cancelled: the window never gets it. Called while the window procedure
// handles a SendMessageTimeoutA, the stall is that handling taking so long: the message was
// handled, and past the time-out its answer is lost.
void StallWindow(HWND window, DWORD milliseconds);
// Queued messages not yet removed, for the calling thread.
size_t QueuedMessageCount();

}  // namespace host
