// The command line of volaxctl: one table of commands, each with its own options, its handler
// and its help, and the parser that splits the arguments by that table.
#pragma once

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

// An option of one command: "--name" alone (a switch) or "--name VALUE" / "--name=VALUE".
struct OptionSPEC {
    const char* name;
    const char* value;  // how the help names the value ("PATH"); NULL for a switch
    unsigned help;      // one line of the command's help (a text of text_ids.h)
};

// The global options a command takes besides its own.
enum : unsigned { kTakesDll = 1, kTakesRoot = 2 };

// The arguments of one command, as the parser found them.
struct CommandARGS {
    std::string command;                // the entry's name, such as "print" or "printer add"
    std::vector<std::string> operands;  // the words after the command's name
    std::string dll;                    // --dll PATH; empty: volaxmon.dll beside volaxctl
    std::string root;                   // --root KEY, else the monitor's own key
    bool rootGiven = false;
    std::vector<std::pair<std::string, std::string>> options;  // the command's own, as given

    bool Has(const char* option) const;
    // The option's value, or `otherwise` when it was not given.
    std::string Value(const char* option, const std::string& otherwise = std::string()) const;
};

struct CommandSPEC {
    const char* name;      // one word, or a group and its subcommand ("printer add")
    const char* usage;     // what follows "volaxctl" on the usage line
    const char* brief;     // the left column of the program's list of commands
    unsigned summary;      // the right column: what it does, in a few words (text_ids.h)
    unsigned text;         // the help's paragraphs, after the usage line (text_ids.h; %1 is
                           // the job manager's key)
    std::vector<OptionSPEC> options;
    unsigned globals;      // kTakesDll | kTakesRoot
    size_t minOperands, maxOperands;
    unsigned needs;        // the text of what the operands are, for a missing one ("a port name"); 0: none
    int (*run)(const CommandARGS& args);
};

// The table, in the order the help lists the commands (command_table.cpp).
const std::vector<CommandSPEC>& Commands();

// The result of parsing: the command to run, or help to print, or a usage error.
struct ParsedLINE {
    const CommandSPEC* entry = NULL;  // the command, once known
    CommandARGS args;
    bool help = false;               // --help, -h, -? or "help [COMMAND...]"
    std::string helpTopic;           // the words help was asked about ("", "printer", "printer add")
    std::string error;               // set on bad usage
};

// Splits the arguments (without the program name). On bad usage `error` says why; `entry` is
// then the command the error belongs to, when it is known.
ParsedLINE ParseCommandLine(int argc, char** argv);

// Reports a usage error of `command` ("" for the program) with the hint to its help; returns
// the exit code for bad usage.
int UsageError(const std::string& command, const std::string& text);

// Reads a byte count: decimal digits with an optional K or M (KiB, MiB) after them.
bool ParseByteCount(const std::string& text, unsigned long* value);

// Exit codes: 0 done, 1 failed, 2 bad usage.
const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

// The registry root the Windows 9x spooler gives this monitor.
extern const char* const kDefaultRoot;
