#pragma once

// A text variable of the controller: at most MaxChar characters, kept as UTF-16 in a value buffer
// and in the buffer last copied for display, each MaxChar characters and a terminating zero. On the
// controller the text is a QL_char array whose characters follow the Ctr setting UC: 16-bit
// characters (1), UTF-8 bytes (2) or one byte per character (any other value).

#include "lumeno/elements/Element.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class DStr;

class EStr : public Element {
public:
    // The element tables' documentation rows.
    void writeHtmlDoc(const std::string& location) override;
    EStr(DStr* device, ElementDef* definition, std::unique_ptr<Assign> assign);
    ~EStr() override;

    int32_t getMaxChar() const { return maxChar_; }
    // All MaxChar + 1 characters, the terminating zero and what follows it included.
    std::u16string_view getValueBuffer() const { return valueBuffer_; }
    std::u16string_view getShownBuffer() const { return shownBuffer_; }

    // --- Standard value -------------------------------------------------------------------------

    // SV (the template's text when empty) becomes the standard text and SV its C initialiser. An
    // array element is refused with message 172; a text longer than MaxChar is refused with
    // message 133 and the element keeps the standard text it had.
    void setStdVal() override;
    // Replaces `text` by the C initialiser of a QL_char array holding it, and gives the text as shown
    // in `shownText`: a literal in double quotes, an empty text or NOVALUE (any case); any other text
    // is taken as if quoted. False when the bytes of the text exceed MaxChar; the initialiser is
    // built in full all the same.
    bool buildCharInitializer(std::u16string& text, std::u16string& shownText) const;
    // The standard-value reading of a text: the same as buildCharInitializer.
    bool parseStdText(std::u16string& text, std::u16string& shownText) const {
        return buildCharInitializer(text, shownText);
    }
    void getCType(std::string& out) override;
    void allocOffset() override;
    std::string getInputMask() override;

    // --- Value ----------------------------------------------------------------------------------

    // Stores at most MaxChar characters of `text` (up to its first zero) and zeros after them;
    // a text shorter than MaxChar / 2 is padded with blanks up to there.
    void setText(std::u16string_view text);
    // Writes `text` (controllerText) to the controller unless the assign type is 0, then stores it
    // padded. Nothing without an assign.
    void putText(std::u16string_view text);
    // The text as the controller keeps it, by the UC setting: 16-bit characters, UTF-8 or the code
    // page's bytes, cut at a whole character so that its end (a zero character) fits, and zeros to
    // the element's byte size.
    std::vector<uint8_t> controllerText(std::u16string_view text) const;
    // In place over the field's rectangle (DE on) or in the text dialog; the accepted text goes to
    // the controller in the encoding of UC, or into a local element.
    void openValueEditor(int mask, int unused, int left, int top, int right, int bottom) override;
    // Takes the text at the element's offset in the host's data block, in the encoding of UC.
    void readFromImage() override;
    // The first character in the code page ('?' when the code page lacks it); the value is then empty.
    uint8_t takeFirstChar();
    void updateShownValue() override;
    void showStandardValue() override;

    // The numeric answers are weighted sums of the characters, so that any change of the text
    // changes them.
    double getValue() override;
    double getShownValue() override;
    double getShownValueClamped() override;
    double normalize(double x) override;

    // --- Texts ----------------------------------------------------------------------------------

    std::u16string getValueText(int withUnit) override;
    std::u16string getShownValueText(int leadingZeros) override;
    std::u16string getStdValueText() override { return stdText_; }
    std::u16string getUnit(int brackets) override;

    // --- Kind and size --------------------------------------------------------------------------

    int getElemType() const override { return 3; }
    // The kind's attributes of the model export (ElementXmlAttrs.cpp).
    void writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node) override;
    // The record of the element-index meta table.
    std::string writeDescTableRow(const std::string& name) override;
    // Its record, binary description, initial value, members and CONST_ define in the controller
    // export (EStrConst.cpp).
    void writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) override;
    int getSizeClass() override { return 1; }
    int isSigned() const override { return 1; }
    // The bytes of the controller's array: two per character and terminator with UC 1, else one.
    int16_t getByteSize() const override;

private:
    std::u16string stdText_;
    int32_t maxChar_ = 0;
    std::u16string valueBuffer_;
    std::u16string shownBuffer_;
};
