/*
 * Opens the first language module that loads from the program's folder and answers every lookup
 * from it, or from the program's own resources. The module is settled once, in the constructor;
 * the const lookups only read it. List and Words are built on Text, so they share its fallback.
 */
#include "jobmanager/window/window_texts.h"

#include "jobmanager/win32/settings.h"
#include "jobmanager/core/language_choice.h"
#include "resources/resource_ids.h"

namespace runhaven {

WindowTexts::WindowTexts(HINSTANCE own, const std::string& language) : own_(own) {
    std::string folder = ProgramFolder();
    for (const std::string& name : jobmanager::LanguageModuleNames(language, jobmanager::SystemLanguage())) {
        // Resources only, without an entry point: nothing of it runs.
        module_ = LoadLibraryA((folder + "\\" + name).c_str());
        if (module_) {
            name_ = name;
            break;
        }
    }
}

WindowTexts::~WindowTexts() {
    if (module_) FreeLibrary(module_);
}

std::string WindowTexts::Text(UINT id) const {
    char text[RES_LONG_TEXT];
    int n = module_ ? LoadStringA(module_, id, text, sizeof text) : 0;
    // LoadStringA returns 0 for a missing string, so the fallback is made text by text.
    if (n <= 0) n = LoadStringA(own_, id, text, sizeof text);
    return n > 0 ? std::string(text, (size_t)n) : std::string();
}

std::vector<std::string> WindowTexts::List(UINT id) const {
    std::vector<std::string> parts;
    std::string text = Text(id);
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        // "a||b" gives "a", "", "b"; an empty text gives one empty part, so the list has at least
        // one element.
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

RowWORDS WindowTexts::Words() const {
    return jobmanager::WordsFrom([this](unsigned id) { return Text(id); });
}

HMENU WindowTexts::Menu(UINT id) const {
    HMENU menu = module_ ? LoadMenuA(module_, MAKEINTRESOURCEA(id)) : NULL;
    if (!menu) menu = LoadMenuA(own_, MAKEINTRESOURCEA(id));
    return menu;
}

}  // namespace runhaven
