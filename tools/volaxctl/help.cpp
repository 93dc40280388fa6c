#include "help.h"

#include "options.h"

#include <stdio.h>
#include <string.h>

struct HelpTEXT {
    const char* command;
    const char* text;
};

static const HelpTEXT kHelp[] = {
    {"enum",
     "usage: volaxctl [GLOBAL OPTIONS] enum [1|2]\n"
     "\n"
     "Lists the monitor's ports, as the spooler asks for them (EnumPorts). Level 1 (the default)\n"
     "gives the port names; level 2 also the monitor name, the description and the port type.\n"},
    {"add",
     "usage: volaxctl [GLOBAL OPTIONS] add [--nt]\n"
     "\n"
     "Adds a port (AddPort): the monitor proposes a free name and shows its port dialog, in which\n"
     "you may change the name and tick the port's destinations. Cancelling the dialog adds nothing\n"
     "and ends with \"cancelled\".\n"
     "\n"
     "  --nt   through the system's spooler (AddPortW), for the NT face installed with install --nt:\n"
     "         the spooler has the UI module (volaxui.dll) show the same dialog in this program.\n"},
    {"configure",
     "usage: volaxctl [GLOBAL OPTIONS] configure PORT [--nt]\n"
     "\n"
     "Shows the port dialog for PORT (ConfigurePort), in which you tick the port's destinations.\n"
     "A port that does not exist is refused before the dialog opens.\n"
     "\n"
     "  --nt   through the system's spooler (ConfigurePortW), for the NT face.\n"},
    {"delete",
     "usage: volaxctl [GLOBAL OPTIONS] delete PORT [--nt]\n"
     "\n"
     "Deletes PORT (DeletePort). A port that does not exist is refused.\n"
     "\n"
     "  --nt   through the system's spooler (DeletePortW), for the NT face.\n"},
    {"print",
     "usage: volaxctl [GLOBAL OPTIONS] print PORT FILE [--printer NAME] [--document NAME]\n"
     "                [--chunk BYTES]\n"
     "\n"
     "Prints FILE through PORT as the spooler would: OpenPort, StartDocPort (DOC_INFO_1, data type\n"
     "RAW), WritePort in chunks, EndDocPort, ClosePort. Shows the progress of large files and, at\n"
     "the end, the bytes written and the time taken.\n"
     "\n"
     "  --printer NAME    printer name handed to StartDocPort (default: volaxctl)\n"
     "  --document NAME   document name (default: the file's name)\n"
     "  --chunk BYTES     bytes per WritePort, 1 to 16M; K and M mean KiB and MiB (default: 64K)\n"},
    {"install",
     "usage: volaxctl [GLOBAL OPTIONS] install --job-manager PATH [--nt]\n"
     "\n"
     "Creates the monitor's registry key (HKEY_LOCAL_MACHINE\\ROOT) with the value \"ExePath\" set\n"
     "to the job manager's program PATH, and the key's \"Ports\" subkey. On Windows it also copies\n"
     "the monitor DLL to the system directory and registers the monitor with the spooler\n"
     "(AddMonitor); under Wine, whose spooler does not load this kind of monitor, it does not.\n"
     "The language modules (VOLAX.ENU, ...) belong beside the job manager's program.\n"
     "\n"
     "  --nt   install the NT face instead, for Windows 2000, XP and later and for Wine: copies\n"
     "         volaxnt.dll (or the DLL given with --dll) and volaxui.dll from beside it to the\n"
     "         system directory, writes \"ExePath\" and \"Ports\" below the spooler's key of the\n"
     "         monitor and registers volaxnt.dll with the spooler (AddMonitor), everywhere.\n"},
    {"uninstall",
     "usage: volaxctl [GLOBAL OPTIONS] uninstall [--nt]\n"
     "\n"
     "Ends the running job manager (runhaven.exe), then removes the monitor's registry key with\n"
     "all its ports. On Windows it first takes the monitor off the spooler (DeleteMonitor).\n"
     "\n"
     "  --nt   uninstall the NT face: DeleteMonitor (under Wine too), the key, and volaxnt.dll and\n"
     "         volaxui.dll in the system directory.\n"},
    {"destination",
     "usage: volaxctl destination add raw NAME HOST [PORT]\n"
     "       volaxctl destination add lpr NAME HOST [QUEUE [PORT]]\n"
     "       volaxctl destination add ipp NAME ipp://HOST[:PORT]/PATH [--user USER]\n"
     "       volaxctl destination add device NAME [DEVICE]\n"
     "       volaxctl destination list\n"
     "       volaxctl destination delete NAME\n"
     "       volaxctl destination pause|resume NAME\n"
     "\n"
     "Manages the job manager's own destination ports, which the port dialog offers beside the\n"
     "machine's printer ports (below HKEY_LOCAL_MACHINE\\Software\\Velmora\\Velmora Runhaven):\n"
     "\n"
     "  raw      the job's bytes over one TCP connection to HOST (a host name or IPv4 address)\n"
     "           at PORT (default 9100)              key \"TcpIp RAW Port\\NAME\"\n"
     "  lpr      the LPR protocol to HOST at PORT (default 515), queue QUEUE (default lp)\n"
     "                                               key \"LPR Port\\NAME\"\n"
     "  ipp      IPP (Print-Job) to the printer or print server queue at the URI; runhaven waits\n"
     "           until the printer reports the job completed   key \"IPP Port\\NAME\"\n"
     "           (ipps:// needs TLS, which runhaven lacks). --user names the requesting user\n"
     "           (default: the user runhaven runs as). The printer is asked for its state\n"
     "           first: an unreachable host or a path it does not know adds nothing.\n"
     "  device   the bytes written to DEVICE (default NAME): a printer share such as\n"
     "           \\\\server\\printer, a device, or a file   key \"Device Ports\\NAME\"\n"
     "\n"
     "A name is taken once across all kinds. list shows every destination with its address;\n"
     "delete removes one (ports that still list it send their jobs to their other ones).\n"
     "list also shows the pool's state of each destination as the job manager keeps it: idle,\n"
     "printing a job, or down with its last error; paused; the jobs and bytes delivered.\n"
     "pause takes a destination out of the running job manager's pool (new jobs pass it over;\n"
     "a job on it finishes); resume puts it back.\n"},
    {"jobs",
     "usage: volaxctl [GLOBAL OPTIONS] jobs [FOLDER]\n"
     "       volaxctl jobs retry|cancel N\n"
     "\n"
     "Lists the jobs the job manager received, from the records in its spool folder (its\n"
     "\"SpoolFolder\" setting, else \"spool\" beside the program that \"ExePath\" names, or\n"
     "FOLDER): queued, printing, delivered, failed and cancelled, with the destination, the\n"
     "size, the attempts and the last error; unconfirmed: an IPP printer took the job but did\n"
     "not report it printed within ConfirmTimeout (not sent again). retry queues a failed or\n"
     "unconfirmed job again (or tries a queued one at once); cancel removes a queued, failed\n"
     "or unconfirmed job, or stops its delivery. N is the job's number (12, job-00012 or\n"
     "job-00012.prn).\n"},
    {"manager",
     "usage: volaxctl [GLOBAL OPTIONS] manager start|stop|status\n"
     "\n"
     "start runs the job manager that the monitor's \"ExePath\" names, as the monitor would;\n"
     "stop ends it (a delivery under way stays queued); status says whether it runs, its\n"
     "spool folder and its program.\n"},
    {"printer",
     "usage: volaxctl printer add NAME --port PORT [--driver NAME] [--default]\n"
     "       volaxctl printer delete NAME\n"
     "       volaxctl printer print NAME FILE [--document NAME]\n"
     "\n"
     "Printers on the monitor's ports, through the system's spooler (the NT face, installed with\n"
     "install --nt; or any other port the spooler knows).\n"
     "\n"
     "  add      adds printer NAME on PORT (AddPrinter) with the WinPrint print processor and RAW\n"
     "           data. Under Wine the driver defaults to Wine's PostScript driver, installed with a\n"
     "           plain PostScript printer description when missing; elsewhere give --driver.\n"
     "    --port PORT     the port it prints to, such as VOLAX1; the spooler must know it\n"
     "    --driver NAME   an installed printer driver\n"
     "    --default       also make it the default printer\n"
     "  delete   deletes printer NAME (DeletePrinter)\n"
     "  print    prints FILE to printer NAME as one RAW job (WritePrinter in 64 KiB pieces): the\n"
     "           bytes go to the port unchanged. Shows the job's number, bytes and time.\n"
     "    --document NAME the document name (default: the file's name)\n"},
};

static const char kProgramHelp[] =
    "usage: volaxctl [GLOBAL OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Loads the port monitor DLL, calls its InitializeMonitorEx with the monitor's registry root and\n"
    "drives it as the Windows 9x print spooler does: for installing, trying and diagnosing it.\n"
    "\n"
    "commands:\n"
    "  enum [1|2]                 list the ports\n"
    "  add                        add a port through the port dialog\n"
    "  configure PORT             choose a port's destinations in the port dialog\n"
    "  delete PORT                delete a port\n"
    "  print PORT FILE [...]      print a file through a port\n"
    "  install --job-manager PATH create the monitor's registry entries (and register it)\n"
    "  uninstall                  end the job manager and remove them\n"
    "  add|configure|delete --nt  the same for the NT face, through the system's spooler\n"
    "  printer add|delete|print   printers on the ports, through the system's spooler\n"
    "  destination add|list|delete the job manager's RAW, LPR and device destinations\n"
    "  destination pause|resume   take a destination out of the pool, and back\n"
    "  jobs [FOLDER]              the job manager's queued, delivered and failed jobs\n"
    "  jobs retry|cancel N        queue a failed job again; cancel a job\n"
    "  manager start|stop|status  start, end or report the job manager\n"
    "  help [COMMAND]             this text, or the help of one command\n"
    "\n"
    "global options:\n"
    "  --dll PATH    the monitor DLL (default: volaxmon.dll beside volaxctl.exe)\n"
    "  --root KEY    the monitor's key below HKEY_LOCAL_MACHINE (default:\n"
    "                %s)\n"
    "  --help, -h    help of the program, or with a command that command's help\n"
    "\n"
    "Exit codes: 0 done; 1 the monitor or the system reported a failure (the entry, the error code\n"
    "and its text are shown); 2 bad usage.\n";

bool PrintHelp(const std::string& command) {
    if (command.empty()) {
        printf(kProgramHelp, kDefaultRoot);
        return true;
    }
    for (const HelpTEXT& h : kHelp) {
        if (command == h.command) {
            fputs(h.text, stdout);
            if (command == "printer" || command == "destination")
                fputs("\nThe global options --dll and --root do not apply.\n", stdout);
            else if (command != "install" && command != "uninstall" && command != "jobs" &&
                     command != "manager")
                fputs("\nGlobal options: --dll PATH, --root KEY (see volaxctl --help).\n", stdout);
            else
                fputs("\nGlobal options: --root KEY; --dll PATH for the DLL that install registers.\n", stdout);
            return true;
        }
    }
    return false;
}
