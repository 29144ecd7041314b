/*
 * Keeps the language choices of a project and passes the visualisation language on to those who
 * show texts. Settings arrive as key and value through applySetting; code lists are split at "+"
 * and kept twice, as a map for iterating and as bit masks for quick tests and for output. Once the
 * language is fixed, later settings no longer change the visualisation language, while direct
 * calls of the setters still do. Iteration over controller languages and language files keeps its
 * position in the object, so two loops over the same list disturb each other.
 */
#include "lumeno/plugin/LanguageSettings.h"

#include "interfaces/PagoraDisplay.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "platform/Numbers.h"

namespace {

constexpr int16_t endOfLanguages = -10;

// Numbers below 1 are refused before the shift, since number 0 would shift by a negative count.
bool inMask(uint32_t mask, int16_t number) {
    return number >= 1 && (mask & (1u << ((number - 1) % 32))) != 0;
}

// Each mask holds 32 numbers, beginning with number 1 in bit 0: 32 is bit 31 of mask 0, 33 is bit
// 0 of mask 1.
std::size_t ctrMaskIndex(int16_t number) {
    if (number <= 32) {
        return 0;
    }
    if (number <= 64) {
        return 1;
    }
    if (number <= 96) {
        return 2;
    }
    if (number <= 128) {
        return 3;
    }
    return 4;
}

} // namespace

// The text store may turn the number into its long or short form to suit the display; visLanguage_
// keeps the number as given. The simulation and the text tables are not switched here, as they are
// in setVisLanguageByCode.
void LanguageSettings::setVisLanguage(int16_t number) {
    visLanguage_ = number;
    html_setVisLang(number);
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(number);
    }
}

void LanguageSettings::setVisLanguageByCode(std::string_view code) {
    // An unknown code leaves the number alone, so the calls below then select the current language
    // once more.
    LanguageList::codeToNumber(code, visLanguage_);
    html_setVisLang(visLanguage_);
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(visLanguage_);
    }
    passDocumentationLanguageToSimulation(visLanguage_);
    switchTextTables(visLanguage_);
}

bool LanguageSettings::applySetting(std::string_view key, std::string_view value) {
    if (key == "LC") {
        setCtrLanguages(value);
    } else if (key == "LV") {
        setVisLanguages(value);
        // "GR+UK" makes both visualisation languages and selects the first, GR. A standard
        // language that was set earlier has fixed the choice and wins, whichever order the keys
        // come in.
        if (!isLanguageFixed()) {
            setVisLanguageByCode(value.substr(0, 2));
        }
    } else if (key == "SL") {
        // The standard language is named by its internal code; external codes are not mapped.
        const std::string_view code = value.substr(0, 2);
        if (const std::optional<int16_t> number = findLanguageNumber(code)) {
            // The standard language is taken over even when the visualisation language is already
            // fixed.
            stdLanguage_ = *number;
            if (!isLanguageFixed()) {
                setVisLanguageByCode(code);
                fixLanguage();
            }
        } else {
            errHandler().send(ErrHandler::Severity::Log, "Unbekannte Sprache: " + std::string(code) + "\r\n");
        }
    } else if (key == "HT") {
        setHT(static_cast<int16_t>(platform::atoiC(value)));
    } else if (key == "SM") {
        setSM(static_cast<int16_t>(platform::atoiC(value)));
    } else {
        return false;
    }
    return true;
}

bool LanguageSettings::isVisLanguage(int16_t number) const {
    return inMask(visMask_, number);
}

void LanguageSettings::setCtrLanguages(std::string_view list) {
    setLanguages(list, true);
}

void LanguageSettings::setVisLanguages(std::string_view list) {
    setLanguages(list, false);
}

// Adds to the languages already there; a second list does not replace the first.
void LanguageSettings::setLanguages(std::string_view list, bool controller) {
    std::map<int16_t, std::string>& languages = controller ? ctrLanguages_ : visLanguages_;
    while (!list.empty()) {
        const std::size_t plus = list.find('+');
        const std::string_view code = list.substr(0, plus);
        list = plus == std::string_view::npos ? std::string_view() : list.substr(plus + 1);
        int16_t number = 0;
        if (code.empty() || !LanguageList::codeToNumber(code, number)) {
            continue;
        }
        // The code is kept as written: "DE" is stored under 1, and a later "GR" replaces that
        // spelling.
        languages[number] = std::string(code);
        const uint32_t bit = 1u << ((number - 1) % 32);
        if (controller) {
            ctrMasks_[ctrMaskIndex(number)] |= bit;
        } else {
            visMask_ |= bit;
        }
    }
    // Starts the iteration anew, because a language just added may come before the old position.
    if (controller) {
        ctrPosition_ = ctrLanguages_.begin();
    }
}

// For GR and FR the calls answer 1, 3, -10 and then 1 again. The end mark also resets the
// position, so a loop that stops early leaves the next one in the middle.
int16_t LanguageSettings::nextCtrLanguage() {
    if (ctrLanguages_.empty()) {
        errHandler().send(ErrHandler::Severity::Log,
                          "In der Konfiguration ist keine Sprachnummer angegeben!\r\nBitte verwenden Sie CTRLANGUAGES "
                          "<nummer>\r\n");
        return endOfLanguages;
    }
    if (ctrPosition_ == ctrLanguages_.end()) {
        ctrPosition_ = ctrLanguages_.begin();
        return endOfLanguages;
    }
    return (ctrPosition_++)->first;
}

// codeToNumber gives long-text numbers, at most 37, so masks 2 to 4 stay 0. A k outside 0 to 5
// gives an empty text.
std::string LanguageSettings::ctrLanguageMaskText(int k) const {
    if (k >= 0 && k < static_cast<int>(ctrMasks_.size())) {
        return std::to_string(ctrMasks_[static_cast<std::size_t>(k)]);
    }
    if (k == 5) {
        return std::to_string(visMask_);
    }
    return {};
}

int16_t LanguageSettings::visLanguageCount() const {
    return languageTexts() ? static_cast<int16_t>(visLanguages_.size()) : 0;
}

int16_t LanguageSettings::getVisLanguageCodes(std::string& codes) const {
    const LanguageTexts* texts = languageTexts();
    const LanguageTexts::Section* head = texts ? texts->head() : nullptr;
    if (!head || !head->languages()) {
        codes.clear();
        return 1;
    }
    return head->languages()->visLanguageCodes(codes);
}

// At the end `name` is left as it was, so the caller must go by the result.
int LanguageSettings::nextLanguageFile(std::string& name) {
    if (filePosition_ >= languageFiles_.size()) {
        filePosition_ = 0;
        return 1;
    }
    name = languageFiles_[filePosition_++];
    return 0;
}
