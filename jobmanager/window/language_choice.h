// Which language module runhaven's window takes its texts from: the one "/LANG=XXX" (or
// "/LANG XXX") names on the command line, else the system's language, as the port monitor
// chooses, else English ("VOLAX.ENU"). A language is its three-letter abbreviation (DEU, ENU,
// FRA); anything else in /LANG is no language and is passed over.
#pragma once

#include <string>
#include <vector>

namespace runhaven {

// The language /LANG names, in capitals; "" when the command line has none that is usable.
std::string LanguageOption(const char* commandLine);
// The file names to try, in order, none twice: "VOLAX.<option>", "VOLAX.<system>", "VOLAX.ENU".
std::vector<std::string> LanguageModuleNames(const std::string& option, const std::string& system);

}  // namespace runhaven
