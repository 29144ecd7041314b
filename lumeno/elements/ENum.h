#pragma once

// A numeric controller variable: a set point, a measured value, a counter. The value is held as a
// double and shown with the template's number of digits and decimals; on the controller it is an
// integer in units of 10^-Dez (or a float or double for the forced types 6 and 7). 2^63 stands for
// "no value" on the PC side, the extreme value of the C type on the controller.

#include "lumeno/elements/Element.h"
#include "lumeno/elements/ValueEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DNum;

class ENum : public Element {
public:
    ENum(DNum* device, ElementDef* definition, std::unique_ptr<Assign> assign);
    ~ENum() override;

    // --- Standard value and C type ----------------------------------------------------------------

    // The standard value and the ranges from SV, LV, HV, LA and HA of the format string; each text
    // that cannot be read is reported and leaves the template's value.
    void setStdVal() override;
    void getCType(std::string& out) override;
    void allocOffset() override;
    // The numeric record, its binary description, initial value, rows and members (ENumConst.cpp).
    void writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) override;
    // The edit masks of the embedded display: 0xFF, then one 0xAF (mask A) or 0xAD (mask B) per
    // digit.
    std::string getEditMaskA() const;
    std::string getEditMaskB() const;

    // --- Values and limit state -------------------------------------------------------------------

    bool isNoValue(double x) const override;
    void setValue(double x) override;
    double getValue() override;
    // The current value as the controller sent it, not limited to Low ... High.
    double getUnlimitedValue() const { return value_; }
    // 0 current, 1 previous, 2 before previous, 3 last replaced, 4 replaced before it.
    double getHistoryValue(int kind) override;
    void updateShownValue() override;
    void showStandardValue() override;
    // The shown value; no value of the element's type as the one marker that drawing knows.
    double getShownValue() override;
    double getShownValueClamped() override;
    // 1 normal, 2 above the alarm band, 3 below it, 6 above High, 7 below Low. A shown value that
    // misses a limit by less than one resolution step is pulled onto it first.
    int getLimitState() override;
    // The fraction of x within the scale range (Alarm2).
    double normalize(double x) override;
    // Whether `step` controller units fit the scale range `divisions` times.
    bool fitsStep(int divisions, int16_t step) override;

    int getYZoomIndex() override { return yZoomIndex_; }
    void setYZoomIndex(int index) override;
    int isYZoomChanged() override { return yZoomIndex_ != previousYZoomIndex_ ? 1 : 0; }
    double getYOffset() override { return yOffset_; }
    void setYOffset(float offset) override;
    int isYOffsetChanged() override { return yOffset_ != previousYOffset_ ? 1 : 0; }

    double getLow() override { return low_; }
    double getHigh() override { return high_; }
    double getAlarm1Min() override { return alarm1Min_; }
    double getAlarm1Max() override { return alarm1Max_; }
    double getAlarm2Min() override { return alarm2Min_; }
    double getAlarm2Max() override { return alarm2Max_; }
    double getStdValue() override { return stdValue_; }
    Element* getHvElement() override { return hvElement_; }
    Element* getLvElement() override { return lvElement_; }
    int getElemType() const override { return 1; }
    // The kind's attributes of the model export (ElementXmlAttrs.cpp).
    void writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node) override;
    // The record of the element-index meta table.
    std::string writeDescTableRow(const std::string& name) override;
    int getSizeClass() override { return 4; }

    // Whether the controller holds the value as a float or double (the forced types 6 and 7) rather
    // than as an integer in units of 10^-Dez.
    bool isFloatType() const;
    // Whether the controller's type holds the value (in display units): a model's Low..High may
    // reach beyond it, and such a value would be refused by the write or wrap.
    bool typeHoldsValue(double value) const;
    int32_t getDigits() const { return digits_; }
    double getStep() const { return step_; }
    int16_t getScaleDivisions() const { return scaleDivisions_; }

    // --- Texts ------------------------------------------------------------------------------------

    std::u16string getUnit(int brackets) override;
    // Selects `language` in the text store first; the store stays on it.
    std::u16string getUnitLang(int brackets, int language) override;
    // A value outside Low ... High is shown as the controller has it, behind one of these marks.
    static constexpr char16_t aboveRangeMark = u'\u2191';
    static constexpr char16_t belowRangeMark = u'\u2193';
    // The decimal text of x; `scaled` when x is in controller units.
    std::u16string formatValue(double x, int withUnit, int leadingZeros, int scaled);
    std::u16string getValueText(int withUnit) override;
    std::u16string getShownValueText(int leadingZeros) override;
    std::u16string getShownValueHexText(int leadingZeros) override;
    // The hexadecimal text of x, as wide as the hex mask.
    std::u16string formatHex(double x, int leadingZeros);
    std::string getLowText() override;
    std::string getHighText() override;
    std::string getRangeText(int withUnit) override;
    std::u16string getStdValueText() override;
    std::string getValueInfoText();
    std::string getStdValueDocText();
    // The documentation rows of the element tables.
    void writeHtmlDoc(const std::string& location) override;
    void writeHtmlDocShort(const std::string& location) override;
    std::string formatWithUnit(double x);
    std::string getTextAtFraction(double fraction, int mode) override;
    std::string getInputMask() override;
    // Also fixes the number of hex digits that the hexadecimal texts show.
    std::string getHexMask() override;
    // The number in `text` in controller units, as a calibration point holds it: read digit by
    // digit, so that the text the element shows for a raw value gives that raw value back. Refused
    // (NotANumber, TooFine, OutOfRange) rather than cut or wrapped; `value` holds the raw units.
    ValueEntry textToRaw(std::u16string_view text) const;
    // The raw units a calibration point can hold: 16 bits and the element's C type, without the
    // type's no-value marker.
    std::pair<int16_t, int16_t> rawPointLimits() const;
    // "low ... high" of those units in the element's decimals.
    std::u16string rawPointLimitsText() const;
    std::string getSummary() override;
    void appendResolution(std::string& out) const;

    // --- Scale divisions and step snapping --------------------------------------------------------

    // Fits the scale maximum until the range divides into 1-2-5 steps; answers and keeps the number
    // of divisions.
    int16_t fitScaleSteps();
    // Sets the scale maximum to x; x = 2^63 widens it until divisions x step fit instead. Answers the
    // maximum before the call (x itself when one is given, 0 for divisions -1).
    double setScaleMax(int divisions, int step, double x);
    // x moved onto the nearest point of the step grid from Low, within Low ... High.
    double snapToStep(double x);

    // --- Exchange with the controller, calibration and linearity protocol ------------------------

    // Takes the value from the data block of the last transfer and moves the history values.
    void readFromImage() override;
    // Sends x to the controller through the host's channel; a local element takes it itself.
    void putValue(double x) override;
    void setToStdVal() override;
    void evalOutputEquation() override;
    void evalInputEquation() override;

    // The calibration services of the host's connection, for analog inputs, analog outputs and
    // counters only; any other element does nothing and getKaliData answers its assign type.
    static constexpr std::size_t kaliBlockSize = 104;
    int16_t getKaliData(uint8_t* block);
    void setKaliData(uint8_t* block);
    void getKaliStd(int16_t* first, int16_t* second, int16_t* third, int16_t* fourth);
    void getPhysAct(int32_t* value);

    void delLinearDaten() override;
    void addLinearDaten(const std::string& set, const std::string& measured) override;
    void getLinearDaten(int n, std::string& out) override;
    void getLinearDaten3(int n, std::string& set, std::string& measured, std::string& deviation) override;
    void getLinearDatum(std::string& out) override;
    // Writes the list into the calibration block with today's date; a value that 16 bits cannot
    // hold refuses the save (message 30025).
    void saveLinearDaten() override;
    // Reads the list from the calibration block while the list is empty.
    void loadLinearDaten() override;
    // --- Value editing ----------------------------------------------------------------------------

    // Edits the value in place over the field's rectangle (left, top, right, bottom in the window)
    // when the Desk setting DE is on, else in the value dialog; the first two arguments are the
    // field's. An accepted value goes to the controller, or into a local element.
    void openValueEditor(int mask, int unused, int left, int top, int right, int bottom) override;

    // --- Start-value texts ------------------------------------------------------------------------

    // Reads a decimal ("§" first: in display units), hexadecimal, binary or NOVALUE text; `out`
    // gets the value in every case.
    bool parseValueText(std::u16string_view text, double& out) const;
    // Replaces `text` by the C initialiser of the array; `out` gets the last value read. False when
    // a value cannot be read or a list's count is not the array size.
    bool buildArrayInitializer(std::u16string& text, double& out) const;
    // Reads a brace list (or one value) as the initialiser would; `out` gets the first value.
    bool parseStdList(std::u16string_view text, double& out) const;
    // The number an array's initialiser writes for an entry read as `value`.
    double entryToWrite(double value, bool noValue) const;
    // The number the initialiser of a single start value read from SV as `value` writes.
    double startValueToWrite(double value) const;
    // Whether the C type of the value holds `written` as it is: a finite number, what a float
    // holds, a whole number within the type's range; for a `pattern` (a hexadecimal or binary
    // text), a whole number within the type's bits.
    bool typeHolds(double written, bool pattern = false) const;
    // The C initialiser of an array element's start values: SV as it stands where it already is one,
    // else converted entry by entry; always one value per entry.
    std::string arrayStartInit() const;

protected:
    // SV as every element, then HV and LV: an element named there gives the range limit.
    void resolveOwnFormatRefs(Modul* modul) override;

private:
    // The template's numbers that the format string may replace, and its own step (negative when
    // it gave none).
    struct TemplateValues {
        double low = 0.0;
        double high = 0.0;
        double alarm1Min = 0.0;
        double alarm1Max = 0.0;
        double defaultValue = 0.0;
        double step = -1.0;
    };

    // The value multiplied by 10, Dez times.
    double toControllerUnits(double x) const;
    double fromControllerUnits(double x) const;
    // x with the element's digits and decimals (in scientific form for a float without decimals),
    // padded with zeros to the digits on request.
    std::string formatNumber(double x, bool leadingZeros = false) const;
    // The same, without zeros, then a blank and the unit in the code page.
    std::string formatNumberWithUnit(double x) const;
    // The text of x, marked when x lies outside Low ... High.
    std::u16string markedWhenOutOfRange(double x, std::string number) const;
    // The unit in the current language, in the code page.
    std::string narrowUnit();
    double clampedValue(double x) const;
    void pullOntoLimit(double limit);
    // The limit state of x: 1 within the alarm limits or no value, 2 and 3 beyond the upper and
    // lower alarm limit, 6 and 7 beyond High and Low.
    int limitStateOf(double x) const;
    void applyRangeText(const std::string& text, double templateValue, double& target, bool high);
    void applyAlarmText(const std::string& text, double templateValue, double& target, const char* message);
    void queueSystemEvent(double x);
    // The binary description of the element's controller record (written once per distinct block);
    // its index.
    int32_t writeNumericBlock(CodeWriter& writer, bool versionElement);
    // The element-table index of the element that a "$" format text names, 0xFFFF for none.
    uint16_t reference(CodeWriter& writer, const std::string& text, const char* comment);
    std::string literalFor(double value) const;
    // Reports, once, that no widening divides the scale at the element's decimals.
    void reportUnfitScale();
    // The value at the element's place in the data block, by its C type; nothing off the block.
    std::optional<double> valueFromBlock() const;
    // Whether the controller keeps in four bytes what the model's type holds in one or two.
    bool keptWiderThanItsType() const;
    // What a write of "no value" sends: the no-value marker of the width the controller keeps.
    double noValueToWrite() const;
    // The shown value, before the first refresh the no-value marker of the element's type as it
    // is typed now (a translation may still retype the element after it was built).
    double shown() const;
    // Whether `x` is no value: the marker of the element's type, or the float marker, which stands
    // for what was never sent whatever the type.
    bool showsNoValue(double x) const { return x == noFloatValue || isNoValue(x); }
    bool isCalibrated() const;
    // The element's description in the current language as 8-bit text.
    std::string kaliName();
    void addLinearEntry(double set, double measured);
    // An edited value to the controller (forced in force mode for an analog output), or into a
    // local element.
    void writeEditedValue(double x);
    // A typed value moved onto the step grid and written; a word to the operator when it moved.
    void writeSteppedValue(double typed);

    int32_t digits_ = 0;
    int32_t hexWidth_ = 0;
    std::u16string unit_;
    double low_ = 0.0;
    double high_ = 0.0;
    double alarm1Min_ = 0.0;
    double alarm1Max_ = 0.0;
    double alarm2Min_ = 0.0;
    double alarm2Max_ = 0.0;
    // Empty until the first refresh or edit: what the source has not sent is shown as no value.
    std::optional<double> shownValue_;
    double value_ = 0.0;
    double previousValue_ = 0.0;
    double beforePreviousValue_ = 0.0;
    double lastReplacedValue_ = 0.0;
    double replacedBeforeValue_ = 0.0;
    // Not owned.
    Element* hvElement_ = nullptr;
    Element* lvElement_ = nullptr;
    double step_ = 0.0;
    double stdValue_ = 0.0;
    TemplateValues template_;
    int16_t scaleDivisions_ = 1;
    bool scaleUnfitReported_ = false;
    // Whether the value texts are in scientific form, and the hexadecimal texts' width.
    bool scientificFormat_ = false;
    int32_t hexFormatWidth_ = 0;
    int yZoomIndex_ = 0;
    int previousYZoomIndex_ = 0;
    float yOffset_ = 0.0F;
    float previousYOffset_ = 0.0F;
    // Set value, measured value, deviation.
    std::vector<std::array<std::string, 3>> linearData_;
    std::string linearDate_ = "---";
};

// The number of divisions of min ... max into equal 1-2-5 steps of 2 or more controller units;
// `step` gets the largest step found. 1 when none divides.
int16_t chooseScaleSteps(double max, double min, int dez, int16_t& step);
// max widened until the range divides into `divisions` x `step` controller units, cut to the
// 10^-dez grid; `limit` when twice `limit` is passed first. Nothing when no widening can divide
// the range (its units overflow 64 bits, or the search runs too long).
std::optional<double> widenScaleMax(double max, double min, double limit, int dez, int divisions, int16_t step);
