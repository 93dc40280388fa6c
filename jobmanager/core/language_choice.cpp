/*
 * Finds the texts' language by taking the command line apart into words, letting the word parser
 * decide which of them form a language option, and turning the result into candidate file names.
 * The parser tells its caller how many words it used, even for a bad value, so the scan steps over
 * them. The three-letter check runs on option values and again on the names' parts, which keeps
 * path characters out of a file name.
 */
#include "jobmanager/core/language_choice.h"

#include "winapi.h"

#include <ctype.h>
#include <string.h>

namespace jobmanager {

namespace {

// Three letters and nothing else, so that the name stays a file beside the program.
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

int LanguageWords(const std::string& word, const char* next, std::string* language) {
    // Compared in capitals but cut from `word`, which has the same length; "/lang=deu" gives the
    // value "deu", later "DEU".
    std::string upper = Upper(word), value;
    int taken = 0;
    if (upper.compare(0, 6, "/LANG=") == 0 || upper.compare(0, 6, "/LANG:") == 0) {
        value = word.substr(6);
        taken = 1;
    } else if (upper == "/LANG" && next) {
        value = next;
        taken = 2;
    }
    *language = taken && IsLanguage(value) ? Upper(value) : std::string();
    return taken;
}

std::string LanguageOption(const char* commandLine) {
    // The line's words, split at blanks and tabs as the programs see them.
    std::vector<std::string> words;
    // A std::string must not be built from a null pointer.
    std::string line = commandLine ? commandLine : "";
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    std::string found;
    for (size_t i = 0; i < words.size();) {
        std::string language;
        int taken = LanguageWords(words[i], i + 1 < words.size() ? words[i + 1].c_str() : NULL, &language);
        // An unusable later option leaves an earlier one standing: "/LANG=DEU /LANG=X1" gives
        // "DEU".
        if (!language.empty()) found = language;  // the last one given counts
        i += taken ? (size_t)taken : 1;
    }
    return found;
}

std::string SystemLanguage() {
    char system[16];
    // A failed call returns 0 and leaves the buffer unset, so it is made an empty string here.
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, system, sizeof system) <= 0) system[0] = 0;
    system[sizeof system - 1] = 0;
    return system;
}

std::vector<std::string> LanguageModuleNames(const std::string& option, const std::string& system) {
    std::vector<std::string> names;
    for (const std::string& language : {option, Upper(system), std::string("ENU")}) {
        if (!IsLanguage(language)) continue;
        std::string name = "VOLAX." + Upper(language);
        bool twice = false;
        // Option "DEU" with system "deu" gives "VOLAX.DEU" once, then "VOLAX.ENU"; an empty option
        // was already skipped above.
        for (const std::string& n : names) twice = twice || n == name;
        if (!twice) names.push_back(name);
    }
    return names;
}

}  // namespace jobmanager
