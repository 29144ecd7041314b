#pragma once

// The project settings file "config.ini" in the project folder. The plug-in and the main program
// read and write it only through these two accessors.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

// The value as 8-bit text, at most 499 characters; `defaultValue` when the file or key is missing.
std::string getProjectIniString(std::string_view section, std::string_view key, std::string_view defaultValue);

void writeProjectIniString(std::u16string_view section, std::u16string_view key, std::u16string_view value);

// The settings files that a run found missing and logged so, once each.
struct MissingProjectIniReports {
    std::mutex mutex;
    std::set<std::filesystem::path> reported;
};
// The current run's.
MissingProjectIniReports& missingProjectIniReports();
