// The state of each destination of the pool, as runhaven.exe keeps it in its spool folder
// ("destinations.txt", replaced whole on every change) for volaxctl and runhaven's own window
// to show: idle, printing a job since a time, or down since a time with the last error;
// paused or not; the jobs and bytes it delivered, and the rate it printed them at (so that a
// restart knows which printer is fast). Plain text: one block of "key=value" lines
// per destination, blocks separated by an empty line, texts escaped as in the job records.
#pragma once

#include "jobmanager/core/failure_reasons.h"

#include <string>
#include <vector>

namespace jobmanager {

struct JobRecord;

// The file's name in the spool folder.
const char kPoolStateFile[] = "destinations.txt";

enum class MemberState { kIdle, kPrinting, kDown };
// "idle", "printing", "down".
const char* MemberStateText(MemberState state);

struct MemberSTATUS {
    std::string name;
    MemberState state = MemberState::kIdle;
    bool paused = false;           // taken out of the pool by the administrator
    std::string job;               // printing: the job's data file
    unsigned long long since = 0;  // when the state began, seconds since 1970 (UTC)
    std::string error;             // the last failure ("" when none)
    FailureCHAIN reason;           // the same as codes with details (failure_reasons.h); may be empty
    unsigned long long jobs = 0;   // jobs delivered
    unsigned long long bytes = 0;  // bytes of the jobs delivered
    unsigned long long rate = 0;   // bytes per second of its recent deliveries; 0: not measured
};

// A record that says delivered while its member still has it: runhaven ended after the bytes
// went out and before the printer's close was seen, so the delivery was never counted to the
// member. Counts it to `members` (adding the member when it is missing) and clears the
// record's member, which is then to be saved; false, with nothing changed, for any other record.
bool CountUnfinishedDelivery(JobRecord* record, std::vector<MemberSTATUS>* members);

std::string FormatPoolState(const std::vector<MemberSTATUS>& members);
// Reads what FormatPoolState wrote; unknown keys are ignored, a block without a name is
// skipped, an unknown state reads as idle.
std::vector<MemberSTATUS> ParsePoolState(const std::string& text);

}  // namespace jobmanager
