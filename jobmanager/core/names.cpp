/*
 * Folds and compares names one char at a time, so both functions agree on which names are equal.
 */
#include "jobmanager/core/names.h"

#include <ctype.h>

namespace jobmanager {

std::string Lower(const std::string& text) {
    std::string out = text;
    // tolower needs an unsigned char value; a negative char would be undefined.
    for (char& c : out) c = (char)tolower((unsigned char)c);
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

}  // namespace jobmanager
