// The spool folder's janitor: what finished jobs leave is removed in the background, so that
// the folder holds what the administrator asked to keep.
#pragma once

#include <windows.h>

#include <string>

namespace runhaven {

// Removes the records (and kept data files) of finished jobs beyond the newest `keepRecords`
// or older than `keepDays` days; queued and failed jobs, and records that are no job's, are
// never touched. Stops early once `*stop` is set. Returns how many.
unsigned RemoveOldRecords(const std::string& folder, unsigned keepRecords, unsigned keepDays, volatile LONG* stop);

}  // namespace runhaven
