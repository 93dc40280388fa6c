// volaxctl: installs the port monitor, drives it as the Windows 9x spooler does, and
// administers the job manager; the commands are in the table of command_table.cpp.
#include "command_line.h"
#include "help.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

#include "core/registry_layout.h"
#include "product_version.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    ChooseLanguage(&argc, argv);
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("volaxctl %s (%s)\n", VOLAX_VERSION, MONITOR_NAME);
        return kExitDone;
    }
    ParsedLINE line = ParseCommandLine(argc - 1, argv + 1);
    if (!line.error.empty()) return UsageError(line.helpTopic, line.error);
    if (line.help) {
        if (PrintHelp(line.helpTopic)) return kExitDone;
        return UsageError("", Say(IDS_CTL_UNKNOWN_HELP_TOPIC, {line.helpTopic}));
    }
    int result = line.entry->run(line.args);
    fflush(stdout);
    return result;
}
