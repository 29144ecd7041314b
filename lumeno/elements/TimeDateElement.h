#pragma once

// What the time and the date element share: a value that is one 32-bit number on the controller,
// a shown value, a standard text from the template, and the reading and writing of that number.
// -1 stands for "no value yet" in both.

#include "lumeno/elements/Element.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SystemSettings;

class TimeDateElement : public Element {
public:
    ~TimeDateElement() override;

    // --- Values ---------------------------------------------------------------------------------

    // x truncated toward zero.
    void setValue(double x) override;
    double getValue() override { return value_; }
    double getShownValue() override { return shown(); }
    double getShownValueClamped() override { return shown(); }
    void updateShownValue() override { shownValue_ = value_; }
    // The value holds the standard value from the element's making until a value comes in.
    void showStandardValue() override { shownValue_ = value_; }
    // The number at the element's place in the host's data block; nothing for a value the program
    // holds itself, no value for one of the controller that is not exchanged, and nothing for the
    // system's clock element while a recording plays back, so that it keeps the time the
    // recording gave it.
    void readFromImage() override;
    // Sends x to the controller, or takes it at once for a local element. An element of a flag
    // area (or the real-time clock) that is not exchanged cannot be written: message 30046.
    void putValue(double x) override;

    // In place over the field's rectangle (DE on) or in the element's dialog; the accepted text
    // is read as a time or date and written.
    void openValueEditor(int mask, int unused, int left, int top, int right, int bottom) override;

    // --- Texts and sizes ------------------------------------------------------------------------

    std::u16string getValueText(int withUnit) override;
    std::u16string getShownValueText(int leadingZeros) override;
    std::u16string getStdValueText() override;
    std::string getModeText() override { return {}; }
    std::u16string getUnit(int /*brackets*/) override { return {}; }
    // "long", as the controller keeps both values.
    void getCType(std::string& out) override;
    void allocOffset() override;
    int16_t getByteSize() const override { return 4; }
    int isSigned() const override { return 1; }

    const std::string& getStdText() const { return stdText_; }
    // The text the element shows for `value` (a recorded one, say); empty where it shows no value.
    std::string textOfValue(int32_t value) const;

    // --- Standard values in generated C ---------------------------------------------------------

    // Replaces `text` (a value, or a brace list with one value per array entry) by the C
    // initialiser of the element's data; `lastText` gets the text read last, `value` the value
    // read last (0 when none was). False when a value cannot be read or a list does not have one
    // entry per array entry; the values that were read are still written.
    bool buildStdValueInit(std::u16string& text, std::string& lastText, int32_t& value) const;
    // Reads `text` as buildStdValueInit does, without making the initialiser.
    bool parseStdList(std::u16string_view text, std::string& lastText, int32_t& value) const;
    // The C initialiser of an array element's start values, converted entry by entry from SV; a
    // text that cannot be read gives every entry `fallback`, so that there is one value per entry.
    std::string arrayStartInit(int32_t fallback) const;

protected:
    // `clockElement` is where the system settings keep their clock element of this kind.
    TimeDateElement(ElementDef* definition, std::unique_ptr<Assign> assign, std::string stdText,
                    Element* SystemSettings::*clockElement);

    // The text of a value, as the element shows it.
    virtual std::string formatValue(int32_t value) const = 0;
    // Reads one value text; false (with the parser's no-value answer) when it is none.
    virtual bool parseValue(std::string_view text, int32_t& value) const = 0;

    // Fills an empty standard text with `fallback` and an empty SV with the standard text, then
    // reads SV: a list for an array element, else one value that also becomes the standard text.
    // A text that cannot be read is reported (133); the answer is then nothing.
    std::optional<int32_t> readStdValue(const char* fallback);

private:
    static constexpr const char* cTypeName = "long";
    // A time or date text as the editors accept it, written to the controller or taken locally.
    void writeEditedText(const std::string& text);
    struct StdValues;

    bool isClockElement() const;
    StdValues readStdValues(std::u16string_view text) const;

    Element* SystemSettings::*clockElement_;
    int32_t value_ = -1;
    // The shown value. Before the first refresh a value the program holds itself shows as it is,
    // any other as no value.
    int32_t shown() const;
    // Empty until the first refresh or edit.
    std::optional<int32_t> shownValue_;
    std::string stdText_;
};
