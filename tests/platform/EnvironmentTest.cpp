/*
 * Puts one variable of the test's own process through unset, empty and filled values, and checks
 * that environmentVariable gives nullopt for an unset variable or a null name but an empty string
 * for an empty value.
 */
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

TEST(EnvironmentVariable, TellsAnEmptyValueFromAnUnsetVariable) {
    const char* name = "VORLANE_ENVIRONMENT_TEST";
    struct Case {
        std::optional<std::string> set;
    };
    const Case cases[] = {{std::nullopt}, {""}, {"on"}, {"a b=c"}};
    for (const Case& c : cases) {
        if (c.set) {
            // The 1 lets setenv replace the value left by the case before.
            setenv(name, c.set->c_str(), 1);
        } else {
            unsetenv(name);
        }
        EXPECT_EQ(platform::environmentVariable(name), c.set) << c.set.value_or("(unset)");
    }
    unsetenv(name);
    EXPECT_EQ(platform::environmentVariable(nullptr), std::nullopt);
}
