#pragma once

// The language settings of a project: the controller languages that the design compilation
// writes texts for, the visualisation language and the set of visualisation languages, the
// standard language, and a few values of the controller's text layout.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class LanguageSettings {
public:
    LanguageSettings() = default;
    // The iteration position points into the object's own map.
    LanguageSettings(const LanguageSettings&) = delete;
    LanguageSettings& operator=(const LanguageSettings&) = delete;

    int16_t getVisLanguage() const { return visLanguage_; }
    // Also selects the language in the text store and tells the documentation library (through the
    // run's host).
    void setVisLanguage(int16_t number);
    // Selects the language of the code in the text store, the simulation's documentation (through
    // the run's host) and the dialog, menu and mail tables; an unknown code is reported and changes
    // nothing.
    void setVisLanguageByCode(std::string_view code);

    bool isLanguageFixed() const { return languageFixed_ != 0; }
    void fixLanguage() { languageFixed_ = 1; }

    int16_t getAlignment() const { return alignment_; }
    void setAlignment(int16_t alignment) { alignment_ = alignment; }
    int16_t getSM() const { return sm_; }
    void setSM(int16_t value) { sm_ = value; }
    int16_t getHT() const { return ht_; }
    void setHT(int16_t value) { ht_ = value != 0 ? 1 : 0; }

    // The project's standard language, -1 while none is set.
    int16_t getStdLanguage() const { return stdLanguage_; }
    void setStdLanguage(int16_t number) { stdLanguage_ = number; }

    // One key of the controller settings list: "LC", "LV", "SL", "HT" or "SM". False for other keys.
    bool applySetting(std::string_view key, std::string_view value);

    bool isVisLanguage(int16_t number) const;
    // Codes joined by "+"; unknown ones are reported and left out.
    void setCtrLanguages(std::string_view list);
    void setVisLanguages(std::string_view list);
    // The controller languages in ascending number, then -10 once, then from the start again;
    // -10 (and a log line) when none is configured.
    int16_t nextCtrLanguage();
    // Mask k as decimal text: 0-4 the controller masks, 5 the visualisation mask.
    std::string ctrLanguageMaskText(int k) const;
    const std::map<int16_t, std::string>& ctrLanguages() const { return ctrLanguages_; }
    const std::map<int16_t, std::string>& visLanguages() const { return visLanguages_; }

    // 0 without a text store.
    int16_t visLanguageCount() const;
    // The visualisation-language codes of the newest text section and the place of the current
    // one among them; an empty text and 1 without a section.
    int16_t getVisLanguageCodes(std::string& codes) const;

    void addLanguageFile(std::string name) { languageFiles_.push_back(std::move(name)); }
    // 0 and the next name; 1 after the last, starting over.
    int nextLanguageFile(std::string& name);

private:
    void setLanguages(std::string_view list, bool controller);

    int16_t visLanguage_ = 2;
    int16_t alignment_ = 2;
    int16_t sm_ = 1;
    int16_t ht_ = 1;
    int16_t stdLanguage_ = -1;
    std::array<uint32_t, 5> ctrMasks_{};
    uint32_t visMask_ = 0;
    std::map<int16_t, std::string> ctrLanguages_;
    std::map<int16_t, std::string>::const_iterator ctrPosition_ = ctrLanguages_.end();
    std::map<int16_t, std::string> visLanguages_;
    std::vector<std::string> languageFiles_;
    std::size_t filePosition_ = 0;
    uint8_t languageFixed_ = 0;
};
