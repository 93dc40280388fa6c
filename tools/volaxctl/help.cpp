#include "help.h"

#include "command_line.h"
#include "text_ids.h"
#include "texts.h"
#include "core/registry_layout.h"

#include <stdio.h>

namespace {

// An option without a value has a null `value` and shows its name alone; otherwise the two are
// joined, as in "--dll PATH".
std::string OptionColumn(const OptionSPEC& o) { return std::string(o.name) + (o.value ? std::string(" ") + o.value : ""); }

void PrintCommandHelp(const CommandSPEC& c) {
    std::string usage = std::string(c.globals ? Say(IDS_CTL_HELP_GLOBAL_OPTIONS) + " " : "") + c.usage;
    printf("%s\n\n%s", Say(IDS_CTL_HELP_USAGE, {usage}).c_str(), Say(c.text, {MANAGER_KEY}).c_str());
    size_t width = 0;
    for (const OptionSPEC& o : c.options) width = OptionColumn(o).size() > width ? OptionColumn(o).size() : width;
    if (!c.options.empty()) printf("\n");
    for (const OptionSPEC& o : c.options) printf("  %-*s  %s\n", (int)width, OptionColumn(o).c_str(), Say(o.help).c_str());
    unsigned globals = c.globals == (kTakesDll | kTakesRoot) ? IDS_CTL_HELP_GLOBALS_BOTH
                       : c.globals == kTakesRoot              ? IDS_CTL_HELP_GLOBALS_ROOT
                                                              : IDS_CTL_HELP_GLOBALS_NONE;
    printf("\n%s\n", Say(globals).c_str());
}

}  // namespace

bool PrintHelp(const std::string& topic) {
    if (topic.empty()) {
        std::string usage = Say(IDS_CTL_HELP_GLOBAL_OPTIONS) + " " + Say(IDS_CTL_HELP_COMMAND_WORDS);
        printf("%s\n\n%s", Say(IDS_CTL_HELP_USAGE, {usage}).c_str(), Say(IDS_CTL_HELP_PROGRAM).c_str());
        size_t width = 0;
        for (const CommandSPEC& c : Commands()) width = std::string(c.brief).size() > width ? std::string(c.brief).size() : width;
        for (const CommandSPEC& c : Commands()) printf("  %-*s  %s\n", (int)width, c.brief, Say(c.summary).c_str());
        printf("  %-*s  %s\n", (int)width, "help [COMMAND]", Say(IDS_CTL_SUMMARY_HELP).c_str());
        fputs(Say(IDS_CTL_HELP_PROGRAM_OPTIONS, {kDefaultRoot}).c_str(), stdout);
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
