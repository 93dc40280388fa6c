// The commands of volaxctl. Each returns the program's exit code: 0 done, 1 failed.
#pragma once

#include "loader.h"
#include "options.h"

const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

// On a loaded monitor.
int EnumCommand(MonitorHOST& monitor, const OptionsDATA& options);
int AddCommand(MonitorHOST& monitor, const OptionsDATA& options);
int ConfigureCommand(MonitorHOST& monitor, const OptionsDATA& options);
int DeleteCommand(MonitorHOST& monitor, const OptionsDATA& options);
int PrintCommand(MonitorHOST& monitor, const OptionsDATA& options);

// Refuses a port that the monitor does not have (no key below the ports key, any letter case)
// with a message that says so: TRUE when it did. A name that is no single key name is left to
// the monitor, which refuses it with its own code.
bool RefuseMissingPort(const MonitorHOST& monitor, const std::string& port);

// On the registry (and on Windows the spooler), without loading the monitor.
int InstallCommand(const OptionsDATA& options);
int UninstallCommand(const OptionsDATA& options);
// The job manager's destinations (add, list, delete) and its queue, from the registry and its
// spool folder.
int DestinationCommand(const OptionsDATA& options);
int JobsCommand(const OptionsDATA& options);

// Through the system's spooler, as any program goes: add, configure and delete with --nt
// (nt_port_commands.cpp), and printer add, delete and print (printer_commands.cpp).
int NtPortCommand(const OptionsDATA& options);
int PrinterCommand(const OptionsDATA& options);
