// Milliseconds that do not wrap. GetTickCount wraps every 49.7 days, and Windows 95 has no
// GetTickCount64: a TickClock extends each reading to 64 bits by counting the wraps it saw.
// It must be read at least once every 49 days (the dispatcher reads it every second) and by
// one thread at a time (its owner's lock).
#pragma once

#include "winapi.h"

namespace jobmanager {

typedef unsigned long long Ticks;

class TickClock {
public:
    // `tick` is a GetTickCount reading; the result grows with it across the wrap. The first
    // reading is taken as it is, so a start near 2^32 wraps soon after, as it would.
    Ticks Extend(DWORD tick) {
        if (started_ && tick < last_) high_ += 0x100000000ull;
        started_ = true;
        last_ = tick;
        return high_ + tick;
    }

private:
    bool started_ = false;
    DWORD last_ = 0;
    Ticks high_ = 0;
};

}  // namespace jobmanager
