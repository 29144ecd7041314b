#pragma once

// The parsed format string of an element: a comma-separated list of two-letter keys that set the
// standard value, the value and alarm ranges (numbers, or "$name" references to other elements),
// the access and documentation levels, the pulse time of a binary element and a few flags.

#include <cstdint>
#include <string>
#include <string_view>

class ElemFormat {
public:
    // The texts IS, LV, HV, LA and HA keep at most this many characters: the controller's
    // records and the element settings tables were laid out for that length.
    static constexpr std::size_t maxRangeTextLength = 99;

    ElemFormat() = default;

    // Fills the fields from `text`. Each wrong key is reported under `context` and parsing goes
    // on with the next one; keys not in `text` keep their values.
    void parseFormatString(std::u16string_view text, std::string_view context);

    const std::string& getIsText() const { return isText_; }
    const std::string& getLvText() const { return lvText_; }
    const std::string& getHvText() const { return hvText_; }
    const std::string& getLaText() const { return laText_; }
    const std::string& getHaText() const { return haText_; }
    // Raw, with its quotes and braces.
    const std::u16string& getSvText() const { return svText_; }
    // The standard value completed from the template, and range ends turned into "$" references.
    void setSvText(std::u16string text) { svText_ = std::move(text); }
    void setLvText(std::string text) { lvText_ = std::move(text); }
    void setHvText(std::string text) { hvText_ = std::move(text); }
    int16_t getPwdLevel() const { return pwdLevel_; }
    int16_t getDocLevel() const { return docLevel_; }
    int16_t getEv() const { return ev_; }
    int32_t getRa() const { return ra_; }
    int32_t getRr() const { return rr_; }
    int32_t getRt() const { return rt_; }
    const std::string& getEiText() const { return eiText_; }
    int16_t getExportFlag() const { return exportFlag_; }

private:
    std::string isText_;
    std::string lvText_ = " ";
    std::string hvText_ = " ";
    std::string laText_ = " ";
    std::string haText_ = " ";
    std::u16string svText_;
    int16_t pwdLevel_ = -1;
    int16_t docLevel_ = -1;
    int16_t ev_ = 0;
    int32_t ra_ = 0;
    int32_t rr_ = 0;
    int32_t rt_ = 0;
    std::string eiText_;
    int16_t exportFlag_ = 0;
};
