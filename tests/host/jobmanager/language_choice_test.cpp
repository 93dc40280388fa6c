// The language of runhaven's window and of volaxctl, one rule for both: /LANG names it, else the
// system's language, else English; only a three-letter language is taken, so /LANG cannot name
// another file.
#include <gtest/gtest.h>

#include "jobmanager/core/language_choice.h"

namespace {

using jobmanager::LanguageModuleNames;
using jobmanager::LanguageOption;
using jobmanager::LanguageWords;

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

// volaxctl takes its arguments one by one: how many of them are the option, and its language.
TEST(LanguageChoiceTest, TheOptionAmongArguments) {
    struct Case {
        const char* word;
        const char* next;
        int taken;
        const char* language;
    } cases[] = {
        {"/LANG=DEU", "port", 1, "DEU"},
        {"/lang:fra", nullptr, 1, "FRA"},
        {"/LANG", "deu", 2, "DEU"},
        {"/Lang", "-h", 2, ""},         // the next word is its value, though no language
        {"/LANG", nullptr, 0, ""},      // nothing after it: an argument like any other
        {"/LANG=..\\x", nullptr, 1, ""},  // taken, but no file is named by it
        {"/LANG=DEUT", nullptr, 1, ""},
        {"/LANGUAGE=DEU", nullptr, 0, ""},
        {"port", "/LANG=DEU", 0, ""},
    };
    for (const Case& c : cases) {
        std::string language = "unchanged";
        EXPECT_EQ(LanguageWords(c.word, c.next, &language), c.taken) << c.word;
        EXPECT_EQ(language, c.language) << c.word;
    }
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
