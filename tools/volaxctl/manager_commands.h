// What volaxctl asks of the running job manager, and what it reads of the state the job
// manager keeps: destination pause|resume, jobs retry|cancel, manager start|stop|status, and
// the pool's state beside destination list.
#pragma once

#include "command_line.h"

#include <string>

// The spool folder runhaven.exe uses: its "SpoolFolder" setting, else "spool" beside the
// program that the monitor's "ExePath" (below `root`) names.
bool SpoolFolder(const std::string& root, std::string* folder, std::string* why);
// Ends the running job manager and waits for it; false (reported) when it would not end.
bool EndJobManager();

// "destination pause NAME", "destination resume NAME".
int DestinationSteerCommand(const CommandARGS& args);
// "jobs retry N", "jobs cancel N" (N as listed, "job-00012.prn", or 12).
int JobsSteerCommand(const CommandARGS& args);
// "manager start", "manager stop", "manager status".
int ManagerStartCommand(const CommandARGS& args);
int ManagerStopCommand(const CommandARGS& args);
int ManagerStatusCommand(const CommandARGS& args);
// The pool's state of each destination, from the spool folder; says so when there is none.
void PrintPoolState(const std::string& root);
