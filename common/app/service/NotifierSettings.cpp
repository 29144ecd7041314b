#include "common/app/service/NotifierSettings.h"

#include "interfaces/PlugInModes.h"
#include "platform/Codec.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr std::size_t block = 8;

// The text up to the first TAB, or all of it; `rest` keeps what follows the TAB.
std::string_view nextField(std::string_view& rest) {
    const std::size_t tab = rest.find('\t');
    const std::string_view field = rest.substr(0, tab);
    rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    return field;
}

// atoi's reading: leading blanks, a sign and digits; anything else ends the number.
bool fieldSetsFlag(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
        field.remove_prefix(1);
    }
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    (void)end;
    return error == std::errc() && value > 0;
}

} // namespace

bool NotifierSettings::anyReport() const {
    return std::any_of(report.begin(), report.end(), [](bool on) { return on; });
}

std::string mailSettingsText(const NotifierSettings& settings) {
    std::string text;
    for (const bool flag : settings.report) {
        text += flag ? "1\t" : "0\t";
    }
    text += settings.useMail ? "1" : "0";
    for (const std::u16string* field :
         {&settings.server, &settings.sender, &settings.userName, &settings.password, &settings.recipient,
          &settings.subject, &settings.program, &settings.parameter}) {
        text += '\t';
        // Read back as Windows-1252: written the same way, every field survives the round trip. A
        // character the code page lacks becomes a zero byte, which the file refuses as a whole,
        // rather than a different character in a server name or password.
        text += platform::utf16ToWindows1252(*field, '\0');
    }
    return text;
}

void takeMailSettingsText(std::string_view text, NotifierSettings& settings) {
    std::string_view rest = text;
    for (bool& flag : settings.report) {
        const std::string_view field = nextField(rest);
        if (!field.empty()) {
            flag = fieldSetsFlag(field);
        }
    }
    if (const std::string_view field = nextField(rest); !field.empty()) {
        settings.useMail = fieldSetsFlag(field);
    }
    for (std::u16string* field : {&settings.server, &settings.sender, &settings.userName, &settings.password,
                                  &settings.recipient, &settings.subject, &settings.program, &settings.parameter}) {
        *field = platform::windows1252ToUtf16(nextField(rest));
    }
}

std::string encipherMailSettings(const NotifierSettings& settings, std::string_view key) {
    const std::string plain = mailSettingsText(settings);
    // The text ends at its first zero byte when read: a field with one (or with a character whose
    // low byte is zero) would make a file that no longer reads.
    if (plain.find('\0') != std::string::npos) {
        return {};
    }
    // A text that fills its last block gets a whole block of zero bytes, so it always ends in one.
    const std::size_t padded = (plain.size() / block + 1) * block;
    // piEncode writes a zero byte behind the blocks.
    std::vector<char> buffer(padded + 1, '\0');
    std::copy(plain.begin(), plain.end(), buffer.begin());
    if (!piEncode(buffer, padded, key)) {
        return {};
    }
    return std::string(buffer.data(), padded);
}

std::optional<std::string> decipherMailSettings(std::string_view bytes, std::string_view key) {
    if (bytes.empty() || bytes.size() % block != 0) {
        return std::nullopt;
    }
    std::vector<char> buffer(bytes.begin(), bytes.end());
    if (!piDecode(buffer, buffer.size(), key)) {
        return std::nullopt;
    }
    const auto firstZero = std::find(buffer.begin(), buffer.end(), '\0');
    const std::size_t zeros = static_cast<std::size_t>(buffer.end() - firstZero);
    if (zeros < 1 || zeros > block || std::any_of(firstZero, buffer.end(), [](char c) { return c != '\0'; })) {
        return std::nullopt;
    }
    return std::string(buffer.begin(), firstZero);
}
