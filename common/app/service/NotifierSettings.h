#pragma once

// What the event notifier is told to do, and the file mailsettings.txt that keeps it: fifteen
// fields joined by TABs, padded with one to eight zero bytes to a whole number of 8-byte blocks
// and enciphered block by block with DES under the notifier's key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* mailSettingsFileName = "mailsettings.txt";
// The key the file has always been enciphered with; a project may name its own.
inline constexpr std::string_view defaultMailSettingsKey = "Tq;r-Wb>";

// The events in the order of their numbers 1 to 6.
enum class NotifierEvent : int16_t {
    ProgStart = 1,
    ProgEnd = 2,
    Online = 3,
    Offline = 4,
    SysEvtOn = 5,
    SysEvtOff = 6,
};

struct NotifierSettings {
    // One flag per event, event 1 first.
    std::array<bool, 6> report{};
    // Mail, else the external program.
    bool useMail = true;
    std::u16string server;
    std::u16string sender;
    std::u16string userName;
    std::u16string password;
    std::u16string recipient;
    std::u16string subject;
    std::u16string program;
    std::u16string parameter;

    bool reports(NotifierEvent event) const { return report[static_cast<std::size_t>(event) - 1]; }
    bool anyReport() const;
    friend bool operator==(const NotifierSettings&, const NotifierSettings&) = default;
};

// The plain text of the file: the fields joined by TABs, each text narrowed to its low bytes.
std::string mailSettingsText(const NotifierSettings& settings);

// Takes the fields of a plain text over `settings`: a non-empty flag field sets its flag when its
// number is above 0, an empty one keeps it; the texts are set from their fields, empty when the
// text has fewer fields. The text is Windows-1252.
void takeMailSettingsText(std::string_view text, NotifierSettings& settings);

// The file's bytes: the plain text, padded and enciphered. Empty when the key is shorter than 8,
// and when the plain text holds a zero byte, which would end it when read.
std::string encipherMailSettings(const NotifierSettings& settings, std::string_view key);

// The plain text in the file's bytes, up to its padding; nothing when the length is not a whole
// number of blocks or the deciphered text does not end in one to eight zero bytes (a wrong key or
// a damaged file).
std::optional<std::string> decipherMailSettings(std::string_view bytes, std::string_view key);
