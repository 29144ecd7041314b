/*
 * Translates between language codes and language numbers and keeps an ordered list of numbers for
 * the importers and the settings. A code is first mapped from its external to its internal form
 * and then looked up in one fixed table. The order of a list matters: nextNumber deals the numbers
 * out in the order they were added, and the importers use that to match translations to languages.
 * The visualisation codes also depend on the current language settings.
 */
#include "lumeno/plugin/LanguageList.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"

namespace {

// A short-text number is its long-text number plus 100, and the text store computes one from the
// other, so a new language needs both entries. The lookups skip the closing entry by its negative
// number, so an empty code finds nothing. LanguageFlags has places up to 137, the last short
// number here.
constexpr std::array<LanguageCode, 75> table{{
    {"GR", 1},    {"UK", 2},    {"FR", 3},    {"IT", 4},    {"NL", 5},    {"SP", 6},    {"US", 7},    {"SV", 8},
    {"PL", 9},    {"PO", 10},   {"SU", 11},   {"DK", 12},   {"BE", 13},   {"NO", 14},   {"TU", 15},   {"GK", 16},
    {"JP", 17},   {"CN", 18},   {"RU", 19},   {"CZ", 20},   {"SL", 21},   {"HR", 22},   {"SR", 23},   {"KO", 24},
    {"MS", 25},   {"IN", 26},   {"TH", 27},   {"JK", 28},   {"LV", 29},   {"LT", 30},   {"ET", 31},   {"HU", 32},
    {"AR", 33},   {"SK", 34},   {"BG", 35},   {"HE", 36},   {"RO", 37},   {"GRs", 101}, {"UKs", 102}, {"FRs", 103},
    {"ITs", 104}, {"NLs", 105}, {"SPs", 106}, {"USs", 107}, {"SVs", 108}, {"PLs", 109}, {"POs", 110}, {"SUs", 111},
    {"DKs", 112}, {"BEs", 113}, {"NOs", 114}, {"TUs", 115}, {"GKs", 116}, {"JPs", 117}, {"CNs", 118}, {"RUs", 119},
    {"CZs", 120}, {"SLs", 121}, {"HRs", 122}, {"SRs", 123}, {"KOs", 124}, {"MSs", 125}, {"INs", 126}, {"THs", 127},
    {"JKs", 128}, {"LVs", 129}, {"LTs", 130}, {"ETs", 131}, {"HUs", 132}, {"ARs", 133}, {"SKs", 134}, {"BGs", 135},
    {"HEs", 136}, {"ROs", 137}, {"", -1},
}};

// Holds just the codes that differ; a code such as FR passes through unchanged. No left-hand code
// is also an internal one, so mapping an internal code leaves it as it is.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> externalCodes{{
    {"DE", "GR"},
    {"EN", "UK"},
    {"ES", "SP"},
    {"PT", "PO"},
    {"FI", "SU"},
    {"DA", "DK"},
    {"TR", "TU"},
    {"EL", "GK"},
    {"JA", "JP"},
    {"ZH", "CN"},
    {"CS", "CZ"},
}};

constexpr int unknownLanguage = 88;

void reportUnknown(std::string_view code) {
    errHandler().report(code, unknownLanguage);
    errHandler().send(ErrHandler::Severity::Log, "Unbekannte Sprache: " + std::string(code) + "\r\n");
}

} // namespace

const std::array<LanguageCode, 75>& languageCodes() {
    return table;
}

// The short form is mapped with its ending kept: "DEs" becomes "GRs", which the table knows as
// 101. Upper and lower case are distinct.
std::string mapLanguageCode(std::string_view code) {
    for (const auto& [external, internal] : externalCodes) {
        if (code == external) {
            return std::string(internal);
        }
        if (code.size() == 3 && code.substr(0, 2) == external && code[2] == 's') {
            return std::string(internal) + "s";
        }
    }
    return std::string(code);
}

std::optional<int16_t> findLanguageNumber(std::string_view code) {
    for (const LanguageCode& entry : table) {
        if (entry.number >= 0 && entry.code == code) {
            return entry.number;
        }
    }
    return std::nullopt;
}

// Unlike codeToNumber this keeps the "s" ending, so "UKs" is added as 102. A language named twice
// is added twice, because each column of a file needs its own place in the list.
int LanguageList::addLanguage(std::string_view code) {
    const std::string_view cut = code.substr(0, 99);
    const std::optional<int16_t> number = findLanguageNumber(mapLanguageCode(cut));
    if (!number) {
        reportUnknown(cut);
        return 1;
    }
    if (count_ >= static_cast<int16_t>(capacity)) {
        // The translations of a file belong to its languages by position: a language dropped
        // here would shift the texts of the following ones, so the list says it is full.
        errHandler().report("Zu viele Sprachen (hoechstens 50): " + std::string(cut), ErrHandler::freeText);
        return 1;
    }
    numbers_[static_cast<std::size_t>(count_++)] = *number;
    return 0;
}

bool LanguageList::codeToNumber(std::string_view code, int16_t& number) {
    const std::string_view cut = code.substr(0, 2);
    const std::optional<int16_t> found = findLanguageNumber(mapLanguageCode(cut));
    if (!found) {
        reportUnknown(cut);
        return false;
    }
    // Written only on success: setVisLanguageByCode passes its current language here and keeps it
    // when the code is unknown.
    number = *found;
    return true;
}

std::string LanguageList::codeOf(int16_t number) {
    for (const LanguageCode& entry : table) {
        if (entry.number >= 0 && entry.number == number) {
            return std::string(entry.code);
        }
    }
    return "???";
}

int16_t LanguageList::nextNumber() {
    if (count_ == 0) {
        return 0;
    }
    // The wrap is tested before reading, not after the last number was given out, so a language
    // added in between is still reached. With GR and UK in the list the calls answer 1, 2, 1 and
    // so on.
    if (position_ >= count_) {
        position_ = 0;
    }
    return numbers_[static_cast<std::size_t>(position_++)];
}

// Sets flags and clears none, so the flags of several lists can be gathered in one array.
void LanguageList::markPresent(LanguageFlags& flags) const {
    for (int16_t i = 0; i < count_; ++i) {
        const int16_t number = numbers_[static_cast<std::size_t>(i)];
        if (number >= 0 && static_cast<std::size_t>(number) < flags.size()) {
            flags[static_cast<std::size_t>(number)] = 1;
        }
    }
}

// addLanguage stores numbers from the table, which are never 0, so this agrees with count().
int16_t LanguageList::countPresent() const {
    int16_t present = 0;
    for (int16_t i = 0; i < count_; ++i) {
        if (numbers_[static_cast<std::size_t>(i)] != 0) {
            ++present;
        }
    }
    return present;
}

int16_t LanguageList::visLanguageCodes(std::string& codes) const {
    codes.clear();
    const LanguageSettings* settings = languageSettings();
    int16_t place = 0;
    int16_t found = 0;
    // Walking the numbers instead of the list gives ascending order and names a repeated language
    // once. With UK and GR listed, both visualisation languages and UK current, the text is
    // "GR,UK," and the answer 2.
    for (int16_t number = 1; number <= 49; ++number) {
        bool listed = false;
        for (int16_t i = 0; i < count_ && !listed; ++i) {
            listed = numbers_[static_cast<std::size_t>(i)] == number;
        }
        // Without settings nothing passes this test: the text stays empty and the answer is 0.
        if (!listed || !settings || !settings->isVisLanguage(number)) {
            continue;
        }
        ++place;
        codes += codeOf(number);
        codes += ',';
        if (number == settings->getVisLanguage()) {
            found = place;
        }
    }
    return found;
}
