// What runhaven does with a number setting an administrator set: a value in its range is
// used; any other (out of range, a word where a number belongs, a value of the wrong type)
// gives the nearest value in range, or the default, and one sentence for the log that names
// the setting, what it held and what is used instead.
#pragma once

#include "winapi.h"

#include <string>

namespace jobmanager {

struct NumberRULE {
    const char* name;  // the registry value
    DWORD byDefault;
    DWORD least, most;
};

// How the value was found in the registry.
struct NumberFOUND {
    enum Kind { kMissing, kNumber, kText, kOtherType } kind = kMissing;
    DWORD number = 0;  // kNumber: the REG_DWORD, or the digits of a REG_SZ
    std::string text;  // kText: the REG_SZ that is no number
};

// The value to use; `*problem` gets the sentence for the log, or "" when the value is used
// as it was set (or was not set).
DWORD CheckNumber(const NumberRULE& rule, const NumberFOUND& found, std::string* problem);

}  // namespace jobmanager
