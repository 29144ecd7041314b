/*
 * Works out where the user's settings and state belong, trying the XDG variable, then the home
 * folder, then the temporary folder. The paths are only computed; no folder is created here.
 */
#include "platform/UserFolders.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr const char* ourName = "vorlane";

// The folder that `variable` names, else `homeRelative` below the home folder.
std::filesystem::path userFolder(const char* variable, const std::filesystem::path& homeRelative) {
    if (const char* value = std::getenv(variable); value && *value) {
        const std::filesystem::path folder(value);
        if (folder.is_absolute()) {
            return folder / ourName;
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / homeRelative / ourName;
    }
    // With an error code the call returns an empty path on failure instead of throwing.
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / ourName;
}

} // namespace

std::filesystem::path userConfigFolder() {
    return userFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path userStateFolder() {
    return userFolder("XDG_STATE_HOME", std::filesystem::path(".local") / "state");
}

} // namespace platform
