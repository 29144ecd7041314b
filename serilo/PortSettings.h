#pragma once

// The port settings of the connection library: the values in effect, and the settings file
// "cclSerial.ini" (section "General") that they are read from and written to. The file is kept
// per user; a key missing there is read from the copy in the tool folder.

#include "serilo/Trace.h"

#include <array>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>

namespace serilo {

constexpr int comPortCount = 6;
constexpr int usbPortNumber = comPortCount + 1;
constexpr int maxUsbDevices = 4;

// The fields of the character format. The bridge takes them packed into one word, data bits ×
// 256 + parity × 16 + stop bits, so each must stay inside its own field.
constexpr int minDataBits = 5;
constexpr int maxDataBits = 8;
constexpr int maxParity = 2;   // 0 none, 1 odd, 2 even
constexpr int maxStopBits = 2; // 0 one, 1 one and a half, 2 two
bool isLineFormat(int dataBits, int parity, int stopBits);

struct PortSettings {
    int port = 1;
    int baudRate = 38400;
    int dataBits = 8;
    int parity = 0;   // 0 none, 1 odd, 2 even
    int stopBits = 0; // 0 one, 1 one and a half, 2 two
    int delayPerByte = 50;
    int light = 0;
    int usbDeviceIndex = 0;
    std::array<std::string, maxUsbDevices> usbDevices;
    int usbDeviceCount = 0;
};

class SettingsFile {
public:
    // `userFile` is read first and is the one written; `toolFile` supplies the keys it lacks.
    // Values that cannot be used are reported to `trace`, naming the file and the key.
    SettingsFile(std::filesystem::path userFile, std::filesystem::path toolFile, Tracer trace = {});

    // The default when neither file has the key. A value that is not a number is read as far as
    // it goes ("COM1" as 0) and reported; one outside `lowest`..`highest` is reported and gives
    // the default.
    int readInt(const std::string& key, int defaultValue, int lowest = INT_MIN, int highest = INT_MAX) const;
    // Writes the number as decimal text; a failure is not reported.
    void writeInt(const std::string& key, int value) const;
    // The device of a COM port number: key "COMn" of section "Devices", else the system default.
    std::string comPortDevice(int number) const;

    const std::filesystem::path& userFile() const { return userFile_; }

private:
    struct Entry {
        std::string text;
        const std::filesystem::path* file;
    };
    // The key's value in the first file that has it.
    std::optional<Entry> find(const std::string& key) const;
    void report(const Entry& entry, const std::string& key, const std::string& problem) const;

    std::filesystem::path userFile_;
    std::filesystem::path toolFile_;
    Tracer trace_;
};

// The per-user settings file ($XDG_CONFIG_HOME/vorlane/cclSerial.ini) and the tool folder's.
std::filesystem::path defaultUserSettingsFile();
std::filesystem::path defaultToolSettingsFile();

// Reads the variant from `text`: "light" in any letter case as its first five characters chooses
// the light variant, whose serial values (preset 38400, 8, none, one) may follow as tokens
// "baud data-bits parity-letter stop-bits", split at any of ":,; " and line ends and tabs. Sets
// `settings.light` and the serial values; the caller stores "Light".
void applyVersionText(const char* text, PortSettings& settings);

} // namespace serilo
