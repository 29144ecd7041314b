#pragma once

// Language numbers and their two-letter codes, and the short lists of languages that a language
// file, a text definition block or a setting names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LanguageCode {
    std::string_view code;
    int16_t number;
};

// 1 GR ... 37 RO, then the short-text variants 101 GRs ... 137 ROs; ends with ("", -1).
const std::array<LanguageCode, 75>& languageCodes();

// The external codes (DE, EN, ES ... and their "s" forms) as the internal ones; others unchanged.
std::string mapLanguageCode(std::string_view code);
// Looks the code up as it stands.
std::optional<int16_t> findLanguageNumber(std::string_view code);

// One flag per language number.
using LanguageFlags = std::array<uint16_t, 138>;

class LanguageList {
public:
    static constexpr std::size_t capacity = 50;

    // Appends the language of the code; 1 (reported and logged) when it is unknown or the list
    // is full, else 0.
    int addLanguage(std::string_view code);
    // Only the first two characters count, so "s" forms give the long-text number. Unknown codes
    // are reported and leave `number` as it was.
    static bool codeToNumber(std::string_view code, int16_t& number);
    // "???" for a number without a code.
    static std::string codeOf(int16_t number);

    void rewind() { position_ = 0; }
    // The number at the position, then the next one; after the last the first again.
    int16_t nextNumber();

    void markPresent(LanguageFlags& flags) const;
    int16_t countPresent() const;
    int16_t count() const { return count_; }
    int16_t numberAt(std::size_t index) const { return index < static_cast<std::size_t>(count_) ? numbers_[index] : 0; }

    // "GR,UK," for the visualisation languages of the list from 1 to 49, ascending; answers the
    // 1-based place of the current visualisation language among them, 0 when it is not there.
    int16_t visLanguageCodes(std::string& codes) const;

private:
    int16_t position_ = 0;
    int16_t count_ = 0;
    std::array<int16_t, capacity> numbers_{};
};
