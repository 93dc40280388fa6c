// A number setting that cannot be used as it was set: the value used instead, and one sentence
// for the log saying what the setting held and what is used.
#include <gtest/gtest.h>

#include "jobmanager/core/setting_rules.h"

namespace {

using jobmanager::CheckNumber;
using jobmanager::NumberFOUND;
using jobmanager::NumberRULE;

// Builds a finding that holds a number; text stays as NumberFOUND constructs it, since only kind
// and number are set here.
NumberFOUND Number(DWORD n) {
    NumberFOUND f;
    f.kind = NumberFOUND::kNumber;
    f.number = n;
    return f;
}
NumberFOUND Text(const char* text) {
    NumberFOUND f;
    f.kind = NumberFOUND::kText;
    f.text = text;
    return f;
}
// For kinds that carry no value of their own, such as kMissing and kOtherType.
NumberFOUND OfKind(NumberFOUND::Kind kind) {
    NumberFOUND f;
    f.kind = kind;
    return f;
}

TEST(SettingRules, AValueOutOfItsRangeOrNoNumberIsReplacedAndSaidOnce) {
    // After the name come the default, the least and the greatest value. A number out of range
    // goes to the nearer bound, not the default: IoTimeout 99 gives 100, while text gives 60000.
    const NumberRULE deliveries = {"MaxDeliveries", 0, 0, 16}, timeout = {"IoTimeout", 60000, 100, 3600000},
                     limit = {"RetryLimit", 20, 1, 1000000};
    struct Case {
        const NumberRULE* rule;
        NumberFOUND found;
        // DWORD is unsigned, so 0xFFFFFFFF counts as 4294967295 and is cut to the maximum 16, not
        // taken for -1.
        DWORD used;
        const char* problem;
    } cases[] = {
        {&deliveries, OfKind(NumberFOUND::kMissing), 0, ""},
        {&deliveries, Number(16), 16, ""},
        {&deliveries, Number(0), 0, ""},
        {&deliveries, Number(0xFFFFFFFFu), 16, "the setting MaxDeliveries is 4294967295, more than 16; 16 is used"},
        {&timeout, Text("fast"), 60000, "the setting IoTimeout is \"fast\", not a number; 60000 (its default) is used"},
        {&timeout, Text("a\r\nb"), 60000, "the setting IoTimeout is \"a\\x0D\\x0Ab\", not a number; 60000 (its default) is used"},
        {&timeout, OfKind(NumberFOUND::kOtherType), 60000,
         "the setting IoTimeout is not a number (REG_DWORD); 60000 (its default) is used"},
        {&timeout, Number(99), 100, "the setting IoTimeout is 99, less than 100; 100 is used"},
        {&limit, Number(0), 1, "the setting RetryLimit is 0, less than 1; 1 is used"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a usable or missing setting passes only if CheckNumber empties
        // the string; untouched, it would still read "left over".
        std::string problem = "left over";
        EXPECT_EQ(CheckNumber(*c.rule, c.found, &problem), c.used) << c.problem;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(problem.find("; ;"), std::string::npos);
    }
}

}  // namespace
