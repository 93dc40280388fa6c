#include "texts.h"

#include "loader.h"
#include "text_table.h"

#include "jobmanager/core/language_choice.h"

#include <windows.h>

#include <stdio.h>

#include <vector>

namespace {

HMODULE languageModule = NULL;
std::string languageName;

const char* English(unsigned id) {
    for (unsigned i = 0; i < kCtlTextCount; ++i)
        if (kCtlTexts[i].id == id) return kCtlTexts[i].english;
    return "";
}

}  // namespace

void ChooseLanguage(int* argc, char** argv) {
    std::string chosen;
    int kept = 1;
    for (int i = 1; i < *argc;) {
        std::string language;
        int taken = jobmanager::LanguageWords(argv[i], i + 1 < *argc ? argv[i + 1] : NULL, &language);
        if (!taken) {
            argv[kept++] = argv[i++];
            continue;
        }
        if (!language.empty()) chosen = language;  // the last usable one counts
        i += taken;
    }
    *argc = kept;
    argv[kept] = NULL;

    std::string folder = ProgramDirectory();
    for (const std::string& name : jobmanager::LanguageModuleNames(chosen, jobmanager::SystemLanguage())) {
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
