/*
 * Passes project settings on to the plug-in library, reading with 8-bit texts and writing with
 * UTF-16 ones.
 */
#include "common/app/state/SettingsAccess.h"

#include "interfaces/PlugIn.h"
#include "platform/Codec.h"

// A string_view need not end in a zero, so each is copied; the copies live until the call's result
// is returned.
std::string ProjectSettingsAccess::read(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return piGetProjectIniString(std::string(section).c_str(), std::string(key).c_str(),
                                 std::string(defaultValue).c_str());
}

void ProjectSettingsAccess::write(std::string_view section, std::string_view key, std::string_view value) {
    piWriteProjectIniString(platform::windows1252ToUtf16(section), platform::windows1252ToUtf16(key),
                            platform::windows1252ToUtf16(value));
}
