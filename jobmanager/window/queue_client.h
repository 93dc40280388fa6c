// runhaven.exe in a user's session while the job manager runs as the service of the NT family:
// the same window and notification icon, fed over the service's pipe (pipe_feed.h). It is no
// job manager: it makes no window of the job manager's class, so neither the monitor nor
// volaxctl nor another runhaven takes it for one, and it holds no job manager's mutex. One
// such window a session: a second start opens the first one's window.
#pragma once

#include <windows.h>

namespace runhaven {

// Runs the window until it is closed (or its icon's Exit); the exit code.
int RunQueueClient(HINSTANCE instance, const char* commandLine, bool hidden, int show);

}  // namespace runhaven
