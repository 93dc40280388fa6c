// volaxctl's texts in the language modules: every text identifier its sources use has its
// English text built in and a string in both modules, VOLAX.ENU's the same as the built-in one
// and VOLAX.DEU's German, with the same placeholders.
#include "language_modules.h"

#include "tools/volaxctl/text_table.h"

#include <dirent.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

TEST(VolaxctlTexts, EveryTextIsInBothModulesWithTheSamePlaceholders) {
    host::Resources enu = LanguageResources("ENU"), deu = LanguageResources("DEU");
    std::set<unsigned> ids;
    for (unsigned i = 0; i < kCtlTextCount; ++i) {
        const CtlTEXT& t = kCtlTexts[i];
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(ids.insert(t.id).second) << "two texts share " << t.id;
        EXPECT_TRUE(t.id >= 700 && t.id < 1200) << t.id << " lies outside volaxctl's ranges (text_ids.h)";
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

}  // namespace
