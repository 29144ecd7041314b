#pragma once

// The project settings (config.ini) as the main program's own code reads and writes them: through
// the plug-in library in a run, through a map in tests.

#include <string>
#include <string_view>

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    virtual std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) = 0;
    virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;
};

// Over piGetProjectIniString and piWriteProjectIniString; 8-bit texts are Windows-1252.
class ProjectSettingsAccess : public SettingsAccess {
public:
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) override;
    void write(std::string_view section, std::string_view key, std::string_view value) override;
};
