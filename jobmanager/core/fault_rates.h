// The fault values of runhaven's settings, as plain numbers. Only the fault build of runhaven
// obeys them (see tests/manager_double/faults.h); the shipped program reads none.
#pragma once

#include "winapi.h"

namespace jobmanager {

// Rates in jobs per thousand, tried in this order, adding up to at most 1000.
struct FaultRates {
    DWORD seed = 0;
    unsigned refuseJob = 0;
    unsigned wrongAck = 0;
    unsigned wrongCount = 0;
    unsigned restart = 0;
    bool Any() const { return refuseJob || wrongAck || wrongCount || restart; }
};

}  // namespace jobmanager
