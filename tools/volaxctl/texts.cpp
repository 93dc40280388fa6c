#include "texts.h"

#include "loader.h"
#include "text_table.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>

#include <vector>

namespace {

HMODULE languageModule = NULL;
std::string languageName;

// Three letters and nothing else, so that the name stays a file beside volaxctl.exe.
bool IsLanguage(const std::string& text) {
    if (text.size() != 3) return false;
    for (char c : text)
        if ((unsigned char)c >= 0x80 || !isalpha((unsigned char)c)) return false;
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

const char* English(unsigned id) {
    for (unsigned i = 0; i < kCtlTextCount; ++i)
        if (kCtlTexts[i].id == id) return kCtlTexts[i].english;
    return "";
}

}  // namespace

void ChooseLanguage(int* argc, char** argv) {
    std::string chosen;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        std::string word = argv[i], upper = Upper(word), value;
        if (upper.compare(0, 6, "/LANG=") == 0 || upper.compare(0, 6, "/LANG:") == 0) {
            value = word.substr(6);
        } else if (upper == "/LANG" && i + 1 < *argc) {
            value = argv[++i];
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (IsLanguage(value)) chosen = Upper(value);
    }
    *argc = kept;
    argv[kept] = NULL;

    char system[16];
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, system, sizeof system) <= 0) system[0] = 0;
    system[sizeof system - 1] = 0;
    std::vector<std::string> names;
    for (const std::string& language : {chosen, Upper(system), std::string("ENU")}) {
        std::string name = "VOLAX." + language;
        bool twice = false;
        for (const std::string& n : names) twice = twice || n == name;
        if (IsLanguage(language) && !twice) names.push_back(name);
    }
    std::string folder = ProgramDirectory();
    for (const std::string& name : names) {
        // Resources only, without an entry point: nothing of it runs.
        languageModule = LoadLibraryA((folder + name).c_str());
        if (languageModule) {
            languageName = name;
            return;
        }
    }
}

std::string LanguageModuleName() { return languageName; }

std::string Say(unsigned id, std::initializer_list<std::string> values) {
    char loaded[kCtlTextLimit + 1];
    int n = languageModule ? LoadStringA(languageModule, id, loaded, sizeof loaded) : 0;
    std::string format = n > 0 ? std::string(loaded, (size_t)n) : English(id);
    std::vector<std::string> fill(values);
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        char next = i + 1 < format.size() ? format[i + 1] : 0;
        if (format[i] == '%' && next >= '1' && next <= '9' && (size_t)(next - '1') < fill.size()) {
            text += fill[next - '1'];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

void SayLine(unsigned id, std::initializer_list<std::string> values) { printf("%s\n", Say(id, values).c_str()); }

const jobmanager::RowWORDS& ShownWords() {
    static const jobmanager::RowWORDS words = jobmanager::WordsFrom([](unsigned id) { return Say(id); });
    return words;
}

std::vector<std::string> Headings(unsigned id, size_t count) {
    std::string text = Say(id);
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < count) {
        size_t bar = text.find('|', start);
        parts.push_back(start <= text.size() ? text.substr(start, bar == std::string::npos ? std::string::npos : bar - start) : "");
        start = bar == std::string::npos ? text.size() + 1 : bar + 1;
    }
    return parts;
}
