// What volaxctl asks of the running job manager, and what it reads of the state the job
// manager keeps: destination pause|resume, jobs retry|cancel, manager start|stop|status, and
// the pool's state beside destination list.
#pragma once

#include "options.h"

#include <string>

// The spool folder runhaven.exe uses: its "SpoolFolder" setting, else "spool" beside the
// program that the monitor's "ExePath" (below `root`) names.
bool SpoolFolder(const std::string& root, std::string* folder, std::string* why);
// Ends the running job manager and waits for it; false (reported) when it would not end.
bool EndJobManager();

// "destination pause NAME", "destination resume NAME".
int DestinationSteerCommand(const OptionsDATA& options);
// "jobs retry N", "jobs cancel N" (N as listed, "job-00012.prn", or 12).
int JobsSteerCommand(const OptionsDATA& options);
// "manager start|stop|status".
int ManagerCommand(const OptionsDATA& options);
// The pool's state of each destination, from the spool folder; says so when there is none.
void PrintPoolState(const std::string& root);
