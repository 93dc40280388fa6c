// volaxctl's texts in the language modules: every text identifier its sources use has its
// English text built in and a string in both modules, VOLAX.ENU's the same as the built-in one
// and VOLAX.DEU's German, with the same placeholders.
#include "language_modules.h"

#include "jobmanager/core/failure_reasons.h"
#include "tools/volaxctl/text_table.h"

#include <dirent.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// String `id` of a module's resources as 1252 bytes (each UTF-16 unit back to its code page
// byte); "\x01missing" when the module lacks it.
std::string ModuleString(const host::Resources& r, unsigned id) {
    auto it = r.find({6, (int)(id / 16 + 1)});
    if (it == r.end()) return "\x01missing";
    const std::vector<unsigned char>& b = it->second;
    size_t pos = 0;
    for (unsigned i = 0; i < id % 16 && pos + 2 <= b.size(); ++i) pos += 2 + 2 * (size_t)(b[pos] | (b[pos + 1] << 8));
    if (pos + 2 > b.size()) return "\x01missing";
    unsigned length = b[pos] | (b[pos + 1] << 8);
    if (length == 0) return "\x01missing";
    std::string text;
    for (unsigned k = 0; k < length && pos + 4 + 2 * k <= b.size(); ++k) {
        unsigned unit = b[pos + 2 + 2 * k] | (b[pos + 3 + 2 * k] << 8);
        text += unit < 0x100 ? (char)unit : '?';
    }
    return text;
}

// The placeholders of a format, %1 to %9, as a sorted multiset.
std::multiset<char> Placeholders(const std::string& format) {
    std::multiset<char> found;
    for (size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == '%' && format[i + 1] >= '1' && format[i + 1] <= '9') found.insert(format[i + 1]);
    return found;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every IDS_CTL_ identifier named in volaxctl's sources, with a file that names it.
std::map<std::string, std::string> IdentifiersInSources() {
    std::map<std::string, std::string> names;
    DIR* dir = opendir(VOLAXCTL_SOURCE_DIR);
    EXPECT_TRUE(dir != NULL) << VOLAXCTL_SOURCE_DIR;
    if (!dir) return names;
    const std::regex identifier("IDS_CTL_[A-Z0-9_]+");
    while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        if (file.size() < 4 || (file.substr(file.size() - 4) != ".cpp" && file.substr(file.size() - 2) != ".h")) continue;
        std::string text = ReadFile(std::string(VOLAXCTL_SOURCE_DIR) + "/" + file);
        for (std::sregex_iterator it(text.begin(), text.end(), identifier), end; it != end; ++it)
            names.emplace(it->str(), file);
    }
    closedir(dir);
    return names;
}

TEST(VolaxctlTexts, EveryIdentifierInTheSourcesHasItsEnglishText) {
    std::set<std::string> table;
    for (unsigned i = 0; i < kCtlTextCount; ++i) table.insert(kCtlTexts[i].name);
    std::map<std::string, std::string> used = IdentifiersInSources();
    EXPECT_GT(used.size(), 50u) << "the sources were not read";
    for (const auto& u : used) EXPECT_TRUE(table.count(u.first)) << u.first << " (in " << u.second << ") has no text in text_table.cpp";
}

// The string literals of a C++ source, each with its line, comments and character literals left out.
std::vector<std::pair<int, std::string>> StringLiterals(const std::string& text) {
    std::vector<std::pair<int, std::string>> found;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') ++line;
        else if (text.compare(i, 2, "//") == 0) i = text.find('\n', i) - 1;
        else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i);
            for (size_t k = i; k < end; ++k) line += text[k] == '\n';
            i = end + 1;
        } else if (c == '\'' || c == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != c; ++i) {
                if (text[i] == '\\') literal += text[i++];
                literal += text[i];
            }
            if (c == '"') found.emplace_back(line, literal);
        }
    }
    return found;
}

// What volaxctl says comes from the language modules: no message is an English literal in its
// sources. A literal is taken for a message when it holds two words in a row ("cannot open");
// volaxctl's command words and syntax ("port add [PORT] --destinations ...") are no message.
TEST(VolaxctlTexts, NoMessageIsWrittenInEnglishInTheSources) {
    struct KEPT {
        const char* file;
        const char* start;  // the literal's beginning
        const char* why;
    };
    const KEPT kept[] = {
        {"printer_commands.cpp", "*", "the printer description file that printer add installs"},
        {"report.cpp", "The registry key could not be found", "the system's text of a code it has none for"},
        {"job_service.cpp", "changing state", "a service state's key; IDS_CTL_SERVICE_STATES says it"},
        {"spool_commands.cpp", "spool folder: ", "spool show's first lines stay English: the setup reads them"},
        {"spool_commands.cpp", "made by runhaven: ", "spool show's first lines stay English: the setup reads them"},
        {"spool_commands.cpp", "undelivered jobs: ", "spool show's first lines stay English: the setup reads them"},
    };
    const std::regex words("[A-Za-z']{2,}[ ,;:]+[a-z']{2,}");
    const std::regex command("(enum|add|configure|delete|print|port|install|uninstall|printer|destination|jobs|spool|manager)"
                             "( (add|set|show|delete|remove-driver|print|list|pause|resume|retry|cancel|clean|start|stop|status))?"
                             "(([: ].*)?)");
    DIR* dir = opendir(VOLAXCTL_SOURCE_DIR);
    ASSERT_TRUE(dir != NULL) << VOLAXCTL_SOURCE_DIR;
    std::vector<std::string> files;
    while (dirent* entry = readdir(dir)) files.push_back(entry->d_name);
    closedir(dir);
    bool readSome = false;
    for (const std::string& file : files) {
        if (file.size() < 4 || file.substr(file.size() - 4) != ".cpp" || file == "text_table.cpp") continue;
        for (const auto& literal : StringLiterals(ReadFile(std::string(VOLAXCTL_SOURCE_DIR) + "/" + file))) {
            readSome = true;
            std::string text = literal.second;
            std::smatch parts;
            if (std::regex_match(text, parts, command)) text = parts[4].str();
            if (!std::regex_search(text, words)) continue;
            bool isKept = false;
            for (const KEPT& k : kept) isKept = isKept || (file == k.file && literal.second.rfind(k.start, 0) == 0);
            EXPECT_TRUE(isKept) << file << ":" << literal.first << ": \"" << literal.second
                                << "\" is English in the source; say it with a text of text_ids.h";
        }
    }
    EXPECT_TRUE(readSome) << "the sources were not read";
}

TEST(VolaxctlTexts, EveryTextIsInBothModulesWithTheSamePlaceholders) {
    host::Resources enu = LanguageResources("ENU"), deu = LanguageResources("DEU");
    std::set<unsigned> ids;
    for (unsigned i = 0; i < kCtlTextCount; ++i) {
        const CtlTEXT& t = kCtlTexts[i];
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(ids.insert(t.id).second) << "two texts share " << t.id;
        EXPECT_TRUE(t.id >= 700 && t.id < 1400) << t.id << " lies outside volaxctl's ranges (text_ids.h)";
        EXPECT_EQ(ModuleString(enu, t.id), t.english) << "VOLAX.ENU and the built-in English differ";
        std::string german = ModuleString(deu, t.id);
        EXPECT_NE(german, "\x01missing") << "VOLAX.DEU lacks it";
        EXPECT_NE(german, t.english) << "VOLAX.DEU has it in English";
        EXPECT_EQ(Placeholders(german), Placeholders(t.english)) << "German: " << german;
        // LoadString would cut a longer one short, in the middle of a help text.
        EXPECT_LE(std::string(t.english).size(), kCtlTextLimit);
        EXPECT_LE(german.size(), kCtlTextLimit);
    }
}

// Why a job failed, as the window and volaxctl jobs say it: each code's format in both modules,
// VOLAX.ENU's the built-in English, VOLAX.DEU's German (a format of nothing but placeholders
// and punctuation stays as it is), with the same placeholders.
TEST(ReasonTexts, EveryReasonIsInBothModulesWithTheSamePlaceholders) {
    host::Resources enu = LanguageResources("ENU"), deu = LanguageResources("DEU");
    std::set<unsigned> ids;
    const std::regex letters("[A-Za-z]{2,}");
    for (const jobmanager::ReasonTEXT& t : jobmanager::ReasonTexts()) {
        SCOPED_TRACE(t.code);
        EXPECT_TRUE(ids.insert(t.id).second) << "two reasons share " << t.id;
        EXPECT_EQ(ModuleString(enu, t.id), t.english) << "VOLAX.ENU and the built-in English differ";
        std::string german = ModuleString(deu, t.id);
        EXPECT_NE(german, "\x01missing") << "VOLAX.DEU lacks it";
        if (std::regex_search(std::string(t.english), letters)) EXPECT_NE(german, t.english) << "VOLAX.DEU has it in English";
        EXPECT_EQ(Placeholders(german), Placeholders(t.english)) << "German: " << german;
    }
}

}  // namespace
