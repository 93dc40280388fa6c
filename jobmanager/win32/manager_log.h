// runhaven.log, beside runhaven.exe: why runhaven ended (or could not start), the settings it
// could not use, and, with the "Trace" setting on, every job, delivery and control command.
// Each line starts with the UTC time. The log is where an administrator looks when the port
// monitor says the job manager cannot be reached.
#pragma once

#include <string>

namespace runhaven {

// Appends one line (a line end is added).
void ManagerLog(const std::string& line);
// Whether trace lines are written; set from the settings.
void SetTrace(bool on);
// Appends the line when tracing is on; costs a flag test when off.
void Trace(const std::string& line);

}  // namespace runhaven
