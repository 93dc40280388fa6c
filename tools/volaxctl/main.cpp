// volaxctl: loads a port monitor DLL and drives it as the Windows 9x spooler does.
#include "commands.h"
#include "nt_spooler.h"
#include "help.h"
#include "manager_commands.h"
#include "report.h"

#include <stdio.h>

int main(int argc, char** argv) {
    OptionsDATA options;
    std::string error;
    if (!ParseOptions(argc - 1, argv + 1, &options, &error)) {
        ReportError(error);
        fprintf(stderr, "volaxctl: see 'volaxctl --help'\n");
        return kExitUsage;
    }
    if (options.help) {
        if (PrintHelp(options.command)) return kExitDone;
        ReportError("unknown command '" + options.command + "'; see 'volaxctl --help'");
        return kExitUsage;
    }
    if (!CheckCommand(options, &error)) {
        ReportError(error);
        bool known = error.compare(0, 15, "unknown command") != 0 && !options.command.empty();
        std::string hint = known ? options.command + " --help" : "--help";
        fprintf(stderr, "volaxctl: see 'volaxctl %s'\n", hint.c_str());
        return kExitUsage;
    }

    const std::string& command = options.command;
    // The NT commands use the spooler's Unicode calls, which volaxctl looks up at run time so
    // that it still loads on Windows 9x; there they end here, saying what they need.
    if ((options.nt || command == "printer") && !NtSpooler()) return kExitFailed;
    if (command == "install") return InstallCommand(options);
    if (command == "uninstall") return UninstallCommand(options);
    if (command == "destination") return DestinationCommand(options);
    if (command == "jobs") return JobsCommand(options);
    if (command == "manager") return ManagerCommand(options);
    if (command == "printer") return PrinterCommand(options);
    if (options.nt) return NtPortCommand(options);

    MonitorHOST monitor;
    if (!LoadMonitor(options.dll, options.root, &monitor)) return kExitFailed;
    SetReportedMonitor(monitor.root);
    int result = kExitFailed;
    if (command == "enum") result = EnumCommand(monitor, options);
    else if (command == "add") result = AddCommand(monitor, options);
    else if (command == "configure") result = ConfigureCommand(monitor, options);
    else if (command == "delete") result = DeleteCommand(monitor, options);
    else if (command == "print") result = PrintCommand(monitor, options);
    fflush(stdout);
    UnloadMonitor(&monitor);
    return result;
}
