// Faults the tests' job manager (and runhaven's fault build) can inject into the jobs it receives, to prove that the port monitor
// loses no job: a refused BeginJob, a packet acknowledged wrongly, a wrong QueryReceived count,
// and a restart (the window goes away, so the process ends). At most one fault per job, drawn
// when its channel opens, from a seeded generator: the same seed and the same jobs give the
// same faults.
#pragma once

#include "jobmanager/core/fault_rates.h"
#include "winapi.h"

#include <deque>

namespace jobmanager {

enum class Fault {
    kNone,
    kRefuseJob,   // BeginJob answered -1
    kWrongAck,    // one packet (the header or a data packet) answered with a wrong acknowledgement
    kWrongCount,  // one QueryReceived answered with a count that is not the one received
    kRestart,     // the window is destroyed while one of the job's messages is handled
};
const char* FaultName(Fault fault);  // "none", "refuse-job", "wrong-ack", "wrong-count", "restart"

// What happens to one job.
struct FaultPlan {
    Fault fault = Fault::kNone;
    // Which occasion of the job brings the fault, counted from 1: for kWrongAck its packets
    // (1 is the header), for kWrongCount its QueryReceived commands, for kRestart all its
    // messages (1 is OpenChannel). A restart whose message never comes falls on the job's
    // CloseChannel, between this job and the next; the other faults then do not happen.
    unsigned at = 1;
    bool abrupt = false;  // kRestart: the process ends without cleaning up, as in a crash
};

class FaultInjector {
public:
    explicit FaultInjector(const FaultRates& rates);

    // The plan of the next job. Plans queued in `scripted` come first (for tests).
    FaultPlan PlanJob();
    std::deque<FaultPlan> scripted;

    // An answer to a packet of `channel` that is not its acknowledgement: one byte off, zero,
    // the refusal, or another channel's acknowledgement.
    DWORD WrongAck(BYTE channel);
    // A QueryReceived answer other than `received`.
    DWORD WrongCount(DWORD received);

    DWORD Next();  // the generator's next 32-bit number
    // The seed for the next start of the job manager, so that a restart does not replay the
    // same faults.
    static DWORD NextSeed(DWORD seed);

private:
    FaultRates rates_;
    DWORD state_;
};

}  // namespace jobmanager
