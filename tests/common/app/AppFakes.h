#pragma once

// Fakes of what the main program's start-up and commands ask: project settings in a map, the
// plug-in's access level and messages written down.

#include "common/app/dialogs/PasswordCommands.h"
#include "common/app/state/SettingsAccess.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Whether `expected` appears in `lines` in this order (other lines may stand between).
inline bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

class MapSettings : public SettingsAccess {
public:
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) override {
        const auto found = values.find(name(section, key));
        return found == values.end() ? std::string(defaultValue) : found->second;
    }
    void write(std::string_view section, std::string_view key, std::string_view value) override {
        values[name(section, key)] = std::string(value);
        ++writes;
    }
    static std::string name(std::string_view section, std::string_view key) {
        return std::string(section) + "/" + std::string(key);
    }

    std::map<std::string, std::string> values;
    int writes = 0;
};

class RecordingAccess : public AccessCalls {
public:
    void setPwdLevel(int16_t value) override { level = value; }
    int16_t getPwdLevel() override { return level; }
    bool showPassLevelOKMesBox() override { return confirmLogin; }
    void runtimeMessage(int32_t number, std::string_view text) override {
        messages.push_back(std::to_string(number) + (text.empty() ? "" : " " + std::string(text)));
    }

    int16_t level = 0;
    bool confirmLogin = true;
    std::vector<std::string> messages;
};
