/*
 * Checks that IsPortKeyName accepts spaces, dots and colons but refuses NULL, an empty name and a
 * backslash anywhere, which would reach another key.
 */
#include <gtest/gtest.h>

#include "core/monitor_key.h"

TEST(PortNameTest, OnlyNamesOfOneKeyPass) {
    struct Case {
        const char* name;
        BOOL ok;
    } cases[] = {{"VOLAX1", TRUE},         {"LPT1:", TRUE},       {"a b.TPL", TRUE}, {"", FALSE},
                 {"VOLAX1\\Sub", FALSE}, {"..\\..\\x", FALSE}, {"\\", FALSE},     {"x\\", FALSE}};
    for (const Case& c : cases) EXPECT_EQ(IsPortKeyName(c.name), c.ok) << c.name;
    EXPECT_FALSE(IsPortKeyName(NULL));
}
