// Whether a program is a job manager, and why the monitor's job manager cannot start.
#pragma once

#include <string>

// "" when `exe` is a job manager: started with MANAGER_VERSION_SWITCH alone it ends at once
// with MANAGER_VERSION_EXIT_CODE. Otherwise why not, in words: it does not exist, cannot be
// started, does not end, or ends with another code.
std::string JobManagerProblem(const std::string& exe);

// Why the job manager of the monitor at `root` cannot be started, as far as volaxctl can tell:
// no "ExePath", a program that is missing or is no job manager, or the last line of the log
// the job manager writes beside it when it ends ("" when none of these shows).
std::string JobManagerStartProblem(const std::string& root);
