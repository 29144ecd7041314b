#include "lumeno/elements/ENum.h"

#include "lumeno/elements/DNum.h"
#include "lumeno/elements/TypedNumber.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;

// A hexadecimal or binary start value, which stands for the bits of the type rather than a number.
bool isBitPattern(std::u16string_view text) {
    text = platform::trimmed(text);
    const auto lower = [&](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return text.size() > 1 && text[0] == u'0' && (lower(text[1]) == u'x' || lower(text[1]) == u'b');
}

} // namespace

// --- Construction ------------------------------------------------------------------------------

ENum::ENum(DNum* device, ElementDef* definition, std::unique_ptr<Assign> assign)
    : Element(definition, std::move(assign)) {
    if (device) {
        digits_ = device->digits;
        setDecimals(device->dez);
        unit_ = device->unit;
        low_ = device->low;
        high_ = device->high;
        alarm1Min_ = device->alarm1Low;
        alarm1Max_ = device->alarm1High;
        alarm2Min_ = device->alarm2Low;
        alarm2Max_ = device->alarm2High;
        stdValue_ = device->defaultValue;
        value_ = device->defaultValue;
        step_ = device->step;
        template_ = {device->low,        device->high,         device->alarm1Low,
                     device->alarm1High, device->defaultValue, device->step};
    }
    if (step_ < 0.0) {
        step_ = fromControllerUnits(1.0);
    }
    getHexMask();
    // The value texts keep the forms chosen here, as the element was built.
    scientificFormat_ = isFloatType() && getDecimals() == 0;
    hexFormatWidth_ = hexWidth_;
}

ENum::~ENum() = default;

bool ENum::isFloatType() const {
    const int16_t forcedType = getForcedType();
    return forcedType == forcedFloat || forcedType == forcedDouble;
}

bool ENum::typeHoldsValue(double value) const {
    return typeHolds(isFloatType() ? value : toControllerUnits(value));
}

// Repeated multiplication, not a power of ten: the rounding of every comparison with the
// controller's integers depends on it.
double ENum::toControllerUnits(double x) const {
    return multiplyByTens(x, getDecimals());
}

double ENum::fromControllerUnits(double x) const {
    return divideByTens(x, getDecimals());
}

// --- Standard value and C type ------------------------------------------------------------------

namespace {

constexpr int defaultValueIncorrect = 133;

// The text of a format-string key that the model left at its default, a single blank.
bool isUnset(const std::string& text) {
    return text.empty() || text.front() == ' ';
}

} // namespace

void ENum::setStdVal() {
    if (getSvText().empty()) {
        // In 17 significant digits, which read back as the template's number: "%f" kept six
        // decimals, and a float's default of 1e-7 became 0.
        setSvText(platform::windows1252ToUtf16(platform::formatC("%.17g", template_.defaultValue)));
    }
    const std::u16string sv = getSvText();
    const ElementDef* definition = getDefinition();
    double parsed = 0.0;
    const bool array = definition && definition->arraySize > 1;
    // A hexadecimal or binary text is the bits the type stores only where the value is stored as it
    // is shown. With decimals it is a shown value like any other number, and scaled it must fit the
    // type as a number: taken as bits, 0xCCD of one decimal would be stored as 32770 and read back
    // from a short as -3276.6.
    const bool pattern = isBitPattern(sv) && getDecimals() == 0;
    const bool read =
        array ? parseStdList(sv, parsed) : parseValueText(sv, parsed) && typeHolds(startValueToWrite(parsed), pattern);
    stdValue_ = read ? parsed : template_.defaultValue;
    if (!read && (sv.empty() || sv.front() != u'$')) {
        errHandler().sendMessage("setStdVal", reportContext(), defaultValueIncorrect);
    }
    setValue(stdValue_);

    applyRangeText(getLvText(), template_.low, low_, false);
    applyRangeText(getHvText(), template_.high, high_, true);
    applyAlarmText(getHaText(), template_.alarm1Max, alarm1Max_, "Element(%s): Formatstring: max Alarm is invalid");
    applyAlarmText(getLaText(), template_.alarm1Min, alarm1Min_, "Element(%s): Formatstring: min Alarm is invalid");
}

// A number replaces the range end; any other text names the element that supplies it, resolved
// once the module tree stands.
void ENum::applyRangeText(const std::string& text, double templateValue, double& target, bool high) {
    if (isUnset(text)) {
        return;
    }
    const std::string_view trimmed = platform::trimmed(text);
    if (const std::optional<double> number = platform::parseDoubleStrict(trimmed)) {
        if (*number != templateValue) {
            target = *number;
        }
        return;
    }
    if (!trimmed.empty() && trimmed.front() == '$') {
        return;
    }
    std::string reference = "$" + std::string(trimmed);
    reference.resize(std::min(reference.size(), maxRangeTextLength));
    if (high) {
        setHvText(std::move(reference));
    } else {
        setLvText(std::move(reference));
    }
}

void ENum::applyAlarmText(const std::string& text, double templateValue, double& target, const char* message) {
    if (isUnset(text)) {
        return;
    }
    const std::string_view trimmed = platform::trimmed(text);
    std::optional<double> number;
    if (trimmed.empty() || trimmed.front() != '$') {
        number = platform::parseDoubleStrict(trimmed);
    }
    if (!number) {
        std::string line = message;
        line.replace(line.find("%s"), 2, getName());
        const std::string& fullName = getFullName();
        errHandler().sendMessage(line, fullName.empty() ? reportContext() : fullName, ErrHandler::freeText);
        return;
    }
    if (*number != templateValue) {
        target = *number;
    }
}

void ENum::getCType(std::string& out) {
    const int16_t forcedType = getForcedType();
    if (forcedType == forcedFloat) {
        out = "float";
        return;
    }
    if (forcedType == forcedDouble) {
        out = "double";
        return;
    }
    const bool isSignedType = isSigned() != 0;
    switch (getByteSize()) {
    case 1:
        // Plain char takes its sign from the controller's compiler.
        out = isSignedType ? "signed char" : "unsigned char";
        break;
    case 2:
        out = isSignedType ? "short" : "unsigned short";
        break;
    case 4:
        out = isSignedType ? "long" : "unsigned long";
        break;
    default:
        break;
    }
}

void ENum::allocOffset() {
    reserveOwnData(4, true, false);
}

std::string ENum::getEditMaskA() const {
    return "\xFF" + std::string(static_cast<std::size_t>(std::max(digits_, 0)), '\xAF');
}

std::string ENum::getEditMaskB() const {
    return "\xFF" + std::string(static_cast<std::size_t>(std::max(digits_, 0)), '\xAD');
}

// --- Values and limit state --------------------------------------------------------------------

bool ENum::isNoValue(double x) const {
    // A float or a double holds every number of its range, those beyond 32 bits too: only its
    // marker is no value.
    if (isFloatType()) {
        return x == noFloatValue;
    }
    const double y = toControllerUnits(x);
    const int16_t assignType = getAssignType();
    if (assignType == 29 || assignType == 30) {
        return y == noFloatValue;
    }
    const auto t = static_cast<uint32_t>(platform::truncateToInt32(y));
    const bool isSignedType = isSigned() != 0;
    switch (getByteSize()) {
    case 1:
        return (t & 0xFFU) == (isSignedType ? 0x80U : 0xFFU);
    case 2:
        return (t & 0xFFFFU) == (isSignedType ? 0x8000U : 0xFFFFU);
    case 4: {
        if (isSignedType) {
            return t == 0x80000000U;
        }
        double low32 = std::fmod(std::trunc(y), 4294967296.0);
        if (low32 < 0.0) {
            low32 += 4294967296.0;
        }
        return low32 == 4294967295.0;
    }
    default:
        return false;
    }
}

void ENum::setValue(double x) {
    if (x == value_) {
        return;
    }
    std::string name = getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "sysevent" && !isNoValue(value_) && !isNoValue(x)) {
        queueSystemEvent(x);
    }
    value_ = x;
}

// The host's event notifier shows the description, the new value and the unit on three lines.
void ENum::queueSystemEvent(double x) {
    SystemSettings* settings = systemSettingsIfAny();
    if (!settings) {
        return;
    }
    std::u16string text = getDesc();
    text += u'\n';
    text += platform::windows1252ToUtf16(platform::formatC("%.*f", static_cast<int>(getDecimals()), x));
    text += u'\n';
    text += getUnit(0);
    settings->eventList.push_back({static_cast<uint8_t>(x == 0.0 ? 6 : 5), std::move(text)});
}

double ENum::clampedValue(double x) const {
    if (isNoValue(x)) {
        return noFloatValue;
    }
    if (x == noUnsignedValue) {
        return x;
    }
    if (x < low_) {
        return low_;
    }
    if (x > high_) {
        return high_;
    }
    return x;
}

double ENum::getValue() {
    return clampedValue(value_);
}

double ENum::getHistoryValue(int kind) {
    switch (kind) {
    case 0:
        return clampedValue(value_);
    case 1:
        return clampedValue(previousValue_);
    case 2:
        return clampedValue(beforePreviousValue_);
    case 3:
        return clampedValue(lastReplacedValue_);
    case 4:
        return clampedValue(replacedBeforeValue_);
    default:
        return clampedValue(0.0);
    }
}

void ENum::updateShownValue() {
    shownValue_ = value_;
}

void ENum::showStandardValue() {
    // An analogue input or output lists its range but no standard value: what it shows comes from
    // the controller's hardware.
    const int16_t type = getAssignType();
    if (type == 8 || type == 9) {
        shownValue_.reset();
    } else {
        shownValue_ = stdValue_;
    }
}

// Before the first refresh a value the program holds itself shows as it is, any other as no value.
double ENum::shown() const {
    if (shownValue_) {
        return *shownValue_;
    }
    return holdsOwnValue(*this) ? value_ : numberNoValue(*this);
}

double ENum::getShownValue() {
    const double x = shown();
    return showsNoValue(x) ? noFloatValue : x;
}

double ENum::getShownValueClamped() {
    const double x = getShownValue();
    if (x == noFloatValue) {
        return noFloatValue;
    }
    if (x < low_) {
        return low_;
    }
    if (x > high_) {
        return high_;
    }
    return x;
}

// A shown value that misses a limit by less than one resolution step was rounded on its way from
// the controller; it is shown as the limit, not as an alarm.
void ENum::pullOntoLimit(double limit) {
    if (platform::truncateToInt32(toControllerUnits(*shownValue_)) ==
        platform::truncateToInt32(toControllerUnits(limit))) {
        shownValue_ = limit;
    }
}

int ENum::getLimitState() {
    if (!shownValue_) {
        // Before its first refresh a value the program holds itself is judged as it is shown: by
        // the value itself, which needs no pulling onto a limit as a controller's rounded one does.
        return holdsOwnValue(*this) ? limitStateOf(value_) : 1;
    }
    if (isNoValue(*shownValue_)) {
        return 1;
    }
    if (!isFloatType()) {
        if (*shownValue_ > high_) {
            pullOntoLimit(high_);
        }
        if (*shownValue_ < low_) {
            pullOntoLimit(low_);
        }
        if (*shownValue_ > alarm1Max_) {
            pullOntoLimit(alarm1Max_);
        }
        if (*shownValue_ < alarm1Min_) {
            pullOntoLimit(alarm1Min_);
        }
    }
    return limitStateOf(*shownValue_);
}

int ENum::limitStateOf(double x) const {
    if (isNoValue(x)) {
        return 1;
    }
    if (x > high_) {
        return 6;
    }
    if (x < low_) {
        return 7;
    }
    if (x > alarm1Max_) {
        return 2;
    }
    if (x < alarm1Min_) {
        return 3;
    }
    return 1;
}

double ENum::normalize(double x) {
    if (x == noFloatValue) {
        return 0.0;
    }
    if (x < alarm2Min_) {
        x = alarm2Min_;
    }
    if (x > alarm2Max_) {
        x = alarm2Max_;
    }
    if (alarm2Max_ == alarm2Min_) {
        return 0.0;
    }
    return (x - alarm2Min_) / (alarm2Max_ - alarm2Min_);
}

// In single precision, as the chart computes its axis steps.
bool ENum::fitsStep(int divisions, int16_t step) {
    auto c = static_cast<float>(step);
    for (int32_t n = 0; n < getDecimals() && c != 0.0F; ++n) {
        c *= 0.1F;
    }
    return c <= (alarm2Max_ - alarm2Min_) / static_cast<double>(divisions);
}

void ENum::setYZoomIndex(int index) {
    previousYZoomIndex_ = yZoomIndex_;
    yZoomIndex_ = index;
}

void ENum::setYOffset(float offset) {
    previousYOffset_ = yOffset_;
    yOffset_ = offset;
}

// --- Texts -------------------------------------------------------------------------------------

namespace {

constexpr std::size_t unitTextLength = 100;

std::u16string bracketed(std::u16string unit, int brackets) {
    if (brackets != 0) {
        unit = u"[" + unit + u"]";
    }
    unit.resize(std::min(unit.size(), unitTextLength));
    return unit;
}

std::u16string dashAtRight(int32_t width) {
    if (width <= 0) {
        return {};
    }
    return std::u16string(static_cast<std::size_t>(width - 1), u' ') + u"-";
}

} // namespace

std::u16string ENum::getUnit(int brackets) {
    std::u16string unit = unit_;
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(unit);
    }
    return bracketed(std::move(unit), brackets);
}

std::u16string ENum::getUnitLang(int brackets, int language) {
    std::u16string unit = unit_;
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(static_cast<int16_t>(language));
        texts->translate(unit);
    }
    return bracketed(std::move(unit), brackets);
}

std::string ENum::narrowUnit() {
    return platform::utf16ToWindows1252(getUnit(0));
}

// A value outside Low ... High shows what the controller holds, with a mark in front: a row of
// marks in its place would hide the number the operator has to act on. The mark takes the place of
// a leading blank, so that the text stays as wide as the field where it can.
std::u16string ENum::markedWhenOutOfRange(double x, std::string number) const {
    std::u16string text = platform::windows1252ToUtf16(number);
    char16_t mark = 0;
    if (x > high_) {
        mark = aboveRangeMark;
    } else if (x < low_) {
        mark = belowRangeMark;
    } else {
        return text;
    }
    const std::size_t firstMark = text.find_first_not_of(u' ');
    if (firstMark != 0 && firstMark != std::u16string::npos) {
        text[firstMark - 1] = mark;
    } else {
        text.insert(text.begin(), mark);
    }
    return text;
}

// The width and precision are passed as arguments rather than written into a format text for
// each element: an element holds no texts of its own for them.
std::string ENum::formatNumber(double x, bool leadingZeros) const {
    if (scientificFormat_) {
        return platform::formatC("%e", x);
    }
    // A precision below 0 is no valid conversion; such a template shows whole numbers.
    const int32_t dez = std::max(getDecimals(), 0);
    return leadingZeros ? platform::formatC("%0*.*lf", digits_, dez, x) : platform::formatC("%*.*lf", digits_, dez, x);
}

std::string ENum::formatNumberWithUnit(double x) const {
    const std::string unit = platform::utf16ToWindows1252(unit_);
    if (scientificFormat_) {
        return platform::formatC("%e %s", x, unit.c_str());
    }
    const int32_t dez = std::max(getDecimals(), 0);
    return platform::formatC("%*.*lf %s", digits_, dez, x, unit.c_str());
}

std::u16string ENum::formatValue(double x, int withUnit, int leadingZeros, int scaled) {
    const std::u16string unit = getUnit(0);
    if (scaled != 0) {
        x = fromControllerUnits(x);
    }
    std::u16string text;
    if (showsNoValue(x)) {
        text = dashAtRight(digits_);
    } else {
        std::string narrow = formatNumber(x, leadingZeros != 0);
        if (deskWritesDecimalComma()) {
            std::replace(narrow.begin(), narrow.end(), '.', ',');
        }
        text = markedWhenOutOfRange(x, std::move(narrow));
    }
    if (withUnit != 0) {
        text += u' ';
        text += unit;
    }
    return text;
}

std::u16string ENum::getValueText(int withUnit) {
    return formatValue(value_, withUnit, 0, 0);
}

std::u16string ENum::getShownValueText(int leadingZeros) {
    return formatValue(shown(), 0, leadingZeros, 0);
}

std::u16string ENum::getShownValueHexText(int leadingZeros) {
    return formatHex(shown(), leadingZeros);
}

std::u16string ENum::formatHex(double x, int leadingZeros) {
    if (showsNoValue(x)) {
        return dashAtRight(digits_ + (low_ < 0.0 ? 1 : 0));
    }
    uint32_t raw = 0;
    const int16_t size = getByteSize();
    if (size == 1) {
        raw = static_cast<uint32_t>(platform::truncateToInt32(x)) & 0xFFU;
    } else if (size == 2) {
        raw = static_cast<uint32_t>(platform::truncateToInt32(x)) & 0xFFFFU;
    } else if (isSigned() != 0) {
        raw = static_cast<uint32_t>(platform::truncateToInt32(x));
    } else {
        raw = static_cast<uint32_t>(platform::truncateToInt64(x));
    }
    return markedWhenOutOfRange(x, leadingZeros != 0 ? platform::formatC("%0*Xh", hexFormatWidth_, raw)
                                                     : platform::formatC("%*Xh", hexFormatWidth_, raw));
}

std::string ENum::getLowText() {
    return formatNumberWithUnit(low_);
}

std::string ENum::getHighText() {
    return formatNumberWithUnit(high_);
}

std::string ENum::getRangeText(int withUnit) {
    std::string text = formatNumber(low_) + " ... " + formatNumber(high_);
    if (withUnit != 0) {
        text += ' ';
        text += narrowUnit();
    }
    return text;
}

std::u16string ENum::getStdValueText() {
    std::u16string text = platform::windows1252ToUtf16(formatNumber(stdValue_)) + u" " + getUnit(0);
    if (isNoValue(stdValue_)) {
        text += u" (NOVALUE)";
    }
    return text;
}

std::string ENum::getValueInfoText() {
    std::string text = formatNumber(value_) + " " + narrowUnit();
    if (isNoValue(value_)) {
        text += " (NOVALUE)";
    }
    return text;
}

std::string ENum::getStdValueDocText() {
    // The no-value marker is no number a reader could use: the page says what the model says.
    if (isNoValue(stdValue_)) {
        return "NOVALUE";
    }
    return formatNumber(stdValue_) + " " + narrowUnit();
}

// The unit goes behind the number as text: a unit such as "%" must not be read as a conversion.
std::string ENum::formatWithUnit(double x) {
    return platform::formatC("%*.*f", digits_, static_cast<int>(getDecimals()), x) + " " +
           platform::utf16ToWindows1252(unit_);
}

std::string ENum::getTextAtFraction(double fraction, int) {
    return formatNumber(alarm2Min_ + (alarm2Max_ - alarm2Min_) * fraction);
}

std::string ENum::getInputMask() {
    int32_t width = digits_;
    if (isFloatType() && width <= 0) {
        width = 16;
    }
    return std::string(static_cast<std::size_t>(std::max(width, 0)), '8');
}

std::string ENum::getHexMask() {
    hexWidth_ = 2 * getByteSize();
    return std::string(static_cast<std::size_t>(std::max(hexWidth_, 0)), '8') + "h";
}

// A calibration point is stored as the operator reads it: the digits are taken as they stand, for
// a product such as 0.29 x 100 in binary floating point falls short of 29 and would be cut to 28.
ValueEntry ENum::textToRaw(std::u16string_view text) const {
    ValueEntry entry;
    entry.refusal = ValueEntry::Refusal::NotANumber;
    text = platform::trimmed(text);
    // The element shows a value outside Low ... High behind a mark: the number is still the value.
    if (!text.empty() && (text.front() == aboveRangeMark || text.front() == belowRangeMark)) {
        text.remove_prefix(1);
    }
    const std::optional<TypedNumber> typed = readTypedNumber(text, deskWritesDecimalComma());
    if (!typed) {
        return entry;
    }
    const int32_t dez = std::max(getDecimals(), 0);
    // Far beyond 16 bits, and far from where ten times it would overflow.
    static constexpr int64_t ceiling = int64_t{1} << 40;
    const auto append = [](int64_t units, int64_t digit) { return std::min(units * 10 + digit, ceiling); };
    int64_t units = 0;
    for (const char c : typed->whole) {
        units = append(units, c - '0');
    }
    int32_t decimalsRead = 0;
    for (const char c : typed->fraction) {
        if (decimalsRead < dez) {
            units = append(units, c - '0');
            ++decimalsRead;
        } else if (c != '0') {
            entry.refusal = ValueEntry::Refusal::TooFine;
            return entry;
        }
    }
    // Zero stays zero, and the ceiling is out of range whatever follows: a template's huge Dez ends here.
    for (; decimalsRead < dez && units != 0 && units < ceiling; ++decimalsRead) {
        units = append(units, 0);
    }
    units = typed->negative ? -units : units;
    const auto [low, high] = rawPointLimits();
    if (units < low || units > high) {
        entry.refusal = ValueEntry::Refusal::OutOfRange;
        return entry;
    }
    entry.refusal = ValueEntry::Refusal::None;
    entry.value = static_cast<double>(units);
    return entry;
}

std::pair<int16_t, int16_t> ENum::rawPointLimits() const {
    int64_t low = std::numeric_limits<int16_t>::min();
    int64_t high = std::numeric_limits<int16_t>::max();
    const int16_t size = getByteSize();
    if (!isFloatType() && (size == 1 || size == 2 || size == 4)) {
        const int32_t bits = 8 * size;
        // The marker of no value is the type's smallest signed or largest unsigned value.
        if (isSigned() != 0) {
            low = std::max(low, -(int64_t{1} << (bits - 1)) + 1);
            high = std::min(high, (int64_t{1} << (bits - 1)) - 1);
        } else {
            low = 0;
            high = std::min(high, (int64_t{1} << bits) - 2);
        }
    }
    return {static_cast<int16_t>(low), static_cast<int16_t>(high)};
}

std::u16string ENum::rawPointLimitsText() const {
    const auto [low, high] = rawPointLimits();
    const auto text = [this](int16_t raw) {
        return std::string(platform::trimmed(formatNumber(fromControllerUnits(raw))));
    };
    return platform::windows1252ToUtf16(text(low) + " ... " + text(high));
}

std::string ENum::getSummary() {
    return narrowUnit() + platform::formatC("\t%d Digits, %d Dezimalen", static_cast<uint8_t>(digits_),
                                            static_cast<uint8_t>(getDecimals()));
}

void ENum::appendResolution(std::string& out) const {
    const int32_t dez = getDecimals();
    if (dez == 0) {
        out += "1.0";
    } else if (dez > 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(dez - 1), '0');
        out += '1';
    }
}

// --- Scale divisions and step snapping ---------------------------------------------------------

namespace {

constexpr int16_t scaleStepTable[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr int16_t largestScaleStep = 10000;
constexpr int maxScaleDivisions = 50;
// Added to every widening step so that the cut to the decimal grid afterwards cannot fall short of
// the value the widening reached.
constexpr double wideningResidue = 1e-6;
// A sound scale divides within as many widening rounds as divisions x step has units, at most
// 50 x 10000; a tiny Dez step beside a wide range would take billions.
constexpr int64_t maxWideningRounds = 1'000'000;
// The controller counts a range in 64-bit units.
constexpr double unitCountLimit = 9223372036854775808.0; // 2^63

double powerOfTen(int dez) {
    return multiplyByTens(1.0, dez);
}

double truncated(double x) {
    return static_cast<double>(platform::truncateToInt64(x));
}

// Whether min ... max splits into m equal parts of whole controller units.
bool rangeDivides(double max, double min, double unitsPerValue, double m) {
    const double a = truncated(unitsPerValue * (max - min));
    const double b = truncated(unitsPerValue * ((max - min) / m));
    return a == m * b;
}

// max grown until min ... max splits into m parts of whole controller units; `fallback` when
// `passedBound`(max, min) tells that the widening went too far first. Nothing when no maximum can
// be found: the range holds more controller units than 64 bits count, or the rounds run out.
template <typename Bound>
std::optional<double> widenUntilDivides(double max, double min, int dez, double m, double fallback, Bound passedBound) {
    const double p = powerOfTen(dez);
    const double increment = wideningResidue + 1.0 / p;
    for (int64_t round = 0; !rangeDivides(max, min, p, m); ++round) {
        const double grown = max + increment;
        // A maximum so large that the increment is lost would never reach the bound.
        if (!(grown > max)) {
            break;
        }
        // Past 2^63 the unit count no longer fits and can never divide again; the range only grows.
        if (round == maxWideningRounds || !(p * (max - min) < unitCountLimit)) {
            return std::nullopt;
        }
        max = grown;
        if (passedBound(max, min)) {
            return fallback;
        }
    }
    return max;
}

// x cut toward zero to `dez` decimals. x × 10^dez carries the binary error of x (0.29 × 100 is
// 28.999999999999996); a plain truncation would take such a value one grid step down, so a product
// that misses a whole number only by that error counts as the whole number.
double cutToDecimals(double x, int dez) {
    const double p = powerOfTen(dez);
    double units = x * p;
    const double nearest = std::round(units);
    if (std::fabs(units - nearest) <= 1e-9 * std::max(1.0, std::fabs(units))) {
        units = nearest;
    } else {
        units = std::trunc(units);
    }
    return units / p;
}

} // namespace

int16_t chooseScaleSteps(double max, double min, int dez, int16_t& step) {
    const double p = powerOfTen(dez);
    const double units = p * (max - min);
    int16_t result = 1;
    bool done = false;
    for (int n = 2; n <= maxScaleDivisions && !done; ++n) {
        for (const int16_t t : scaleStepTable) {
            const double q = (max - min) / (n * t);
            const int64_t k = platform::truncateToInt32(p * q);
            if (static_cast<double>(k * n * t) != units) {
                break;
            }
            if (step < t) {
                step = t;
                result = std::max<int16_t>(result, static_cast<int16_t>(n));
                done = step >= largestScaleStep;
            }
        }
    }
    return result;
}

std::optional<double> widenScaleMax(double max, double min, double limit, int dez, int divisions, int16_t step) {
    const double m = static_cast<double>(divisions) * step;
    const std::optional<double> widened =
        widenUntilDivides(max, min, dez, m, limit, [limit](double grown, double) { return grown > 2.0 * limit; });
    if (!widened) {
        return std::nullopt;
    }
    return cutToDecimals(*widened, dez);
}

void ENum::reportUnfitScale() {
    if (scaleUnfitReported_) {
        return;
    }
    // Charts widen the scale on every drawing; once per element says it all.
    scaleUnfitReported_ = true;
    const std::string line =
        platform::formatC("Element(%s): the scale %g ... %g cannot be divided into whole steps of Dez %d",
                          getName().c_str(), alarm2Min_, alarm2Max_, getDecimals());
    const std::string& fullName = getFullName();
    errHandler().sendMessage(line, fullName.empty() ? reportContext() : fullName, ErrHandler::freeText);
}

int16_t ENum::fitScaleSteps() {
    const int dez = getDecimals();
    int16_t step = 1;
    for (;;) {
        const int16_t n = chooseScaleSteps(alarm2Max_, alarm2Min_, dez, step);
        if (n != 1) {
            scaleDivisions_ = n;
            return n;
        }
        const double oldMax = alarm2Max_;
        const std::optional<double> widened = widenScaleMax(alarm2Max_, alarm2Min_, oldMax, dez, 2, step);
        if (!widened) {
            reportUnfitScale();
            scaleDivisions_ = 1;
            return 1;
        }
        alarm2Max_ = *widened;
        // A NaN maximum never compares equal, but it cannot change either.
        if (alarm2Max_ == oldMax || std::isnan(alarm2Max_)) {
            scaleDivisions_ = 1;
            return 1;
        }
    }
}

double ENum::setScaleMax(int divisions, int step, double x) {
    if (divisions == -1) {
        return 0.0;
    }
    if (x != noFloatValue) {
        alarm2Max_ = x;
        return x;
    }
    const double saved = alarm2Max_;
    if (step == 0) {
        step = 1;
    }
    if (divisions == 0) {
        return saved;
    }
    const double m = static_cast<double>(divisions) * step;
    const std::optional<double> widened =
        widenUntilDivides(alarm2Max_, alarm2Min_, getDecimals(), m, saved,
                          [saved](double grown, double min) { return grown - min > 2.0 * (saved - min); });
    if (!widened) {
        reportUnfitScale();
    }
    alarm2Max_ = widened.value_or(saved);
    return saved;
}

double ENum::snapToStep(double x) {
    if (isNoValue(x)) {
        return x;
    }
    const bool floatType = isFloatType();
    double lo = low_;
    double hi = high_;
    if (!floatType) {
        // The controller's integer: positive values keep the low 32 bits as an unsigned number. A
        // typed decimal such as 7.71 may come out a hair below its unit, so it is rounded to it.
        const auto toInteger = [this](double value) {
            const double units = std::round(toControllerUnits(value));
            if (units > 0.0) {
                return static_cast<double>(static_cast<uint32_t>(platform::truncateToInt64(units)));
            }
            return static_cast<double>(platform::truncateToInt32(units));
        };
        x = toInteger(x);
        lo = toInteger(lo);
        hi = toInteger(hi);
    }
    const double fineStep = floatType ? step_ : toControllerUnits(step_);
    double v = x;
    // Without a step there is no grid; a float whose type gives none is not stepped either. The
    // value is then only kept inside the range.
    const bool stepped = step_ > 0.0 && !(floatType && template_.step < 0.0);
    if (stepped && x > lo) {
        // The nearest point of the grid from Low, halves upwards: moving every value up would send
        // 7.71 as 7.75 on a grid of 0.05 where 7.70 lies closer to what the operator typed.
        const double steps = std::round((x - lo) / fineStep);
        const double onGrid = lo + steps * fineStep;
        // A step lost against the size of the numbers leaves no grid to reach.
        if (std::isfinite(onGrid) && std::abs(onGrid - x) <= fineStep) {
            v = onGrid;
        }
    }
    if (v > hi) {
        v = hi;
    }
    if (v < lo) {
        v = lo;
    }
    // A negative zero on the grid stays as it was.
    if (x != v) {
        x = v;
    }
    if (!floatType) {
        x = fromControllerUnits(x);
    }
    return x;
}

// --- Start-value texts -------------------------------------------------------------------------

namespace {

constexpr char16_t scaleMark = u'\u00A7';

bool startsWithEither(std::u16string_view text, std::u16string_view lower, std::u16string_view upper) {
    return text.starts_with(lower) || text.starts_with(upper);
}

// Characters beyond ASCII become '?', which ends any number, so that no other character can be
// taken for a digit.
std::string narrowAscii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// The leading digits of `text` in `base` (16 or 2). A number beyond 32 bits keeps its size, for the
// type check to refuse, where the C library's reading stops at the largest 32-bit value.
double leadingDigits(std::u16string_view text, int base) {
    double value = 0.0;
    for (const char16_t c : text) {
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : base;
        if (digit >= base) {
            break;
        }
        value = value * base + digit;
    }
    return value;
}

// A number of the model's text: a sign, digits with one decimal point or comma, an exponent. The
// text is the one number or none: read up to a second separator or a stray character, it would be
// another value than the model's.
std::optional<double> modelNumber(std::u16string_view text) {
    if (text.find_first_not_of(u"0123456789-+.,e") != std::u16string_view::npos) {
        return std::nullopt;
    }
    std::string number = narrowAscii(text);
    if (std::count_if(number.begin(), number.end(), [](char c) { return c == '.' || c == ','; }) > 1) {
        return std::nullopt;
    }
    std::replace(number.begin(), number.end(), ',', '.');
    return platform::parseDoubleStrict(number);
}

bool isNoValueWord(std::u16string_view text) {
    constexpr std::u16string_view word = u"NOVALUE";
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i] >= u'a' && text[i] <= u'z' ? static_cast<char16_t>(text[i] - u'a' + u'A') : text[i];
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

struct StartItem {
    bool ok = false;
    double value = 0.0;
    // The item is the no-value word, whose value is the type's limit in display units.
    bool noValue = false;
};

StartItem readStartItem(const ENum& element, std::u16string_view text) {
    StartItem item;
    item.ok = element.parseValueText(text, item.value);
    text = platform::trimmed(text);
    if (text.starts_with(scaleMark)) {
        text.remove_prefix(1);
    }
    item.noValue = item.ok && isNoValueWord(text);
    item.ok = item.ok && element.typeHolds(element.entryToWrite(item.value, item.noValue), isBitPattern(text));
    return item;
}

// The values of a start-value text: each item of a brace list, or the one value of any other text.
struct StartItems {
    bool isList = false;
    std::vector<StartItem> items;
};

StartItems readStartItems(const ENum& element, std::u16string_view text) {
    StartItems result;
    text = platform::trimmed(text);
    if (!text.starts_with(u'{')) {
        result.items.push_back(readStartItem(element, text));
        return result;
    }
    result.isList = true;
    std::u16string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::u16string_view();
    for (;;) {
        const std::size_t comma = inner.find(u',');
        result.items.push_back(readStartItem(element, inner.substr(0, comma)));
        if (comma == std::u16string_view::npos) {
            break;
        }
        inner.remove_prefix(comma + 1);
    }
    return result;
}

} // namespace

bool ENum::parseValueText(std::u16string_view text, double& out) const {
    text = platform::trimmed(text);
    if (text.empty()) {
        out = 0.0;
        return true;
    }
    if (startsWithEither(text, u"0x", u"0X")) {
        out = leadingDigits(text.substr(2), 16);
        return true;
    }
    if (startsWithEither(text, u"0b", u"0B")) {
        out = leadingDigits(text.substr(2), 2);
        return true;
    }
    const bool scaled = text.front() == scaleMark;
    if (scaled) {
        text.remove_prefix(1);
    }
    const std::optional<double> number = modelNumber(platform::trimmed(text));
    double value = number.value_or(0.0);
    bool ok = number.has_value();
    if (ok) {
        if (scaled) {
            if (isFloatType()) {
                ok = false;
            } else {
                // The decimals count as a byte, as the controller's data keep them.
                value = multiplyByTens(value, static_cast<uint8_t>(getDecimals()));
            }
        }
    }
    if (!ok && isNoValueWord(text)) {
        value = getTypeLimit();
        ok = true;
    }
    out = value;
    return ok;
}

bool ENum::buildArrayInitializer(std::u16string& text, double& out) const {
    const ElementDef* definition = getDefinition();
    const std::string cType = definition ? definition->getCType() : std::string();
    const int arraySize = definition ? definition->arraySize : 1;
    const StartItems read = readStartItems(*this, text);
    bool ok = true;
    std::string initializer = "{";
    const auto append = [&](const StartItem& item) {
        initializer += "(" + cType + ")" + literalFor(entryToWrite(item.value, item.noValue)) + ", ";
    };
    if (read.isList) {
        ok = static_cast<int>(read.items.size()) == arraySize;
        for (const StartItem& item : read.items) {
            if (item.ok) {
                append(item);
            } else {
                ok = false;
            }
        }
    } else {
        ok = read.items.front().ok;
        for (int n = 0; n < arraySize; ++n) {
            append(read.items.front());
        }
    }
    initializer += "}";
    out = read.items.back().value;
    text.assign(initializer.begin(), initializer.end());
    return ok;
}

double ENum::entryToWrite(double value, bool noValue) const {
    // The no-value word stands for the type's extreme in the controller's units, not for a number
    // of display units: the data must hold the very value that marks "no value".
    return noValue && !isFloatType() ? toControllerUnits(value) : value;
}

double ENum::startValueToWrite(double value) const {
    if (isFloatType()) {
        return value;
    }
    // A "§" text is read in the controller's units already.
    return getSvText().find(scaleMark) != std::u16string::npos ? value : toControllerUnits(value);
}

bool ENum::typeHolds(double written, bool pattern) const {
    if (!std::isfinite(written)) {
        return false;
    }
    switch (getForcedType()) {
    case forcedFloat:
        return std::abs(written) <= std::numeric_limits<float>::max();
    case forcedDouble:
        return true;
    default:
        break;
    }
    // The initialiser's cast would keep the low bits of a number beyond the type, another value.
    const int16_t size = getByteSize();
    if (size != 1 && size != 2 && size != 4) {
        return true;
    }
    const double span = std::ldexp(1.0, 8 * size);
    // A hexadecimal or binary text is the type's bit pattern, as C takes it in the cast: 0xFFFF is
    // -1 of a signed 2-byte value. Only a pattern wider than the type loses bits.
    const bool signedRange = isSigned() != 0 && !pattern;
    const double low = signedRange ? -span / 2 : 0.0;
    const double high = signedRange ? span / 2 - 1 : span - 1;
    const double rounded = std::nearbyint(written);
    return rounded >= low && rounded <= high;
}

bool ENum::parseStdList(std::u16string_view text, double& out) const {
    const ElementDef* definition = getDefinition();
    const int arraySize = definition ? definition->arraySize : 1;
    const StartItems read = readStartItems(*this, text);
    out = read.items.front().value;
    if (read.isList && static_cast<int>(read.items.size()) != arraySize) {
        return false;
    }
    return std::all_of(read.items.begin(), read.items.end(), [](const StartItem& item) { return item.ok; });
}

// A float's or a double's value in 17 significant digits, which give the C compiler the very double
// the model holds: in fewer, FLT_MAX would become another number. The float's cast then rounds it as
// the float of the program's side does.
std::string ENum::literalFor(double value) const {
    switch (getForcedType()) {
    case forcedFloat:
        return platform::formatC("(float)(%.16e)", value);
    case forcedDouble:
        return platform::formatC("%.16e", value);
    default:
        return platform::formatC("%.0f", value);
    }
}

namespace {

constexpr int messageMissingLowElement = 100;
constexpr int messageMissingHighElement = 101;
constexpr int messageTypesDiffer = 209;
constexpr int messageRangeNotOneElement = 210;

// The element that a range text "$<reference>" names, or null after the report.
Element* resolveRangeRef(Element& owner, Modul* modul, const std::string& text, const char* key, int missing) {
    const std::string& context = owner.getFullName();
    const int flagged = modul->flagElementsInText(text, 0x10, context);
    if (flagged > 1) {
        errHandler().sendMessage(key, context, messageRangeNotOneElement);
        return nullptr;
    }
    Element* found = modul->findElementRef(std::string_view(text).substr(1));
    if (!found) {
        errHandler().sendMessage("ENum", context, missing);
        return nullptr;
    }
    const ElementDef* mine = owner.getDefinition();
    const ElementDef* theirs = found->getDefinition();
    if (mine && theirs && mine->getDevice() != theirs->getDevice()) {
        errHandler().send(ErrHandler::Severity::Warning, {messageTypesDiffer, std::string(key) + "=" + text}, context);
    }
    return found;
}

} // namespace

void ENum::resolveOwnFormatRefs(Modul* modul) {
    Element::resolveOwnFormatRefs(modul);
    if (!modul) {
        return;
    }
    if (const std::string& hv = getHvText(); !hv.empty() && hv[0] == '$') {
        if (Element* e = resolveRangeRef(*this, modul, hv, "HV", messageMissingHighElement)) {
            hvElement_ = e;
        }
    }
    if (const std::string& lv = getLvText(); !lv.empty() && lv[0] == '$') {
        if (Element* e = resolveRangeRef(*this, modul, lv, "LV", messageMissingLowElement)) {
            lvElement_ = e;
        }
    }
}
