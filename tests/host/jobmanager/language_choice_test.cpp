// The language of runhaven's window: /LANG names it, else the system's language, else English;
// only a three-letter language is taken, so /LANG cannot name another file.
#include <gtest/gtest.h>

#include "jobmanager/window/language_choice.h"

namespace {

using runhaven::LanguageModuleNames;
using runhaven::LanguageOption;

TEST(LanguageChoiceTest, TheOptionAsTyped) {
    struct Case {
        const char* line;
        const char* language;
    } cases[] = {
        {"", ""},
        {"-h", ""},
        {"/LANG=DEU", "DEU"},
        {"-h /lang=deu", "DEU"},
        {"/Lang:fra -h", "FRA"},
        {"/LANG DEU -h", "DEU"},
        {"/LANG\tENU", "ENU"},
        {"/LANG", ""},                   // nothing after it
        {"/LANG -h", ""},                // the next option is no language
        {"/LANG=DE", ""},                // not three letters
        {"/LANG=DEUT", ""},
        {"/LANG=..\\x", ""},             // no path, however short
        {"/LANG=D1U", ""},
        {"/LANGUAGE=DEU", ""},           // another option
        {"/LANG=DEU /LANG=ENU", "ENU"},  // the last one counts
        {"/LANG=DEU /LANG=xx", "DEU"},   // an unusable one does not undo a usable one
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageOption(c.line), c.language) << c.line;
    EXPECT_EQ(LanguageOption(nullptr), "");
}

TEST(LanguageChoiceTest, TheModulesTriedInOrder) {
    typedef std::vector<std::string> Names;
    EXPECT_EQ(LanguageModuleNames("", "DEU"), (Names{"VOLAX.DEU", "VOLAX.ENU"}));
    EXPECT_EQ(LanguageModuleNames("DEU", "ENU"), (Names{"VOLAX.DEU", "VOLAX.ENU"}));
    EXPECT_EQ(LanguageModuleNames("FRA", "deu"), (Names{"VOLAX.FRA", "VOLAX.DEU", "VOLAX.ENU"}));
    EXPECT_EQ(LanguageModuleNames("", "ENU"), (Names{"VOLAX.ENU"}));
    EXPECT_EQ(LanguageModuleNames("", ""), (Names{"VOLAX.ENU"})) << "no system language";
    EXPECT_EQ(LanguageModuleNames("", "x\\y"), (Names{"VOLAX.ENU"}));
}

}  // namespace
