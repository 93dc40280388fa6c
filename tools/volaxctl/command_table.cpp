// The table of volaxctl's commands: each with its options, its handler and its help.
#include "command_line.h"
#include "commands.h"
#include "manager_commands.h"
#include "core/registry_layout.h"

namespace {

const OptionSPEC kNt = {"--nt", NULL, "the NT face (volaxnt.dll, volaxui.dll), through the system's spooler"};
const OptionSPEC kDestinations = {"--destinations", "A,B,...", "the destination names, separated by commas"};
const OptionSPEC kPolicy = {"--policy", "POLICY",
                            "how the job manager spreads the port's jobs: round robin (the default), failover or copies"};

const std::vector<CommandSPEC> kCommands = {
    {"enum", "enum [1|2]", "enum [1|2]", "list the ports",
     "Lists the monitor's ports, as the spooler asks for them (EnumPorts). Level 1 (the default)\n"
     "gives the port names; level 2 also the monitor name, the description, the port type and the\n"
     "port's destinations (\"-\": no list).\n",
     {}, kTakesDll | kTakesRoot, 0, 1, "", EnumCommand},
    {"add", "add [--nt]", "add [--nt]", "add a port through the port dialog",
     "Adds a port (AddPort): the monitor proposes a free name and shows its port dialog, in which\n"
     "you may change the name and tick the port's destinations. Cancelling the dialog adds nothing\n"
     "and ends with \"cancelled\". With --nt the spooler (AddPortW) has the UI module (volaxui.dll)\n"
     "show the same dialog in this program. For scripts, 'volaxctl port add' adds one without it.\n",
     {kNt}, kTakesDll | kTakesRoot, 0, 0, "", AddCommand},
    {"configure", "configure PORT [--nt]", "configure PORT [--nt]", "choose a port's destinations in the port dialog",
     "Shows the port dialog for PORT (ConfigurePort), in which you tick the port's destinations.\n"
     "A port that does not exist is refused before the dialog opens. With --nt through the\n"
     "system's spooler (ConfigurePortW).\n",
     {kNt}, kTakesDll | kTakesRoot, 1, 1, "a port name", ConfigureCommand},
    {"delete", "delete PORT [--nt]", "delete PORT [--nt]", "delete a port",
     "Deletes PORT (DeletePort). A port that does not exist is refused. With --nt through the\n"
     "system's spooler (DeletePortW).\n",
     {kNt}, kTakesDll | kTakesRoot, 1, 1, "a port name", DeleteCommand},
    {"print", "print PORT FILE [--printer NAME] [--document NAME] [--chunk BYTES]", "print PORT FILE [...]",
     "print a file through a port",
     "Prints FILE through PORT as the spooler would: OpenPort, StartDocPort (DOC_INFO_1, data type\n"
     "RAW), WritePort in chunks, EndDocPort, ClosePort. Shows the progress of large files and, at\n"
     "the end, the bytes written and the time taken.\n",
     {{"--printer", "NAME", "printer name handed to StartDocPort (default: volaxctl)"},
      {"--document", "NAME", "document name (default: the file's name)"},
      {"--chunk", "BYTES", "bytes per WritePort, 1 to 16M; K and M mean KiB and MiB (default: 64K)"}},
     kTakesDll | kTakesRoot, 2, 2, "a port and a file", PrintCommand},
    {"port add", "port add [PORT] --destinations A,B,... [--policy POLICY]", "port add [PORT] --destinations ...",
     "add a port without the dialog",
     "Adds a port with its destinations, as the port dialog adds one: PORT (default: the name the\n"
     "dialog proposes, the lowest free VOLAXn) is checked as the dialog checks a typed name (1 to\n"
     "63 characters, no \\ and no comma, not borne by another port or a destination), and each\n"
     "destination must be one the dialog offers, each once (--destinations \"\" adds a port without\n"
     "any). When the NT face is installed the port is added through the system's spooler.\n",
     {kDestinations, kPolicy}, kTakesRoot, 0, 1, "", PortAddCommand},
    {"port set", "port set PORT [--destinations A,B,...] [--policy POLICY]", "port set PORT --destinations ...",
     "set a port's destinations or policy",
     "Sets the destinations of PORT, in the order given, as the port dialog stores what is ticked:\n"
     "each name one the port dialog offers (the machine's printer ports and the job manager's\n"
     "destinations; any letter case), each once. --destinations \"\" empties the list. --policy\n"
     "sets how the job manager spreads the port's jobs over them. The port must exist (add it with\n"
     "'volaxctl port add'). For scripts that set up many machines alike.\n",
     {kDestinations, kPolicy}, kTakesRoot, 1, 1, "a port name", PortSetCommand},
    {"port show", "port show PORT", "port show PORT", "show a port's destinations and policy",
     "Shows the policy of PORT and the destinations stored for it, in their order, marking any the\n"
     "port dialog no longer offers.\n",
     {}, kTakesRoot, 1, 1, "a port name", PortShowCommand},
    {"port delete", "port delete PORT", "port delete PORT", "delete a port without the dialog",
     "Deletes PORT with its destination list and its policy (through the system's spooler when the\n"
     "NT face is installed). A port that does not exist is refused.\n",
     {}, kTakesRoot, 1, 1, "a port name", PortDeleteCommand},
    {"install", "install --job-manager PATH [--nt]", "install --job-manager PATH [--nt]",
     "create the monitor's registry entries (and register it)",
     "Creates the monitor's registry key (HKEY_LOCAL_MACHINE\\ROOT) with the value \"ExePath\" set\n"
     "to the job manager's program PATH, and the key's \"Ports\" subkey. On Windows it also copies\n"
     "the monitor DLL to the system directory and registers the monitor with the spooler\n"
     "(AddMonitor); under Wine, whose spooler does not load this kind of monitor, it does not.\n"
     "The language modules (VOLAX.ENU, ...) belong beside the job manager's program.\n"
     "\n"
     "With --nt it installs the NT face instead, for Windows 2000, XP and later and for Wine: it\n"
     "copies volaxnt.dll (or the DLL given with --dll) and volaxui.dll from beside it to the system\n"
     "directory, writes \"ExePath\" and \"Ports\" below the spooler's key of the monitor and\n"
     "registers volaxnt.dll with the spooler (AddMonitor), everywhere.\n",
     {{"--job-manager", "PATH", "the job manager's program, runhaven.exe"}, kNt}, kTakesDll | kTakesRoot, 0, 0, "",
     InstallCommand},
    {"uninstall", "uninstall [--nt] [--force]", "uninstall [--nt] [--force]", "end the job manager and remove the monitor's entries",
     "Ends the running job manager (runhaven.exe), then removes the monitor's registry key with\n"
     "all its ports. On Windows it first takes the monitor off the spooler (DeleteMonitor). For the\n"
     "NT face (--nt, or the key that install --nt made): DeleteMonitor (under Wine too), the key, and\n"
     "volaxnt.dll and volaxui.dll in the system directory.\n"
     "\n"
     "While printers of the spooler use the monitor's ports, or the job manager is delivering a job\n"
     "of them (for more than 5 s), it refuses and lists them; --force deletes those printers and\n"
     "stops the delivery (the job stays queued), saying so. Queued jobs stay in the spool folder and\n"
     "are named. It keeps the job manager's destinations, its settings and its spool folder, and\n"
     "says how to remove them.\n",
     {kNt, {"--force", NULL, "delete the printers on the ports and stop deliveries, instead of refusing"}},
     kTakesRoot, 0, 0, "", UninstallCommand},
    {"printer add", "printer add NAME --port PORT [--driver NAME] [--default]", "printer add NAME --port PORT",
     "add a printer on a port, through the system's spooler",
     "Adds printer NAME on PORT (AddPrinter) with the WinPrint print processor and RAW data, through\n"
     "the system's spooler (the NT face, installed with install --nt; or any other port the spooler\n"
     "knows). Under Wine the driver defaults to Wine's PostScript driver, installed with a plain\n"
     "PostScript printer description when missing; elsewhere give --driver.\n",
     {{"--port", "PORT", "the port it prints to, such as VOLAX1; the spooler must know it"},
      {"--driver", "NAME", "an installed printer driver"},
      {"--default", NULL, "also make it the default printer"}},
     0, 1, 1, "a printer name", PrinterAddCommand},
    {"printer delete", "printer delete NAME", "printer delete NAME", "delete a printer (DeletePrinter)",
     "Deletes printer NAME through the system's spooler (DeletePrinter).\n", {}, 0, 1, 1, "a printer name",
     PrinterDeleteCommand},
    {"printer remove-driver", "printer remove-driver", "printer remove-driver",
     "remove the PostScript driver that printer add installed",
     "Removes what 'printer add' installed under Wine when no driver was given: the printer driver\n"
     "\"Wine PostScript Driver\" with volaxctl's printer description, and that description's files in\n"
     "the spooler's driver folders. While a printer uses the driver, both stay and the printers are\n"
     "named. A driver of that name with another description is left alone.\n",
     {}, 0, 0, 0, "", PrinterRemoveDriverCommand},
    {"printer print", "printer print NAME FILE [--document NAME]", "printer print NAME FILE",
     "print a file to a printer as one RAW job",
     "Prints FILE to printer NAME as one RAW job (WritePrinter in 64 KiB pieces), through the\n"
     "system's spooler: the bytes go to the port unchanged. Shows the job's number, bytes and time.\n",
     {{"--document", "NAME", "the document name (default: the file's name)"}}, 0, 2, 2, "a printer name and a file",
     PrinterPrintCommand},
    {"destination add", "destination add raw|lpr|ipp|device NAME ...", "destination add KIND NAME ...",
     "add a RAW, LPR, IPP or device destination of the job manager",
     "Adds one of the job manager's own destination ports, which the port dialog offers beside the\n"
     "machine's printer ports (below HKEY_LOCAL_MACHINE\\" MANAGER_KEY "):\n"
     "\n"
     "  destination add raw NAME HOST [PORT]\n"
     "           the job's bytes over one TCP connection to HOST (a host name or IPv4 address)\n"
     "           at PORT (default 9100)              key \"TcpIp RAW Port\\NAME\"\n"
     "  destination add lpr NAME HOST [QUEUE [PORT]]\n"
     "           the LPR protocol to HOST at PORT (default 515), queue QUEUE (default lp)\n"
     "                                               key \"LPR Port\\NAME\"\n"
     "  destination add ipp NAME ipp://HOST[:PORT]/PATH [--user USER]\n"
     "           IPP (Print-Job) to the printer or print server queue at the URI; runhaven waits\n"
     "           until the printer reports the job completed   key \"IPP Port\\NAME\"\n"
     "           (ipps:// needs TLS, which runhaven lacks)\n"
     "  destination add device NAME [DEVICE]\n"
     "           the bytes written to DEVICE (default NAME, which must then exist): a printer\n"
     "           share such as \\\\server\\printer, a device, or a file   key \"Device Ports\\NAME\"\n"
     "\n"
     "Each printer is looked for first, and what was found is said: whether the host name\n"
     "resolves and the printer answers (RAW, LPR), the IPP printer's state, whether the device\n"
     "opens. A printer that cannot be reached is added all the same, with a warning: it may be\n"
     "switched off.\n"
     "\n"
     "A name is taken once across all kinds, and not one the spooler's printer ports or this\n"
     "monitor's ports bear. A name holds no control characters, no blank at its start or end, and\n"
     "only characters of the system's ANSI code page. HOST is a host name or an IPv4 address; its\n"
     "port is an argument of its own (\"host 9100\", not \"host:9100\").\n",
     {{"--user", "USER", "ipp: the requesting user (default: the user runhaven runs as)"}}, kTakesRoot, 0, 99, "",
     DestinationAddCommand},
    {"destination list", "destination list", "destination list", "the job manager's destinations and their states",
     "Lists every destination of the job manager with its address, and the pool's state of each as\n"
     "the job manager keeps it: idle, printing a job, or down with its last error; paused; the jobs\n"
     "and bytes delivered.\n",
     {}, kTakesRoot, 0, 0, "", DestinationListCommand},
    {"destination delete", "destination delete NAME", "destination delete NAME", "delete a destination",
     "Deletes one destination of the job manager; ports that still list it send their jobs to their\n"
     "other ones.\n",
     {}, kTakesRoot, 1, 1, "a destination's name", DestinationDeleteCommand},
    {"destination pause", "destination pause NAME", "destination pause NAME", "take a destination out of the pool",
     "Takes a destination out of the running job manager's pool: new jobs pass it over; a job on it\n"
     "finishes.\n",
     {}, 0, 1, 1, "a destination's name", DestinationSteerCommand},
    {"destination resume", "destination resume NAME", "destination resume NAME", "put a paused destination back",
     "Puts a paused destination back into the running job manager's pool.\n", {}, 0, 1, 1, "a destination's name",
     DestinationSteerCommand},
    {"jobs", "jobs [FOLDER]", "jobs [FOLDER]", "the job manager's queued, delivered and failed jobs",
     "Lists the jobs the job manager received, from the records in its spool folder (its\n"
     "\"SpoolFolder\" setting, else \"spool\" beside the program that \"ExePath\" names, or\n"
     "FOLDER): queued, printing, delivered, failed and cancelled, with the destination, the\n"
     "size, the attempts and the last error; unconfirmed: an IPP printer took the job but did\n"
     "not report it printed within ConfirmTimeout (not sent again).\n",
     {}, kTakesRoot, 0, 1, "", JobsCommand},
    {"jobs retry", "jobs retry N", "jobs retry N", "queue a failed job again",
     "Queues a failed or unconfirmed job again, or tries a queued one at once. N is the job's\n"
     "number (12, job-00012 or job-00012.prn).\n",
     {}, 0, 1, 1, "a job number", JobsSteerCommand},
    {"jobs cancel", "jobs cancel N", "jobs cancel N", "cancel a job",
     "Removes a queued, failed or unconfirmed job, or stops its delivery. N is the job's number\n"
     "(12, job-00012 or job-00012.prn).\n",
     {}, 0, 1, 1, "a job number", JobsSteerCommand},
    {"spool show", "spool show [--job-manager PATH]", "spool show", "the spool folder and its jobs not yet delivered",
     "Shows the job manager's spool folder as runhaven.exe finds it (its \"SpoolFolder\" setting,\n"
     "REG_SZ or REG_EXPAND_SZ, else \"spool\" beside its program), whether runhaven made it, and the\n"
     "jobs not yet delivered (queued, printing, failed, unconfirmed) as their records say. The first\n"
     "four lines (\"spool folder:\", \"exists:\", \"made by runhaven:\", \"undelivered jobs:\") are\n"
     "fixed, for scripts.\n",
     {{"--job-manager", "PATH", "the job manager's program (default: the one the monitor's \"ExePath\" names)"}},
     kTakesRoot, 0, 0, "", SpoolShowCommand},
    {"spool clean", "spool clean [--all] [--job-manager PATH]", "spool clean [--all]",
     "remove runhaven's own files from its spool folder",
     "Removes what runhaven.exe keeps in its spool folder for jobs that are done with (delivered or\n"
     "cancelled): each one's record and data, found by its job number. With --all also the jobs not\n"
     "yet delivered. When no job is left, runhaven's logs and state files go too, and then the\n"
     "folder, if runhaven made it and nothing else is in it. Files that are not runhaven's stay, and\n"
     "are named. Refused while the job manager runs.\n",
     {{"--all", NULL, "also remove the jobs not yet delivered"},
      {"--job-manager", "PATH", "the job manager's program (default: the one the monitor's \"ExePath\" names)"}},
     kTakesRoot, 0, 0, "", SpoolCleanCommand},
    {"manager start", "manager start", "manager start", "start the job manager",
     "Runs the job manager that the monitor's \"ExePath\" names, as the monitor would.\n", {}, kTakesRoot, 0, 0, "",
     ManagerStartCommand},
    {"manager stop", "manager stop", "manager stop", "end the job manager",
     "Ends the running job manager; a delivery under way stays queued.\n", {}, 0, 0, 0, "", ManagerStopCommand},
    {"manager status", "manager status", "manager status", "whether the job manager runs",
     "Says whether the job manager runs, its spool folder and its program.\n", {}, kTakesRoot, 0, 0, "",
     ManagerStatusCommand},
};

}  // namespace

// The table has internal linkage, so other files reach it only through here. It is built during
// program start-up: a static initializer in another file must not call this, as the vector may not
// exist yet. Afterwards it stays unchanged until the program ends, which lets the parser hand out
// plain pointers to its entries.
const std::vector<CommandSPEC>& Commands() { return kCommands; }
