// Which language module runhaven's window and volaxctl take their texts from: the one
// "/LANG=XXX" (or "/LANG:XXX", "/LANG XXX") names on the command line, else the system's
// language, as the port monitor chooses, else English ("VOLAX.ENU"). A language is its
// three-letter abbreviation (DEU, ENU, FRA); anything else in /LANG is no language and is passed
// over, so that /LANG cannot name another file. One rule for both programs.
#pragma once

#include <string>
#include <vector>

namespace jobmanager {

// Whether `word` (and `next`, the word after it; null when there is none) are a /LANG option:
// 0 when not, else how many words it takes, 1 ("/LANG=XXX", "/LANG:XXX") or 2 ("/LANG XXX").
// `*language` gets the language in capitals, "" when the value is none.
int LanguageWords(const std::string& word, const char* next, std::string* language);
// The language /LANG names on a command line, in capitals; "" when it has none that is usable.
// The last usable one counts.
std::string LanguageOption(const char* commandLine);
// The system's language ("DEU"), as the port monitor reads it; "" when the system says none.
std::string SystemLanguage();
// The file names to try, in order, none twice: "VOLAX.<option>", "VOLAX.<system>", "VOLAX.ENU".
std::vector<std::string> LanguageModuleNames(const std::string& option, const std::string& system);

}  // namespace jobmanager
