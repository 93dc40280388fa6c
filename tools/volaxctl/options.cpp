/*
 * Turns the argument vector into an OptionsDATA, then judges whether the command, its operands and
 * its options fit together. ParseOptions goes first: it fills in the default root, sorts options
 * from operands and sets the "given" flags. CheckCommand then looks the command up in a table and
 * uses those flags to refuse options that belong to another command. Neither prints anything; both
 * stop at the first mistake and leave its message in `error`.
 */
#include "options.h"

#include <string.h>
#include "core/registry_layout.h"

const char* const kDefaultRoot = MONITOR_KEY;

// Adds up the digits in 64 bits and holds the result to 32. "64K" gives 65536 and "4095M" still
// fits, while "4096M" is 4294967296, one too many. `value` is written only on success.
bool ParseByteCount(const std::string& text, unsigned long* value) {
    if (text.empty()) return false;
    unsigned long long n = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (unsigned)(text[i] - '0');
        // Tested at each digit, so that `n` cannot overflow 64 bits however long the digit string
        // is.
        if (n > 0xFFFFFFFFull) return false;
    }
    // Without a digit there is no number: "K" and "-1" end here.
    if (i == 0) return false;
    if (i < text.size()) {
        // The unit must be the last character, so "64KB" is refused.
        if (i + 1 != text.size()) return false;
        char unit = text[i];
        if (unit == 'k' || unit == 'K') n *= 1024;
        else if (unit == 'm' || unit == 'M') n *= 1024 * 1024;
        else return false;
        if (n > 0xFFFFFFFFull) return false;
    }
    *value = (unsigned long)n;
    return true;
}

// Options that take a value, as "--name VALUE" or "--name=VALUE".
static std::string* ValueSlot(OptionsDATA* o, const std::string& name, bool** given) {
    // A sink for options without a flag of their own (--dll, --root), so that the caller can set
    // `*given` without a test.
    static bool unused;
    *given = &unused;
    if (name == "--dll") return &o->dll;
    if (name == "--root") return &o->root;
    if (name == "--printer") { *given = &o->printerGiven; return &o->printer; }
    if (name == "--document") { *given = &o->documentGiven; return &o->document; }
    if (name == "--job-manager") { *given = &o->jobManagerGiven; return &o->jobManager; }
    if (name == "--port") { *given = &o->portGiven; return &o->port; }
    if (name == "--driver") { *given = &o->driverGiven; return &o->driver; }
    if (name == "--user") { *given = &o->userGiven; return &o->user; }
    return NULL;
}

// Makes one pass over the arguments, so options may stand before or after the command, and the
// last of a repeated option wins. After a failure `o` may be partly filled.
bool ParseOptions(int argc, char** argv, OptionsDATA* o, std::string* error) {
    o->root = kDefaultRoot;
    bool rootGiven = false;
    bool optionsEnd = false;
    std::vector<std::string> positional;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // After "--" everything is an operand, which lets a port name begin with a dash. The size
        // test makes a lone "-" or an empty argument an operand too.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h" || arg == "-?") {
            o->help = true;
            continue;
        }
        if (arg == "--nt") {
            o->nt = true;
            continue;
        }
        if (arg == "--default") {
            o->makeDefault = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits at the first '=', so "--document=a=b" has the value "a=b". The switches above
        // match the whole argument; "--nt=1" therefore comes here and ends as an unknown option.
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        bool isChunk = name == "--chunk";
        bool* given = NULL;
        std::string* slot = isChunk ? NULL : ValueSlot(o, name, &given);
        if (!slot && !isChunk) {
            *error = "unknown option '" + arg + "'";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                *error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like: "--printer --nt" names a
            // printer "--nt".
            value = argv[++i];
        }
        if (isChunk) {
            if (!ParseByteCount(value, &o->chunk) || o->chunk == 0 || o->chunk > kMaxChunk) {
                *error = "--chunk takes a size from 1 byte to 16M (digits, with K or M for KiB or MiB), not '" +
                         value + "'";
                return false;
            }
            o->chunkGiven = true;
            continue;
        }
        *slot = value;
        *given = true;
        if (name == "--root") rootGiven = true;
    }
    if (!positional.empty()) {
        o->command = positional[0];
        o->operands.assign(positional.begin() + 1, positional.end());
    }
    // "help add" becomes the command "add" with `help` set. "help" alone leaves the command empty,
    // which CheckCommand would refuse.
    if (o->command == "help") {  // "volaxctl help [COMMAND]"
        o->help = true;
        o->command = o->operands.empty() ? "" : o->operands[0];
        o->operands.clear();
    }
    if (rootGiven) {
        const std::string& r = o->root;
        // The empty test must come first, since the others index the first and last character.
        if (r.empty() || r[0] == '\\' || r[r.size() - 1] == '\\' || r.find("\\\\") != std::string::npos) {
            *error = "--root takes a registry path below HKEY_LOCAL_MACHINE, such as \"" + std::string(kDefaultRoot) +
                     "\", not '" + r + "'";
            return false;
        }
        if (r.size() > 255) {
            *error = "--root is " + std::to_string(r.size()) + " characters long; a monitor's key has at most 255";
            return false;
        }
    }
    return true;
}

// Operand limits do not count the command itself. `jobManager` both permits --job-manager and
// demands it.
struct CommandRULE {
    const char* name;
    size_t minOperands, maxOperands;
    bool printOptions, jobManager;
};

// The limits of "printer" are not applied, as CheckCommand hands that command over first; its row
// is needed for the name lookup.
static const CommandRULE kCommands[] = {
    {"enum", 0, 1, false, false},   {"add", 0, 0, false, false},     {"configure", 1, 1, false, false},
    {"delete", 1, 1, false, false}, {"print", 2, 2, true, false},    {"install", 0, 0, false, true},
    {"uninstall", 0, 0, false, false}, {"printer", 0, 3, false, false},
    {"destination", 0, 6, false, false}, {"jobs", 0, 2, false, false},
    {"manager", 1, 1, false, false},
};

bool CheckPrinterCommand(const OptionsDATA& options, std::string* error);

bool CheckCommand(const OptionsDATA& o, std::string* error) {
    const CommandRULE* rule = NULL;
    for (const CommandRULE& r : kCommands)
        if (o.command == r.name) rule = &r;
    if (!rule) {
        *error = o.command.empty() ? "no command given" : "unknown command '" + o.command + "'";
        return false;
    }
    // Stands before the printer hand-over, so that --user is refused there too. The size test
    // guards `operands[1]`.
    if (o.userGiven && !(o.command == "destination" && o.operands.size() > 1 && o.operands[0] == "add" &&
                         o.operands[1] == "ipp")) {
        *error = o.command + ": --user belongs to destination add ipp";
        return false;
    }
    // Must precede the next check, which refuses the very options that printer takes.
    if (o.command == "printer") return CheckPrinterCommand(o, error);
    if (o.portGiven || o.driverGiven || o.makeDefault) {
        *error = o.command + ": --port, --driver and --default belong to printer add";
        return false;
    }
    if (o.operands.size() < rule->minOperands) {
        *error = o.command + ": " + (o.command == "print" ? "needs a port and a file" : "needs a port name");
        return false;
    }
    // The first surplus operand is the one reported: "delete A B" names B.
    if (o.operands.size() > rule->maxOperands) {
        *error = o.command + ": unexpected argument '" + o.operands[rule->maxOperands] + "'";
        return false;
    }
    // Goes by `chunkGiven`, because `chunk` holds a default even when the option is absent.
    if (!rule->printOptions && (o.printerGiven || o.documentGiven || o.chunkGiven)) {
        *error = o.command + ": --printer, --document and --chunk belong to print";
        return false;
    }
    if (!rule->jobManager && o.jobManagerGiven) {
        *error = o.command + ": --job-manager belongs to install";
        return false;
    }
    // "--job-manager=" sets the flag with an empty value, hence the second test.
    if (rule->jobManager && (!o.jobManagerGiven || o.jobManager.empty())) {
        *error = "install: needs --job-manager PATH (the job manager's program, runhaven.exe)";
        return false;
    }
    if (o.nt && o.command != "install" && o.command != "uninstall" && o.command != "add" && o.command != "configure" &&
        o.command != "delete") {
        *error = o.command + ": --nt belongs to install, uninstall, add, configure and delete";
        return false;
    }
    if (o.nt && !o.dll.empty() && o.command != "install") {
        *error = o.command + " --nt: the spooler loads the monitor it knows; --dll does not apply";
        return false;
    }
    // Compares text exactly: the default key spelled out passes, but in another letter case it is
    // refused.
    if (o.nt && o.root != kDefaultRoot) {
        *error = o.command + " --nt: the NT spooler keeps the monitor's key by its name; --root does not apply";
        return false;
    }
    if (o.command == "enum" && !o.operands.empty() && o.operands[0] != "1" && o.operands[0] != "2") {
        *error = "enum: the level is 1 or 2, not '" + o.operands[0] + "'";
        return false;
    }
    // enum has had its level checked above, and the first operand of destination is a word such as
    // "add", not a port.
    if (o.command != "enum" && o.command != "destination" && !o.operands.empty() && o.operands[0].empty()) {
        *error = o.command + ": the port name is empty";
        return false;
    }
    return true;
}
