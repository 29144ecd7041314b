#pragma once

// A binary controller variable: one of the NumSel selections of its selection template (a switch,
// a mode, a state), or, when NumSel is negative, a set of |NumSel| independent bits. The value is
// a selection index or a bit mask of 32 bits; the index 255 stands for "no selection".

#include "lumeno/elements/Element.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class DBin;

class EBin : public Element {
public:
    EBin(DBin* type, ElementDef* definition, std::unique_ptr<Assign> assign);
    ~EBin() override;

    // --- Selection texts --------------------------------------------------------------------------

    // Selection text n in the language selected in the text store.
    void getSelText(std::u16string& out, int n) override;
    void copySelTextBuf(std::u16string& buffer, int n) override;
    // The shown (padded) selection text n.
    std::u16string getSelTextW(int n) override;
    // The selection text of the shown value, without trailing blanks.
    std::string getValueSelText() override;
    // Selection text n in `language`; the text store stays switched to it.
    std::u16string copySelTextLang(int16_t language, int n) const;
    // The numbered sub-text k of selection n ("<SelTxt>_<k>") in `language`, likewise.
    std::u16string copySelSubtextLang(int16_t language, int n, int k) const;
    int getSelectionCount() override { return numSel_; }
    int getNumSel() override { return static_cast<int16_t>(numSel_); }
    const DBin* getType() const { return type_; }

    // The bit string of a multiselective value: most significant bit first, a "-" between groups
    // of four counted from the least significant bit (six bits of 45 read "10-1101").
    std::string formatBitString(uint32_t value) const;
    std::u16string copyBitString(uint32_t value) const;
    // The bits of a multiselective value; 0 for a selection.
    uint32_t bitCount() const { return isMultiselective() ? entryCount() : 0; }

    // --- Standard value and C type ----------------------------------------------------------------

    // The standard value from the standard-value text; a text that cannot be read is reported and
    // changes nothing.
    void setStdVal() override;
    void setToStdVal() override;
    double getStdValue() override { return stdValue_; }
    void getCType(std::string& out) override;
    void allocOffset() override;
    // The no-value extreme of the element's C type; 0 for a multiselective element, whose no value
    // is the empty set.
    int64_t getTypeLimit() const;
    // The shown value, before the first refresh no value.
    int32_t shown() const;
    bool isNoValue(double x) const override;

    // --- Values -----------------------------------------------------------------------------------

    void setValue(double x) override;
    double getValue() override;
    // 0 current, 1 previous, 2 before previous; 0 for others.
    double getHistoryValue(int k) override;
    int getState() override { return static_cast<int>(value_); }
    double getShownValue() override { return static_cast<uint32_t>(shown()); }
    double getShownValueClamped() override { return static_cast<uint32_t>(shown()); }
    int getShownState() override { return shown(); }
    void updateShownValue() override { shownValue_ = static_cast<int32_t>(value_); }
    void showStandardValue() override;
    virtual void setShownValue(int32_t v) { shownValue_ = v; }
    // A local element takes the value itself; any other writes it to the controller, which
    // reports it back with the next exchange.
    void putValue(double x) override;
    void readFromImage() override;
    void evalOutputEquation() override;
    void evalInputEquation() override;
    // n wraps around at both ends of the selections.
    void setSelection(int n) override;
    // Multiselective: inverts the bit under character `position` of the bit string. Otherwise
    // moves on to the next selection that `enableMask` offers.
    void toggleBit(int position, int enableMask) override;
    // Ends a pulse of the value editor once its time has passed.
    void checkPulseTimeout() override;
    // The value editor; `enableMask` tells which selections it offers.
    void openBinDialog(int enableMask) override;
    // Sends the assign string as a key code while the controller is online.
    void sendKeyCode();

    // --- Texts ------------------------------------------------------------------------------------

    std::u16string getValueText(int withUnit) override;
    std::u16string getShownValueText(int leadingZeros) override;
    std::u16string getStdValueText() override;
    std::string getRangeText(int withUnit) override;
    std::string getSummary() override;
    std::string getInputMask() override;
    // A Define name of the template becomes the value it stands for, as text; "error" when no entry
    // defines it.
    void setValueFromText(std::string& text) override;
    void applyAssignKind() override;
    int getElemType() const override { return 2; }
    // The record of the element-index meta table.
    std::string writeDescTableRow(const std::string& name) override;
    // The selection texts of selection n (subtext k) in every language as C string literals.
    std::string getSelTextList(std::string_view kind, int n, int k);
    void writeSelTextIds(const std::string& name) override;
    // Its record, binary description, initial value, members and defines in the controller export
    // (EBinConst.cpp); `arrayModule` marks an instance of a module array.
    void writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int arrayModule) override;
    int getSizeClass() override { return 1; }
    int32_t getSelectionWidth() const { return selWidth_; }
    int32_t getCtrSelectionWidth() const { return ctrSelWidth_; }

    void setAuxName(std::string name) override { auxName_ = std::move(name); }
    std::string getAuxName() override { return auxName_; }
    double getYOffset() override { return yOffset_; }
    int isYOffsetChanged() override { return yOffset_ != previousYOffset_ ? 1 : 0; }
    void setYOffset(float offset) override;

    // --- Documentation and export -----------------------------------------------------------------

    void writeHtmlDoc(const std::string& location) override;
    void writeHtmlDocShort(const std::string& location) override;
    // One documentation row of selection n: number, selection text, description and Define name.
    void writeSelectionRow(int n) const;
    void writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node) override;

    // --- Start-value texts ------------------------------------------------------------------------

    // Reads a decimal, hexadecimal ("0x"), binary ("0b"), Define-name or NOVALUE text; `out` gets
    // the value only when the text can be read.
    bool parseValueText(std::u16string_view text, uint32_t& out) const;
    // Replaces `text` by the C initialiser of the array; `out` gets the last value read. False when
    // a value cannot be read or a list's count is not the array size.
    bool buildArrayInitializer(std::u16string& text, uint32_t& out) const;
    // Reads a brace list (or one value) as the initialiser would; `out` gets the first value.
    bool parseStdList(std::u16string_view text, uint32_t& out) const;
    // The C initialiser of an array element's start values: SV as it stands where it already is one,
    // else converted entry by entry; always one value per entry.
    std::string arrayStartInit() const;

private:
    bool isMultiselective() const { return numSel_ < 0; }
    // |NumSel|.
    uint32_t entryCount() const;
    // Whether the standard value names an entry (a bit pattern of the entries, for a
    // multi-selection), so that the element table lists it.
    bool listsStdValue() const;
    // The text of v: its bit string, its selection text, or "-" for no selection.
    std::u16string selectionValueText(uint32_t v) const;
    std::string defineValueText(std::string_view name) const;
    // Empty for a byte size that no C type has.
    std::string cTypeName() const;
    void queueSystemEvent(uint32_t x);
    // The enabled selection at `position` among the enabled ones; the no value when none is.
    double selectionAtPosition(double position, uint32_t enableMask) const;
    void writeToController(double x) const;
    void writeDocEntry(const std::string& location, bool full);
    void writeStdValueLine(bool full);
    // The description record in both binary data files, shared by identical records; its index.
    int32_t writeBinaryBlock(CodeWriter& writer);

    uint32_t pulseDeadline_ = 0;
    std::string auxName_;
    float yOffset_ = 0.0F;
    float previousYOffset_ = -1.0F;
    // Not owned.
    DBin* type_ = nullptr;
    uint32_t stdValue_ = 0;
    uint32_t value_ = 0;
    uint32_t previousValue_ = 0;
    uint32_t beforePreviousValue_ = 0;
    int32_t numSel_ = 0;
    // Empty until the first refresh or choice: what the source has not sent is shown as no value.
    std::optional<int32_t> shownValue_;
    int32_t selWidth_ = 0;
    int32_t ctrSelWidth_ = 0;
};
