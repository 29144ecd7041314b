/*
 * Checks the configuration and state folders against sets of environment values: an absolute XDG
 * path wins, an unset, empty or relative one gives way to the usual folder below HOME, and with
 * neither XDG paths nor HOME both end in the temporary folder.
 */
#include "platform/UserFolders.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UserFolders, FromTheXdgVariablesElseBelowHome) {
    struct Case {
        const char* xdgConfig;
        const char* xdgState;
        const char* home;
        std::filesystem::path config;
        std::filesystem::path state;
    } cases[] = {
        {"/x/config", "/x/state", "/home/u", "/x/config/vorlane", "/x/state/vorlane"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/vorlane", "/home/u/.local/state/vorlane"},
        {"", "", "/home/u", "/home/u/.config/vorlane", "/home/u/.local/state/vorlane"},
        {"relative/config", "relative/state", "/home/u", "/home/u/.config/vorlane", "/home/u/.local/state/vorlane"},
        {nullptr, nullptr, nullptr, std::filesystem::temp_directory_path() / "vorlane",
         std::filesystem::temp_directory_path() / "vorlane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgConfig ? c.xdgConfig : "(unset)") + " " + (c.home ? c.home : "(no home)"));
        // Each row gives all three variables before it asks for a folder, so a row does not depend
        // on the values of the one before.
        const ScopedVariable config("XDG_CONFIG_HOME", c.xdgConfig);
        const ScopedVariable state("XDG_STATE_HOME", c.xdgState);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(platform::userConfigFolder(), c.config);
        EXPECT_EQ(platform::userStateFolder(), c.state);
    }
}

} // namespace
