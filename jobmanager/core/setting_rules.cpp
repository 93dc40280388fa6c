/*
 * Settles one number setting and words its log sentence in a single pass: a value found without a
 * number leaves early with the default, while a number goes on to the two range tests.
 */
#include "jobmanager/core/setting_rules.h"

#include "jobmanager/core/job_record.h"

namespace jobmanager {

DWORD CheckNumber(const NumberRULE& rule, const NumberFOUND& found, std::string* problem) {
    // Cleared first, so the returns that set no sentence leave it empty whatever the caller passed
    // in.
    problem->clear();
    std::string setting = std::string("the setting ") + rule.name;
    std::string fallback = std::to_string(rule.byDefault) + " (its default) is used";
    switch (found.kind) {
    case NumberFOUND::kMissing:
        return rule.byDefault;
    case NumberFOUND::kText:
        *problem = setting + " is \"" + EscapeText(found.text) + "\", not a number; " + fallback;
        return rule.byDefault;
    case NumberFOUND::kOtherType:
        *problem = setting + " is not a number (REG_DWORD); " + fallback;
        return rule.byDefault;
    case NumberFOUND::kNumber:
        break;
    }
    // Both limits are themselves allowed: with least 5 and most 60, 3 gives 5, 60 stays 60 and 61
    // gives 60. The default is returned without passing these tests.
    if (found.number < rule.least) {
        *problem = setting + " is " + std::to_string(found.number) + ", less than " + std::to_string(rule.least) + "; " +
                   std::to_string(rule.least) + " is used";
        return rule.least;
    }
    if (found.number > rule.most) {
        *problem = setting + " is " + std::to_string(found.number) + ", more than " + std::to_string(rule.most) + "; " +
                   std::to_string(rule.most) + " is used";
        return rule.most;
    }
    return found.number;
}

}  // namespace jobmanager
