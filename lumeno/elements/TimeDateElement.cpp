/*
 * Holds a time or date as one 32-bit integer, -1 meaning no value, and moves it between the
 * controller's image, the operator's input and texts. Reading the image refreshes the value of
 * elements that do not hold their own. An entered value is sent out when there is an assign type
 * and kept here otherwise. Standard-value texts are parsed into a list of integers, from which
 * come either C initializers or a single start value. Conversion between text and integer is left
 * to formatValue() and parseValue().
 */
#include "lumeno/elements/TimeDateElement.h"

#include "lumeno/elements/ElementRecords.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int defaultValueIncorrect = 133;
constexpr int notExchanged = 30046;
constexpr int playbackPanelMode = 2;
// What a time or a date without value holds.
constexpr int32_t noTimeOrDate = -1;

// Flag areas and the real-time clock exist on the controller only for what is exchanged.
bool needsElementId(int16_t assignType) {
    // Narrower than isFlagLikeAssign(): types 26 to 30 are flag-like there, yet putValue() lets
    // them through without an element id.
    switch (assignType) {
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
    case 31:
        return true;
    default:
        return false;
    }
}

std::u16string_view trimBlanks(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

// --- Construction ------------------------------------------------------------------------------

TimeDateElement::TimeDateElement(ElementDef* definition, std::unique_ptr<Assign> assign, std::string stdText,
                                 Element* SystemSettings::*clockElement)
    : Element(definition, std::move(assign)), clockElement_(clockElement), stdText_(std::move(stdText)) {}

TimeDateElement::~TimeDateElement() {
    // The settings only point at the clock element; it must not outlive the element.
    if (SystemSettings* settings = systemSettingsIfAny(); settings && settings->*clockElement_ == this) {
        settings->*clockElement_ = nullptr;
    }
}

bool TimeDateElement::isClockElement() const {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->*clockElement_ == this;
}

// --- Values ------------------------------------------------------------------------------------

void TimeDateElement::setValue(double x) {
    value_ = platform::truncateToInt32(x);
}

int32_t TimeDateElement::shown() const {
    // An explicitly shown value wins over the element's own. A value that came from the image is
    // not used here; getValueText() formats that one.
    return shownValue_ ? *shownValue_ : holdsOwnValue(*this) ? value_ : noTimeOrDate;
}

void TimeDateElement::readFromImage() {
    if (!getAssign() || holdsOwnValue(*this)) {
        return;
    }
    // Tested before the clock case, so a clock element that has not been read also falls back to
    // no value.
    if (isUnreadControllerValue(*this)) {
        setValue(noTimeOrDate);
        return;
    }
    // During playback the clock element keeps its present value instead of taking the one in the
    // image.
    if (isClockElement() && getHostPanelMode() == playbackPanelMode) {
        return;
    }
    // When no bytes are available, the previous value stays.
    if (const uint8_t* bytes = valueBlockBytes(getImageOffset(), sizeof(int32_t))) {
        setValue(platform::loadLittleEndian<int32_t>(bytes));
    }
}

void TimeDateElement::putValue(double x) {
    const int16_t assignType = getAssignType();
    if (getElementId() == 0 && needsElementId(assignType)) {
        showRuntimeMessageNr(notExchanged);
        return;
    }
    if (assignType != 0) {
        // The value goes as it is: a float keeps only 24 bits, which every date and every time
        // from 01:00 on exceed, so rounding it there would change the day or the seconds.
        std::array<uint8_t, sizeof(double)> bytes{};
        platform::storeLittleEndian(bytes.data(), platform::doubleBits(x));
        // Neither value_ nor shownValue_ changes on this path.
        writeElementValue(getElementId(), getEiText(), bytes);
        return;
    }
    // Both are set so that getValueText() and getShownValueText() agree after an entry.
    shownValue_ = platform::truncateToInt32(x);
    setValue(x);
}

// --- Texts -------------------------------------------------------------------------------------

std::u16string TimeDateElement::getValueText(int) {
    return platform::windows1252ToUtf16(formatValue(value_));
}

std::u16string TimeDateElement::getShownValueText(int) {
    return platform::windows1252ToUtf16(formatValue(shown()));
}

std::string TimeDateElement::textOfValue(int32_t value) const {
    std::string text = formatValue(value);
    // No value shows as the shape of the text in dashes, without a digit.
    return text.find_first_of("0123456789") == std::string::npos ? std::string() : text;
}

std::u16string TimeDateElement::getStdValueText() {
    return platform::windows1252ToUtf16(stdText_);
}

void TimeDateElement::getCType(std::string& out) {
    out = cTypeName;
}

// --- Standard values ---------------------------------------------------------------------------

// A standard-value text holds one value for the whole array, or a brace list of one value per
// entry.
struct TimeDateElement::StdValues {
    bool ok = true;
    // The values that could be read, in order.
    std::vector<int32_t> values;
    std::string lastText = "NOVALUE";
    int32_t lastValue = 0;
};

TimeDateElement::StdValues TimeDateElement::readStdValues(std::u16string_view text) const {
    const ElementDef* definition = getDefinition();
    // Without a definition the element counts as a single entry.
    const int arraySize = definition ? definition->arraySize : 1;
    StdValues read;
    text = trimBlanks(text);
    if (!text.empty() && text.front() == u'{') {
        // The size test keeps size() - 2 from wrapping around when the text is a lone brace.
        const std::u16string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::u16string_view();
        int count = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = inner.find(u',', start);
            ++count;
            // For "{a, b}" the first comma is at 1, giving "a"; the search resumes at 2 and gives
            // "b" after trimming. With no further comma the length is huge and substr() cuts it at
            // the end.
            read.lastText = platform::utf16ToWindows1252(trimBlanks(inner.substr(start, comma - start)));
            if (parseValue(read.lastText, read.lastValue)) {
                read.values.push_back(read.lastValue);
            } else {
                // An unreadable entry is left out of the values, but the loop goes on so that the
                // entries are still counted.
                read.ok = false;
            }
            if (comma == std::u16string_view::npos) {
                break;
            }
            start = comma + 1;
        }
        // Entries are compared with the array size, not the values read. An empty brace list still
        // counts as one entry.
        read.ok = read.ok && count == arraySize;
        return read;
    }
    read.lastText = platform::utf16ToWindows1252(text);
    read.ok = parseValue(read.lastText, read.lastValue);
    // One value fills the whole array: size 3 gives three equal entries. A negative size is raised
    // to 0, as it would otherwise convert to an enormous count. The list is filled even when
    // parsing failed, so callers must look at ok.
    read.values.assign(static_cast<std::size_t>(std::max(arraySize, 0)), read.lastValue);
    return read;
}

bool TimeDateElement::buildStdValueInit(std::u16string& text, std::string& lastText, int32_t& value) const {
    const StdValues read = readStdValues(text);
    std::string initializer = "{";
    // Each value is followed by a comma, which C allows before the closing brace: with a type T, 5
    // and 7 give "{(T)5, (T)7, }". The caller's text is overwritten even when false is returned.
    for (const int32_t v : read.values) {
        initializer += "(" + std::string(cTypeName) + ")" + std::to_string(v) + ", ";
    }
    initializer += "}";
    text = platform::windows1252ToUtf16(initializer);
    lastText = read.lastText;
    value = read.lastValue;
    return read.ok;
}

std::string TimeDateElement::arrayStartInit(int32_t fallback) const {
    const ElementDef* definition = getDefinition();
    std::u16string text = getSvText();
    std::string lastText;
    int32_t last = 0;
    // Works on a copy of the element's text. If an entry is unreadable or the count is wrong, the
    // partial list is dropped and every entry gets the fallback.
    if (buildStdValueInit(text, lastText, last)) {
        return platform::utf16ToWindows1252(text);
    }
    return filledArrayInit("(" + std::string(cTypeName) + ")" + std::to_string(fallback),
                           definition ? definition->arraySize : 1);
}

bool TimeDateElement::parseStdList(std::u16string_view text, std::string& lastText, int32_t& value) const {
    const StdValues read = readStdValues(text);
    lastText = read.lastText;
    value = read.lastValue;
    return read.ok;
}

std::optional<int32_t> TimeDateElement::readStdValue(const char* fallback) {
    // The order matters: the fallback fills an empty standard text, which then fills an empty
    // element text, and the element text is what gets parsed. These changes remain even if parsing
    // fails.
    if (stdText_.empty()) {
        stdText_ = fallback;
    }
    if (getSvText().empty()) {
        setSvText(platform::windows1252ToUtf16(stdText_));
    }
    const std::u16string sv = getSvText();
    const ElementDef* definition = getDefinition();
    int32_t value = 0;
    bool ok = false;
    if (definition && definition->arraySize > 1) {
        std::string lastText;
        // For an array the result is the value of the last entry, and stdText_ is not replaced by
        // the element's text as it is for a single value.
        ok = parseStdList(sv, lastText, value);
    } else {
        stdText_ = platform::utf16ToWindows1252(sv);
        ok = parseValue(stdText_, value);
    }
    if (!ok) {
        errHandler().sendMessage("setStdVal", reportContext(), defaultValueIncorrect);
        return std::nullopt;
    }
    return value;
}

void TimeDateElement::allocOffset() {
    // Four bytes match the int32_t that readFromImage() loads.
    reserveOwnData(4, true, true);
}
