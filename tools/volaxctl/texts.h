// The language of what volaxctl says: its texts come from the language module beside it
// ("VOLAX.<language>", as runhaven's window and the port dialog take theirs), chosen by the rule
// runhaven's window follows too (jobmanager/core/language_choice.h): the language "/LANG=XXX"
// (or "/LANG XXX") names, else the system's language, else English (VOLAX.ENU); without any
// module, the English built into volaxctl.
#pragma once

#include "jobmanager/core/shown_words.h"

#include <initializer_list>
#include <string>
#include <vector>

// Takes every "/LANG=XXX", "/LANG:XXX" and "/LANG XXX" out of the arguments (the last usable one
// counts; a value of other than three letters is passed over) and loads the module. Called once,
// before the command line is parsed.
void ChooseLanguage(int* argc, char** argv);

// The file name of the module the texts come from ("VOLAX.DEU"); "" when they are the built-in
// English ones.
std::string LanguageModuleName();

// Text `id` (text_ids.h) with %1 ... %9 replaced by `values` in order; a placeholder without a
// value stays as it is.
std::string Say(unsigned id, std::initializer_list<std::string> values = {});

// Say(...) and a line end on stdout.
void SayLine(unsigned id, std::initializer_list<std::string> values = {});

// The words of jobs' and destinations' states (and kinds, sizes) in the chosen language: the
// same table runhaven's window shows them from.
const jobmanager::RowWORDS& ShownWords();

// The column headings of text `id`, separated by '|': exactly `count` of them (missing ones empty).
std::vector<std::string> Headings(unsigned id, size_t count);
