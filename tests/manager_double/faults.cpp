/*
 * Decides which fault, if any, hits a job and makes up the wrong answers, all from one seeded
 * number sequence. PlanJob draws the plan when a job starts, and WrongAck or WrongCount draws
 * again when the fault falls due. Because they share the state, the order of calls matters: one
 * extra draw shifts every later plan.
 */
#include "tests/manager_double/faults.h"

#include "core/job_protocol.h"

namespace jobmanager {

namespace {

// Each step can be undone in 32 bits, so different inputs give different results. Where unsigned
// long has 64 bits, the assignment to z cuts the product back to 32.
DWORD Mix(DWORD z) {
    z = (z ^ (z >> 16)) * 0x85EBCA6BUL;
    z = (z ^ (z >> 13)) * 0xC2B2AE35UL;
    return z ^ (z >> 16);
}

}  // namespace

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::kRefuseJob: return "refuse-job";
    case Fault::kWrongAck: return "wrong-ack";
    case Fault::kWrongCount: return "wrong-count";
    case Fault::kRestart: return "restart";
    default: return "none";
    }
}

FaultInjector::FaultInjector(const FaultRates& rates) : rates_(rates), state_(rates.seed) {}

DWORD FaultInjector::Next() {
    state_ += 0x9E3779B9UL;
    return Mix(state_);
}

DWORD FaultInjector::NextSeed(DWORD seed) {
    return Mix(seed ^ 0x6A09E667UL) + 1;
}

FaultPlan FaultInjector::PlanJob() {
    if (!scripted.empty()) {
        FaultPlan plan = scripted.front();
        scripted.pop_front();
        return plan;
    }
    FaultPlan plan;
    // The rates are parts per thousand, laid end to end. With rates 10, 20, 0 and 5, rolls 0 to 9
    // refuse the job, 10 to 29 spoil an acknowledgement, 30 to 34 restart, and the rest give no
    // fault.
    unsigned roll = Next() % 1000;
    const struct {
        unsigned rate;
        Fault fault;
    } kinds[] = {{rates_.refuseJob, Fault::kRefuseJob},
                 {rates_.wrongAck, Fault::kWrongAck},
                 {rates_.wrongCount, Fault::kWrongCount},
                 {rates_.restart, Fault::kRestart}};
    unsigned below = 0;
    for (const auto& kind : kinds) {
        below += kind.rate;
        if (roll < below) {
            plan.fault = kind.fault;
            break;
        }
    }
    // Early occasions are as likely as late ones on a logarithmic scale: 1 to 1024.
    unsigned span = 1u << (Next() % 11);
    plan.at = 1 + Next() % span;
    plan.abrupt = (Next() & 1) != 0;
    return plan;
}

DWORD FaultInjector::WrongAck(BYTE channel) {
    DWORD ack = PacketAcknowledgement(channel);
    DWORD answer;
    switch (Next() % 4) {
    case 0: answer = ack ^ (1UL << (8 * (Next() % 4))); break;  // three of the four bytes right
    case 1: answer = 0; break;
    case 2: answer = PACKET_REFUSED; break;
    default: answer = PacketAcknowledgement((BYTE)(channel + 1)); break;
    }
    // Zero, the refusal or the neighbour's value could equal the right acknowledgement; flipping
    // one bit keeps the answer wrong.
    return answer == ack ? ack ^ 1 : answer;
}

DWORD FaultInjector::WrongCount(DWORD received) {
    switch (Next() % 4) {
    case 0: return received + 1;
    case 1: return received ? received - 1 : 1;
    case 2: return received + sizeof(JobHeaderDATA);  // as if the header counted
    default: return received ? 0 : 0xFFFFFFFFUL;
    }
}

}  // namespace jobmanager
