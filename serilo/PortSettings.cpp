/*
 * Looks up whole-number settings in two ini files, the user's before the tool folder's, and turns
 * a version text into serial values. Reads share one lookup that returns the text with the file it
 * came from, so that an odd value can be traced to its source. Writes go to the user's file alone,
 * whose value from then on hides the tool folder's for that key. The version text is split by
 * position, and the numbers it yields are not range-checked here.
 */
#include "serilo/PortSettings.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/ProfileFile.h"
#include "platform/SerialPort.h"
#include "platform/UserFolders.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace serilo {

namespace {

constexpr const char* section = "General";
// A value no settings file holds, to tell a missing key from an empty value.
constexpr const char* missingValue = "\x01missing\x01";

} // namespace

SettingsFile::SettingsFile(std::filesystem::path userFile, std::filesystem::path toolFile, Tracer trace)
    : userFile_(std::move(userFile)), toolFile_(std::move(toolFile)), trace_(std::move(trace)) {}

// An empty value counts as found and hides the second file's, since only the marker text means a
// missing key. The entry points at a path member, so it must not outlive this object.
std::optional<SettingsFile::Entry> SettingsFile::find(const std::string& key) const {
    for (const std::filesystem::path* file : {&userFile_, &toolFile_}) {
        if (file->empty()) {
            continue;
        }
        std::string text = platform::readProfileString(*file, section, key, missingValue);
        if (text != missingValue) {
            return Entry{std::move(text), file};
        }
    }
    return std::nullopt;
}

// The range is checked before the syntax, so a value gets at most one report. With a range of 1 to
// 7, "COM1" reads as 0 and gives the default; "12x" without limits is reported but still gives 12.
int SettingsFile::readInt(const std::string& key, int defaultValue, int lowest, int highest) const {
    const std::optional<Entry> entry = find(key);
    if (!entry) {
        return defaultValue;
    }
    const int value = platform::atoiC(entry->text);
    if (value < lowest || value > highest) {
        report(*entry, key,
               platform::formatC("liegt nicht zwischen %d und %d, es gilt %d", lowest, highest, defaultValue));
        return defaultValue;
    }
    if (!platform::parseIntStrict(entry->text)) {
        report(*entry, key, platform::formatC("ist keine Zahl, wird als %d gelesen", value));
    }
    return value;
}

void SettingsFile::report(const Entry& entry, const std::string& key, const std::string& problem) const {
    trace_("%s: [%s] %s=%s %s\n", platform::utf8ToWindows1252(entry.file->string()).c_str(), section, key.c_str(),
           entry.text.c_str(), problem.c_str());
}

void SettingsFile::writeInt(const std::string& key, int value) const {
    // With the error code, a folder that cannot be made does not throw; the write is tried all the
    // same.
    std::error_code ec;
    std::filesystem::create_directories(userFile_.parent_path(), ec);
    platform::writeProfileString(userFile_, section, key, std::to_string(value));
}

std::string SettingsFile::comPortDevice(int number) const {
    return platform::mappedComPortDevice(number, userFile_, toolFile_);
}

std::filesystem::path defaultUserSettingsFile() {
    return platform::userConfigFolder() / platform::comPortMapFileName;
}

std::filesystem::path defaultToolSettingsFile() {
    return std::filesystem::path(platform::windows1252ToUtf8(FDgetenv("KSML_SYS"))) / platform::comPortMapFileName;
}

bool isLineFormat(int dataBits, int parity, int stopBits) {
    return dataBits >= minDataBits && dataBits <= maxDataBits && parity >= 0 && parity <= maxParity && stopBits >= 0 &&
           stopBits <= maxStopBits;
}

// A null or other text clears only `light` and leaves the serial values as they were, while a
// light text first resets them all. "Light:19200,7,E,2" gives baud rate 19200, 7 data bits, parity
// 2 and stop bits 2.
void applyVersionText(const char* text, PortSettings& settings) {
    const std::string version = text ? text : "";
    bool light = version.size() >= 5;
    for (std::size_t i = 0; light && i < 5; ++i) {
        const char c = version[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        light = lower == "light"[i];
    }
    if (!light) {
        settings.light = 0;
        return;
    }
    settings.light = 1;
    settings.baudRate = 38400;
    settings.dataBits = 8;
    settings.parity = 0;
    settings.stopBits = 0;

    // For a text of exactly five characters the start equals the length, which substr allows: the
    // rest is empty and the presets stay.
    const std::string rest = version.substr(5, 199);
    std::vector<std::string> tokens;
    std::size_t start = 0;
    // A run of separators counts as one, so a field cannot be left out to keep its preset: in
    // "light:,7" the 7 becomes the baud rate.
    while (start < rest.size()) {
        const std::size_t begin = rest.find_first_not_of(":,; \n\r\t", start);
        if (begin == std::string::npos) {
            break;
        }
        const std::size_t end = rest.find_first_of(":,; \n\r\t", begin);
        tokens.push_back(rest.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        start = end == std::string::npos ? rest.size() : end;
    }
    if (tokens.size() > 0) {
        settings.baudRate = platform::atoiC(tokens[0]);
    }
    if (tokens.size() > 1) {
        settings.dataBits = platform::atoiC(tokens[1]);
    }
    if (tokens.size() > 2) {
        switch (tokens[2][0]) {
        case 'E':
        case 'e':
            settings.parity = 2;
            break;
        case 'N':
        case 'n':
            settings.parity = 0;
            break;
        case 'O':
        case 'o':
            settings.parity = 1;
            break;
        default:
            break;
        }
    }
    // These are codes, not counts: "1" becomes 0 and "2" stays 2. Other text, such as "1.5", keeps
    // the preset 0.
    if (tokens.size() > 3) {
        if (tokens[3] == "1") {
            settings.stopBits = 0;
        } else if (tokens[3] == "2") {
            settings.stopBits = 2;
        }
    }
}

} // namespace serilo
