#pragma once

// The port settings of the connection library: the values in effect, and the settings file
// "cclSerial.ini" (section "General") that they are read from and written to. The file is kept
// per user; a key missing there is read from the copy in the tool folder.

#include <array>
#include <filesystem>
#include <string>

namespace serilo {

constexpr int comPortCount = 6;
constexpr int usbPortNumber = comPortCount + 1;
constexpr int maxUsbDevices = 4;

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
    SettingsFile(std::filesystem::path userFile, std::filesystem::path toolFile);

    int readInt(const std::string& key, int defaultValue) const;
    // Writes the number as decimal text; a failure is not reported.
    void writeInt(const std::string& key, int value) const;
    // The device of a COM port number: key "COMn" of section "Devices", else the system default.
    std::string comPortDevice(int number) const;

    const std::filesystem::path& userFile() const { return userFile_; }

private:
    std::filesystem::path userFile_;
    std::filesystem::path toolFile_;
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
