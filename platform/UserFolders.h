#pragma once

// The per-user folders of this system: settings that the program writes for the user, and state
// such as a log that cannot go into the project.

#include <filesystem>

namespace platform {

// "$XDG_CONFIG_HOME/vorlane", else "~/.config/vorlane".
std::filesystem::path userConfigFolder();

// "$XDG_STATE_HOME/vorlane", else "~/.local/state/vorlane".
std::filesystem::path userStateFolder();

// Both fall back to "vorlane" in the temporary folder when the home folder is unknown too. A
// relative folder in an XDG variable counts as unset, as the convention asks: it would name a
// different place for every working folder.

} // namespace platform
