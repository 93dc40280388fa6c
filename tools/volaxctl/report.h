// How volaxctl reports failures: what failed, the Win32 error code and its text.
#pragma once

#include <windows.h>

#include <string>

// The system's text for a Win32 error code (or HRESULT), without the trailing line end; a
// text of our own for codes the system cannot describe.
std::string ErrorText(DWORD code);

// The code as people look it up: decimal for Win32 codes, hexadecimal for HRESULTs.
std::string ErrorCode(DWORD code);

// The monitor's key (below HKEY_LOCAL_MACHINE) that the reports look at, once it is loaded.
void SetReportedMonitor(const std::string& root);

// "volaxctl: ENTRY failed: error CODE: TEXT" on stderr, for a monitor entry that returned
// FALSE with `code` as the thread's last error. A code of 0 is reported as no code. When the
// monitor's key has no ExePath and that explains the failure (AddPort or ConfigurePort found no
// dialog template, whose language module lies beside the job manager; WritePort failed without
// a code, after the monitor's box about the job manager), the report says so instead.
void ReportEntryFailure(const char* entry, DWORD code);

// A failed AddPort or ConfigurePort (`entry`) of `port` (empty for AddPort), in words for what a
// user did or can mend: a cancel, a name that is taken; any other code as ReportEntryFailure.
void ReportPortDialogFailure(const char* entry, const std::string& port, DWORD code);

// "volaxctl: WHAT: error CODE: TEXT" on stderr, for a failed system call.
void ReportSystemFailure(const std::string& what, DWORD code);

// Says that `command` sent nothing because the file at `path` is empty: the monitor starts a job
// at the job manager with its first write, so an empty document would leave no job, no record
// and nothing printed, while seeming printed.
void ReportEmptyFile(const std::string& command, const std::string& path);

// "volaxctl: TEXT" on stderr.
void ReportError(const std::string& text);
