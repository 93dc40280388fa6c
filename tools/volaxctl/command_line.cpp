#include "command_line.h"
#include "text_ids.h"
#include "texts.h"

#include "core/registry_layout.h"
#include "report.h"

#include <stdio.h>

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const char* const kDefaultRoot = MONITOR_KEY;

// True also for an option given with an empty value, which Value alone cannot tell from an option
// left out.
bool CommandARGS::Has(const char* option) const {
    for (const auto& o : options)
        if (o.first == option) return true;
    return false;
}

// The first occurrence wins when an option is repeated: "--chunk 1K --chunk 2K" yields "1K". An
// option given with an empty value yields that empty text, not the fallback.
std::string CommandARGS::Value(const char* option, const std::string& otherwise) const {
    for (const auto& o : options)
        if (o.first == option) return o.second;
    return otherwise;
}

// Leaves *value untouched when it returns false. Zero is accepted, so a caller that needs a
// smallest size must check for it.
bool ParseByteCount(const std::string& text, unsigned long* value) {
    if (text.empty()) return false;
    unsigned long long n = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (unsigned)(text[i] - '0');
        // Checking after each digit keeps n within 32 bits before the next multiplication by ten,
        // so the 64-bit sum cannot overflow however long the text is.
        if (n > 0xFFFFFFFFull) return false;
    }
    // A unit without digits, such as "K", is no number.
    if (i == 0) return false;
    if (i < text.size()) {
        // The unit must be the last character: "64K" passes, "64KB" does not.
        if (i + 1 != text.size()) return false;
        char unit = text[i];
        if (unit == 'k' || unit == 'K') n *= 1024;
        else if (unit == 'm' || unit == 'M') n *= 1024 * 1024;
        else return false;
        // The unit can push the number past 32 bits: 4095M is 4293918720 and fits, 4096M is
        // 4294967296 and is refused.
        if (n > 0xFFFFFFFFull) return false;
    }
    *value = (unsigned long)n;
    return true;
}

int UsageError(const std::string& command, const std::string& text) {
    ReportError(text);
    ReportError(Say(IDS_CTL_SEE_HELP, {command.empty() ? "" : command + " "}));
    return kExitUsage;
}

namespace {

// Matches the whole name in exact letter case, so a bare group word such as "printer" finds
// nothing. The pointer leads into the table itself and must not be freed.
const CommandSPEC* Find(const std::string& name) {
    for (const CommandSPEC& c : Commands())
        if (name == c.name) return &c;
    return NULL;
}

// "printer add" gives "printer"; a one-word name such as "enum" gives an empty string, as it
// belongs to no group.
std::string GroupOf(const char* name) {
    std::string n = name;
    size_t space = n.find(' ');
    return space == std::string::npos ? "" : n.substr(0, space);
}

// "a, b and c"
std::string Listed(const std::vector<std::string>& words, const char* last) {
    // The word in last replaces the comma before the final item: add, delete, print with "or"
    // become "add, delete or print". A single word stands alone, and an empty list gives empty
    // text.
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? std::string(" ") + last + " " : ", ") + words[i];
    return text;
}

// The subcommands of a group word, such as add, delete and print of "printer".
std::vector<std::string> Subcommands(const std::string& group) {
    std::vector<std::string> subs;
    for (const CommandSPEC& c : Commands())
        if (GroupOf(c.name) == group) subs.push_back(std::string(c.name).substr(group.size() + 1));
    return subs;
}

// The first command entry that has the option: whether it takes a value is the same
// wherever it appears.
const OptionSPEC* AnyOption(const std::string& name) {
    for (const CommandSPEC& c : Commands())
        for (const OptionSPEC& o : c.options)
            if (name == o.name) return &o;
    return NULL;
}

// Unlike AnyOption, looks at one command only; the parser uses it once the command is known.
bool OwnOption(const CommandSPEC& entry, const std::string& name) {
    for (const OptionSPEC& o : entry.options)
        if (name == o.name) return true;
    return false;
}

std::string Owners(const std::string& option) {
    std::vector<std::string> names;
    for (const CommandSPEC& c : Commands())
        if (OwnOption(c, option)) names.push_back(c.name);
    return Listed(names, Say(IDS_CTL_AND).c_str());
}

std::string CheckRoot(const std::string& r) {
    if (r.empty() || r[0] == '\\' || r[r.size() - 1] == '\\' || r.find("\\\\") != std::string::npos)
        return Say(IDS_CTL_ROOT_PATH, {kDefaultRoot, r});
    if (r.size() > 255) return Say(IDS_CTL_ROOT_LONG, {std::to_string(r.size())});
    return "";
}

}  // namespace

ParsedLINE ParseCommandLine(int argc, char** argv) {
    ParsedLINE line;
    CommandARGS& a = line.args;
    a.root = kDefaultRoot;
    bool dllGiven = false, optionsEnd = false;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> given;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h" || arg == "-?") {
            line.help = true;
            continue;
        }
        std::string name = arg, value;
        size_t eq = arg.find('=');
        bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        bool global = name == "--dll" || name == "--root";
        const OptionSPEC* entry = global ? NULL : AnyOption(name);
        if (!global && !entry) {
            line.error = Say(IDS_CTL_UNKNOWN_OPTION, {arg});
            return line;
        }
        bool takesValue = global || entry->value;
        if (!takesValue && inlineValue) {
            line.error = Say(IDS_CTL_OPTION_NO_VALUE, {name});
            return line;
        }
        if (takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                line.error = Say(IDS_CTL_OPTION_NEEDS_VALUE, {name});
                return line;
            }
            value = argv[++i];
        }
        if (name == "--dll") a.dll = value, dllGiven = true;
        else if (name == "--root") a.root = value, a.rootGiven = true;
        else given.push_back({name, value});
    }

    if (!words.empty() && words[0] == "help") {  // "volaxctl help [COMMAND]"
        line.help = true;
        words.erase(words.begin());
    }
    // The command: a group and its subcommand, or one word.
    size_t taken = 0;
    if (words.size() >= 2) line.entry = Find(words[0] + " " + words[1]);
    if (line.entry) taken = 2;
    else if (!words.empty() && (line.entry = Find(words[0])) != NULL) taken = 1;
    if (line.help) {
        for (size_t i = 0; i < (taken ? taken : words.empty() ? 0 : 1); ++i)
            line.helpTopic += (i ? " " : "") + words[i];
        return line;
    }
    if (!line.entry) {
        if (words.empty()) {
            line.error = Say(IDS_CTL_NO_COMMAND);
            return line;
        }
        std::vector<std::string> subs = Subcommands(words[0]);
        if (subs.empty()) {
            line.error = Say(IDS_CTL_UNKNOWN_COMMAND, {words[0]});
            return line;
        }
        line.helpTopic = words[0];
        std::string choices = Listed(subs, Say(IDS_CTL_OR).c_str());
        line.error = words.size() == 1 ? Say(IDS_CTL_GROUP_NEEDS, {words[0], choices})
                                       : Say(IDS_CTL_UNKNOWN_SUBCOMMAND, {words[0], words[1], choices});
        return line;
    }
    const CommandSPEC& entry = *line.entry;
    a.command = entry.name;
    line.helpTopic = entry.name;
    a.operands.assign(words.begin() + taken, words.end());
    if (a.operands.size() < entry.minOperands) {
        line.error = Say(IDS_CTL_NEEDS_OPERANDS, {a.command, Say(entry.needs), entry.usage});
        return line;
    }
    if (a.operands.size() > entry.maxOperands) {
        line.error = Say(IDS_CTL_UNEXPECTED, {a.command, a.operands[entry.maxOperands]});
        return line;
    }
    if ((dllGiven && !(entry.globals & kTakesDll)) || (a.rootGiven && !(entry.globals & kTakesRoot))) {
        line.error = Say(IDS_CTL_DOES_NOT_APPLY, {a.command, dllGiven && !(entry.globals & kTakesDll) ? "--dll" : "--root"});
        return line;
    }
    for (const auto& o : given) {
        if (!OwnOption(entry, o.first)) {
            line.error = Say(IDS_CTL_BELONGS_TO, {a.command, o.first, Owners(o.first)});
            return line;
        }
    }
    a.options = given;
    if (a.rootGiven) line.error = CheckRoot(a.root);
    return line;
}
