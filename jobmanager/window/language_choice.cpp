#include "jobmanager/window/language_choice.h"

#include <ctype.h>
#include <string.h>

namespace runhaven {

namespace {

// Three letters and nothing else, so that the name stays a file beside runhaven.exe.
bool IsLanguage(const std::string& text) {
    if (text.size() != 3) return false;
    for (char c : text)
        if (!isalpha((unsigned char)c) || (unsigned char)c >= 0x80) return false;
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

}  // namespace

std::string LanguageOption(const char* commandLine) {
    std::string line = commandLine ? commandLine : "";
    std::string found;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        std::string word = line.substr(at, end - at);
        at = end;
        std::string upper = Upper(word);
        std::string value;
        if (upper.compare(0, 6, "/LANG=") == 0 || upper.compare(0, 6, "/LANG:") == 0) {
            value = word.substr(6);
        } else if (upper == "/LANG") {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            size_t next = at;
            while (next < line.size() && line[next] != ' ' && line[next] != '\t') ++next;
            value = line.substr(at, next - at);
            at = next;
        } else {
            continue;
        }
        if (IsLanguage(value)) found = Upper(value);  // the last one given counts
    }
    return found;
}

std::vector<std::string> LanguageModuleNames(const std::string& option, const std::string& system) {
    std::vector<std::string> names;
    for (const std::string& language : {option, Upper(system), std::string("ENU")}) {
        if (!IsLanguage(language)) continue;
        std::string name = "VOLAX." + Upper(language);
        bool twice = false;
        for (const std::string& n : names) twice = twice || n == name;
        if (!twice) names.push_back(name);
    }
    return names;
}

}  // namespace runhaven
