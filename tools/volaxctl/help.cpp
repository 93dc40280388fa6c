#include "help.h"

#include "command_line.h"

#include <stdio.h>

namespace {

const char kProgramHead[] =
    "usage: volaxctl [GLOBAL OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Loads the port monitor DLL, calls its InitializeMonitorEx with the monitor's registry root and\n"
    "drives it as the Windows 9x print spooler does; installs either face of the monitor; and\n"
    "administers the job manager's destinations and jobs: for installing, trying and diagnosing it.\n"
    "\n"
    "commands:\n";

const char kProgramTail[] =
    "\n"
    "global options (where a command takes them):\n"
    "  --dll PATH    the monitor DLL (default: volaxmon.dll beside volaxctl.exe)\n"
    "  --root KEY    the monitor's key below HKEY_LOCAL_MACHINE (default:\n"
    "                %s)\n"
    "  --help, -h    help of the program, or with a command that command's help\n"
    "  --version     the version of volaxctl (the product's: every file of it bears the same)\n"
    "\n"
    "Exit codes: 0 done; 1 the monitor or the system reported a failure (the entry, the error code\n"
    "and its text are shown); 2 bad usage.\n";

std::string OptionColumn(const OptionSPEC& o) { return std::string(o.name) + (o.value ? std::string(" ") + o.value : ""); }

void PrintCommandHelp(const CommandSPEC& c) {
    printf("usage: volaxctl %s%s\n\n%s", c.globals ? "[GLOBAL OPTIONS] " : "", c.usage, c.text);
    size_t width = 0;
    for (const OptionSPEC& o : c.options) width = OptionColumn(o).size() > width ? OptionColumn(o).size() : width;
    if (!c.options.empty()) printf("\n");
    for (const OptionSPEC& o : c.options) printf("  %-*s  %s\n", (int)width, OptionColumn(o).c_str(), o.help);
    if (c.globals == (kTakesDll | kTakesRoot)) printf("\nGlobal options: --dll PATH, --root KEY (see volaxctl --help).\n");
    else if (c.globals == kTakesRoot) printf("\nGlobal options: --root KEY (see volaxctl --help).\n");
    else printf("\nThe global options --dll and --root do not apply.\n");
}

}  // namespace

bool PrintHelp(const std::string& topic) {
    if (topic.empty()) {
        fputs(kProgramHead, stdout);
        size_t width = 0;
        for (const CommandSPEC& c : Commands()) width = std::string(c.brief).size() > width ? std::string(c.brief).size() : width;
        for (const CommandSPEC& c : Commands()) printf("  %-*s  %s\n", (int)width, c.brief, c.summary);
        printf("  %-*s  %s\n", (int)width, "help [COMMAND]", "this text, or the help of one command");
        printf(kProgramTail, kDefaultRoot);
        return true;
    }
    bool found = false;
    for (const CommandSPEC& c : Commands()) {
        std::string name = c.name;
        if (name != topic && name.compare(0, topic.size() + 1, topic + " ") != 0) continue;
        if (found) printf("\n");
        PrintCommandHelp(c);
        found = true;
    }
    return found;
}
