// The plain text files of the spool folder: read whole (bounded), written whole or a line
// appended, and the logs that grow a line at a time, rotated at their size.
#pragma once

#include <string>

namespace runhaven {

// Writes `text` to `path`, replacing it or appending to it; with `flush`, on the disk before
// the call returns (what a rename is to put in place of a file must survive a power loss).
// false when not all was written.
bool WriteTextFile(const std::string& path, const std::string& text, bool append, bool flush = false);
// The whole file, when it has less than 1 MiB. Readers on the NT family let runhaven move a new
// file over the one they read.
bool ReadTextFile(const std::string& path, std::string* text);

// The logs of the spool folder (jobs.log, delivery.log) grow to this size at most; then the
// log becomes "<log>.1" (replacing the one before) and a new one starts.
const unsigned long kLogSize = 4ul << 20;
// Appends `line` to the log `path`, first moving a log that would grow past `most` bytes to
// "<path>.1". false when the line was not written.
bool AppendLogLine(const std::string& path, const std::string& line, unsigned long most = kLogSize);

}  // namespace runhaven
