// A client's side of the job manager's pipe (core/job_pipe.h) for what is not a job: the
// pool's state asked for, a control command sent. Each is one connection, every wait in it
// bounded, for runhaven's window in a user's session and for volaxctl. The NT family only (the
// pipe's calls are looked up, as the service's are).
#pragma once

#include "jobmanager/core/pipe_state.h"

#include <windows.h>

#include <string>

namespace runhaven {

// Asks for the state since `instance`/`since` (0, 0: all of it). false, `*reason` saying why,
// when the pipe cannot be reached (no service runs: `*reachable` false), the answer did not
// come whole within `limit` ms, or the job manager refused the query.
bool PipeQueryState(DWORD instance, unsigned long long since, jobmanager::PoolSTATE* state, std::string* reason,
                    bool* reachable = nullptr, DWORD limit = 10000);
// Sends one control command (core/manager_control.h): true with the answer's code (a
// CONTROL_ANSWER) and its reason ("administrators only", ...); false as above.
bool PipeControl(const std::string& command, DWORD* answer, std::string* reason, bool* reachable = nullptr,
                 DWORD limit = 10000);

}  // namespace runhaven
