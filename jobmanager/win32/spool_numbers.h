// The number the next job takes, kept in the spool folder's "next-job.txt" so that numbers only
// grow, even when the records of the newest jobs were removed.
#pragma once

#include <string>

namespace runhaven {

// The stored number; without "next-job.txt" (a folder of an older runhaven), one more than the
// highest number in the folder.
unsigned LoadNextJobNumber(const std::string& folder);
bool StoreNextJobNumber(const std::string& folder, unsigned next);

}  // namespace runhaven
