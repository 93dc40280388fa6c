// The handlers of volaxctl's commands (the table in command_table.cpp names them). Each returns
// the program's exit code: kExitDone, kExitFailed or kExitUsage.
#pragma once

#include "command_line.h"
#include "loader.h"

// On a loaded monitor, as the Windows 9x spooler drives it; with --nt (add, configure, delete)
// through the system's spooler instead (nt_port_commands.cpp).
int EnumCommand(const CommandARGS& args);
int AddCommand(const CommandARGS& args);
int ConfigureCommand(const CommandARGS& args);
int DeleteCommand(const CommandARGS& args);
int PrintCommand(const CommandARGS& args);
int AddNtCommand(const CommandARGS& args);
int ConfigureNtCommand(const CommandARGS& args);
int DeleteNtCommand(const CommandARGS& args);

// Refuses a port that the monitor does not list (EnumPorts, any letter case) with a message
// that says so: true when it did, or when the monitor could not be asked (reported).
bool RefuseUnlistedPort(MonitorHOST& monitor, const std::string& port);

// The NT face's ports through the system's spooler, without a dialog (nt_port_commands.cpp):
// the monitor's "AddPort" request over Xcv with the port's list in the stored layout, and
// DeletePortW (whose UI module asks nothing). ERROR_SUCCESS or the spooler's or monitor's code.
unsigned long AddPortThroughSpooler(const std::string& port, const std::vector<unsigned char>& list);
unsigned long DeletePortThroughSpooler(const std::string& port);

// On the registry (and on Windows the spooler), without loading the monitor.
int InstallCommand(const CommandARGS& args);
int UninstallCommand(const CommandARGS& args);

// The job manager's destinations and its queue, from the registry and its spool folder.
int DestinationAddCommand(const CommandARGS& args);
int DestinationListCommand(const CommandARGS& args);
int DestinationDeleteCommand(const CommandARGS& args);
int JobsCommand(const CommandARGS& args);
// The spool folder: what waits there, and removing runhaven's own files (spool_commands.cpp).
int SpoolShowCommand(const CommandARGS& args);
int SpoolCleanCommand(const CommandARGS& args);

// A port's destination list, through the monitor's list store (port_list_commands.cpp).
int PortSetCommand(const CommandARGS& args);
int PortShowCommand(const CommandARGS& args);
int PortAddCommand(const CommandARGS& args);
int PortDeleteCommand(const CommandARGS& args);

// Printers, through the system's spooler (printer_commands.cpp).
int PrinterAddCommand(const CommandARGS& args);
int PrinterDeleteCommand(const CommandARGS& args);
int PrinterPrintCommand(const CommandARGS& args);
// What printer add installed under Wine, taken away again (printer_driver_cleanup.cpp).
int PrinterRemoveDriverCommand(const CommandARGS& args);
