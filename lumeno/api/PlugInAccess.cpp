// The operator's access level and the languages: what the main program asks before a menu item or
// a parameter transfer, and the language switches of its menus.

#include "interfaces/PlugInServices.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Connects the main program's calls with the run's access level, language settings and texts. The
// language settings may be missing, so their getters have fallback answers. A language change is
// stored there first and then passed on, by piSetLanguage to the dialog texts and by
// piSetVisLanguage to the panel, tooltips and view titles. The table joins the settings'
// two-letter codes with the names the main program shows, and is searched in both directions.
struct LanguageName {
    std::string_view code;
    std::u16string_view name;
};

// The languages that a language file may hold, in the order of their numbers, with the names the
// main program lists them by.
constexpr std::array<LanguageName, 37> languageNames{{
    {"GR", u"Deutsch,"},     {"UK", u"English (UK),"}, {"FR", u"Français,"},      {"IT", u"Italiano,"},
    {"NL", u"Nederlands,"},  {"SP", u"Español,"},      {"US", u"English (US),"},  {"SV", u"Svenska,"},
    {"PL", u"Polnisch,"},    {"PO", u"Português,"},    {"SU", u"Suomi,"},         {"DK", u"Dansk,"},
    {"BE", u"Belgisch,"},    {"NO", u"Norwegisch,"},   {"TU", u"Türkçe,"},        {"GK", u"Ellhnika,"},
    {"JP", u"Japanisch,"},   {"CN", u"Chinesisch,"},   {"RU", u"Russisch,"},      {"CZ", u"Tschechisch,"},
    {"SL", u"Slovenisch,"},  {"HR", u"Kroatisch,"},    {"SR", u"Serbisch,"},      {"KO", u"Koreanisch,"},
    {"MS", u"Malaiisch,"},   {"IN", u"Indonesisch,"},  {"TH", u"Thailändisch,"},  {"JK", u"Katakana,"},
    {"LV", u"Lettisch,"},    {"LT", u"Litauisch,"},    {"ET", u"Estnisch,"},      {"HU", u"Ungarisch,"},
    {"AR", u"Arabisch,"},    {"SK", u"Slowakisch,"},   {"BG", u"Bulgarisch,"},    {"HE", u"Hebräisch,"},
    {"RO", u"Rumänisch,"},
}};

// The codes of every language whose name holds `text`, in table order ("English" gives "UKUS").
std::string codesOfNamesHolding(std::string_view text) {
    const std::u16string wanted = pi_c2w(std::string(text).c_str());
    std::string codes;
    for (const LanguageName& language : languageNames) {
        // The match is case-sensitive: "English" finds UK and US, "english" finds neither.
        if (language.name.find(wanted) != std::u16string_view::npos) {
            codes += language.code;
        }
    }
    return codes;
}

} // namespace

void piSetPwdLevel(short level) {
    setAccessLevel(level);
}

short piGetPwdLevel() {
    return elementState().accessLevel;
}

short piTestPwdLevel(short level) {
    // At access level 2 a test for 1 or 2 passes and a test for 3 fails.
    return elementState().accessLevel >= level ? 1 : 0;
}

short piGetPwdLevelMenuItem(const char* id) {
    return id ? menuItemLevel(systemSettings(), id) : int16_t{-1};
}

short piGetParDownloadPwdLevel() {
    return systemSettings().parDownloadLevel;
}

short piGetParUploadPwdLevel() {
    return systemSettings().parUploadLevel;
}

// -1 asks for the language in force; another number is the operator's choice. Choosing 2 while
// nothing is fixed fixes the language and stores 2; a later -1 skips the first block and takes the
// stored language in the second test. Without settings a number still reaches the dialog texts,
// while -1 changes nothing. The result is true in each case.
bool piSetLanguage(int language) {
    int32_t number = language;
    if (LanguageSettings* settings = languageSettings()) {
        if (!settings->isLanguageFixed()) {
            if (language == -1) {
                number = settings->getVisLanguage();
            } else {
                // The operator's choice holds against the model's list from now on.
                settings->fixLanguage();
            }
        }
        if (number == -1) {
            number = settings->getVisLanguage();
        }
        settings->setVisLanguage(static_cast<int16_t>(number));
    }
    if (number != -1) {
        dlgTexts().setLanguage(number);
    }
    return true;
}

int piGetLanguage() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getVisLanguage() : 1;
}

void piSetVisLanguage(const char* code) {
    LanguageSettings* settings = languageSettings();
    if (!settings || !code) {
        return;
    }
    const std::string_view text(code);
    // More than two characters mean a name, which becomes the codes of the names holding it:
    // "English" is passed as "UKUS". A two-letter code goes through as it is.
    settings->setVisLanguageByCode(text.size() > 2 ? codesOfNamesHolding(text) : std::string(text));
    if (PlugInRun::exists() && PlugInRun::current().factory) {
        PlugInRun::current().factory->strukturPanel.retitle();
    }
    Modul* root = runModel().root.get();
    if (!root) {
        return;
    }
    // The tooltip mode decides about this step alone; the view titles below are renewed
    // regardless.
    if (systemSettings().getTooltipMode() > 0) {
        root->applyVisLanguage();
    }
    root->updateViewTitles();
}

// Names come in table order, each with its own comma: the codes "UK,GR," give "Deutsch,English
// (UK),". The position returned is the one the settings report, or 1 without settings.
short piGetSpecTxt(std::u16string& names) {
    names.clear();
    const LanguageSettings* settings = languageSettings();
    if (!settings) {
        return 1;
    }
    std::string codes;
    const int16_t position = settings->getVisLanguageCodes(codes);
    for (const LanguageName& language : languageNames) {
        // The comma is part of the search, so a code counts only when one follows it, the last
        // code included.
        if (codes.find(std::string(language.code) + ",") != std::string::npos) {
            names += language.name;
        }
    }
    return position;
}

short piGetLanguageNum() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->visLanguageCount() : int16_t{0};
}

std::u16string piGetDlgText(const char* key) {
    return key ? dlgTexts().getText(key) : std::u16string();
}

std::string piLanguageText(const char* text) {
    // A std::string must not be built from a null pointer, so null becomes an empty text. Without
    // language texts the input comes back untranslated.
    std::string translated = text ? text : "";
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(translated);
    }
    return translated;
}

void piSetMenLang(CLang* table) {
    setHostMenuTexts(table);
}

void piSetMailLang(CLang* table) {
    setHostMailTexts(table);
}

std::u16string pi_c2w(const char* text) {
    return text ? platform::windows1252ToUtf16(text) : std::u16string();
}

short piKatakanaReplace(short character) {
    // The cast to char16_t restores a code above 0x7FFF that arrives as a negative short: -143
    // becomes 0xFF71.
    return static_cast<short>(katakanaReplace(static_cast<char16_t>(character)));
}
