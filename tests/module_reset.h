// Returns every piece of the monitor's module-wide state to what a fresh load gives: all zero,
// with the lock ready, as the entry routine leaves it (a program that has the monitor's code
// compiled in never runs the DLL's entry routine).
#pragma once

#include "monitor/monitor_table.h"
#include "resources/res_str.h"
#include "core/face_rules.h"
#include "core/open_handles.h"
#include "core/trace.h"
#include "transport/job_route.h"

#include <string.h>

inline void ResetModuleState() {
    memset(&moduleState, 0, sizeof moduleState);
    memset(&resourceState, 0, sizeof resourceState);
    memset(&transportState, 0, sizeof transportState);
    memset(&enumPortsState, 0, sizeof enumPortsState);
    memset(&faceRules, 0, sizeof faceRules);
    memset(&openHandlesState, 0, sizeof openHandlesState);
    jobRoute = nullptr;
    traceOn = FALSE;
    InitializeCriticalSection(&moduleState.lock);
}
