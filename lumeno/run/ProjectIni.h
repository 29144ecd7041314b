#pragma once

// The project settings file "config.ini" in the project folder. The plug-in and the main program
// read and write it only through these two accessors.

#include "platform/ProfileFile.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

// The value as 8-bit text, at most 499 characters; `defaultValue` when the file or key is missing.
std::string getProjectIniString(std::string_view section, std::string_view key, std::string_view defaultValue);

void writeProjectIniString(std::u16string_view section, std::u16string_view key, std::u16string_view value);

// A run's view of its settings file: the file as last read, which every read answers from until
// the file changes, and the settings files that the run found missing and logged so, once each.
struct ProjectIniState {
    platform::ProfileFileCache file;
    std::mutex mutex;
    std::set<std::filesystem::path> reported;
};
// The current run's.
ProjectIniState& projectIniState();
