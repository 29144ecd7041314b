#include "lumeno/elements/EStr.h"

#include "lumeno/elements/DStr.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/elements/Utf8Decode.h"
#include "lumeno/elements/Utf8Encode.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Trim.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int defaultValueIncorrect = 133;
constexpr int stringArraysNotSupported = 172;
constexpr std::u16string_view noValueInitializer = u"{ (QL_char)0 }";

int16_t unicodeSetting() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->unicode : int16_t{0};
}

// The text as a C string sees it: up to its first zero.
std::u16string_view upToZero(std::u16string_view text) {
    return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

bool isNoValueWord(std::u16string_view text) {
    constexpr std::u16string_view word = u"NOVALUE";
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char16_t c, char16_t w) {
        return (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c) == w;
    });
}

// Each character with its weight (position modulo 256, plus 1), summed in 32 bits as the
// controller sums them.
double characterSum(std::u16string_view buffer, int32_t maxChar) {
    uint32_t total = 0;
    for (int32_t i = 0; i < maxChar; ++i) {
        total += static_cast<uint32_t>(buffer[static_cast<std::size_t>(i)]) * static_cast<uint32_t>(i % 256 + 1);
    }
    return static_cast<int32_t>(total);
}

// One entry of a QL_char initialiser that gives the character by its number.
void appendCode(std::string& out, uint32_t code) {
    out += "(QL_char)";
    out += std::to_string(code);
    out += ", ";
}

// Whether the text read is the link's own for a text it has no value for: dashes over the whole
// field (each character of two bytes made of two dashes under UC 1). The controller sent no such
// text; it shows as a text without value does, as an empty field.
bool isLinkNoValueText(std::u16string_view read, int16_t unicode) {
    const char16_t dash = unicode == 1 ? char16_t{0x2D2D} : u'-';
    return !read.empty() && std::all_of(read.begin(), read.end(), [&](char16_t c) { return c == dash; });
}

} // namespace

// --- Construction ------------------------------------------------------------------------------

EStr::EStr(DStr* device, ElementDef* definition, std::unique_ptr<Assign> assign)
    : Element(definition, std::move(assign)) {
    if (device) {
        stdText_ = device->defaultText;
        // A template without a length is reported when it is read; its elements hold no character.
        maxChar_ = std::max(device->maxChar, int32_t{0});
    }
    if (stdText_.empty()) {
        stdText_ = u" ";
    }
    int32_t& largest = elementState().largestMaxChar;
    largest = std::max(largest, maxChar_);
    const auto length = static_cast<std::size_t>(maxChar_);
    valueBuffer_ = std::u16string(length, u' ') + u'\0';
    shownBuffer_ = valueBuffer_;
}

EStr::~EStr() = default;

// --- Standard value ----------------------------------------------------------------------------

void EStr::setStdVal() {
    if (getSvText().empty()) {
        setSvText(stdText_);
    }
    const ElementDef* definition = getDefinition();
    std::u16string text = getSvText();
    std::u16string shown;
    if (definition && definition->arraySize > 1) {
        errHandler().sendMessage("setStdVal", reportContext(), stringArraysNotSupported);
    } else if (buildCharInitializer(text, shown)) {
        stdText_ = std::move(shown);
        setSvText(std::move(text));
        return;
    } else {
        errHandler().sendMessage("setStdVal", reportContext(), defaultValueIncorrect);
    }
    // The generated data are initialised from the standard text the element keeps, which fits
    // where the refused one would overrun them; the data of an array of strings hold one string,
    // so that the written sources still compile and no later value moves.
    text = stdText_;
    buildCharInitializer(text, shown);
    setSvText(std::move(text));
}

bool EStr::buildCharInitializer(std::u16string& text, std::u16string& shownText) const {
    const std::u16string_view trimmed = platform::trimmed(text);
    std::u16string_view inner = trimmed;
    if (trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"') {
        inner = trimmed.substr(1, trimmed.size() - 2);
    } else if (trimmed.empty() || isNoValueWord(trimmed)) {
        text = noValueInitializer;
        shownText = u" ";
        return true;
    }
    // Any other text is read as if it stood between quotes: its characters are the same.
    const bool utf8 = unicodeSetting() == 2;
    const bool wide = unicodeSetting() == 1;
    std::string initializer = "{";
    std::size_t bytes = 0;
    for (const char16_t c : inner) {
        if (c >= 0x80 && utf8) {
            std::string encoded;
            encodeUtf8Char(c, encoded);
            for (const char byte : encoded) {
                appendCode(initializer, static_cast<unsigned char>(byte));
            }
            bytes += encoded.size();
            continue;
        }
        // A backslash or quote would change the character constant, and a control character may
        // not stand in one (a line break ends it): these go by their number, as do characters
        // beyond ASCII: a 16-bit QL_char takes the character's code, an 8-bit one its byte in the
        // code page, as the controller's texts are written.
        if (c >= 0x80 && !wide) {
            const std::string narrow = platform::utf16ToWindows1252(std::u16string_view(&c, 1));
            appendCode(initializer, static_cast<unsigned char>(narrow.front()));
        } else if (c >= 0x80 || c < 0x20 || c == 0x7F || c == u'\\' || c == u'\'') {
            appendCode(initializer, c);
        } else {
            initializer += "(QL_char)'";
            initializer += static_cast<char>(c);
            initializer += "', ";
        }
        bytes += 1;
    }
    initializer += "(QL_char)0}";
    shownText = inner;
    text = platform::windows1252ToUtf16(initializer);
    return bytes <= static_cast<std::size_t>(maxChar_);
}

void EStr::getCType(std::string& out) {
    out = "char";
}

std::string EStr::getInputMask() {
    return std::string(static_cast<std::size_t>(maxChar_), 'W');
}

// --- Value -------------------------------------------------------------------------------------

void EStr::setText(std::u16string_view text) {
    const auto capacity = static_cast<std::size_t>(maxChar_);
    text = upToZero(text).substr(0, std::min(upToZero(text).size(), capacity));
    std::fill(valueBuffer_.begin(), valueBuffer_.end(), u'\0');
    std::copy(text.begin(), text.end(), valueBuffer_.begin());
    const std::size_t half = capacity / 2;
    for (std::size_t i = text.size(); i < half; ++i) {
        valueBuffer_[i] = u' ';
    }
}

void EStr::putText(std::u16string_view text) {
    if (!getAssign()) {
        return;
    }
    text = upToZero(text);
    if (getAssignType() != 0) {
        writeElementValue(getElementId(), getEiText(), controllerText(text));
    }
    std::u16string padded(text);
    while (static_cast<int64_t>(padded.size()) < maxChar_ / 2 - 1) {
        padded += u' ';
    }
    setText(padded);
}

std::vector<uint8_t> EStr::controllerText(std::u16string_view text) const {
    // The controller's array holds MaxChar characters (bytes in UTF-8) and the zero that ends
    // them; a longer text would run into the data behind it, and a shorter one without its zero
    // would keep the end of the text before.
    const int16_t unicode = unicodeSetting();
    const auto size = static_cast<std::size_t>(std::max<int16_t>(getByteSize(), 0));
    const std::size_t end = unicode == 1 ? 2 : 1;
    std::vector<uint8_t> block(size, 0);
    std::size_t at = 0;
    for (const char16_t c : upToZero(text)) {
        std::string bytes;
        if (unicode == 1) {
            bytes = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        } else if (unicode == 2) {
            encodeUtf8Char(c, bytes);
        } else {
            bytes = platform::utf16ToWindows1252(std::u16string_view(&c, 1));
        }
        if (at + bytes.size() + end > size) {
            break;
        }
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
        at += bytes.size();
    }
    return block;
}

void EStr::readFromImage() {
    if (!getAssign() || holdsOwnValue(*this)) {
        return;
    }
    if (isUnreadControllerValue(*this)) {
        setText(std::u16string());
        return;
    }
    const auto count = static_cast<std::size_t>(maxChar_);
    std::u16string work(count + 1, u'\0');
    const int16_t unicode = unicodeSetting();
    if (unicode == 1) {
        const uint8_t* bytes = valueBlockBytes(getImageOffset(), 2 * count);
        if (!bytes) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            work[i] = platform::loadLittleEndian<uint16_t>(bytes + 2 * i);
        }
    } else {
        const uint8_t* bytes = valueBlockBytes(getImageOffset(), count);
        if (!bytes) {
            return;
        }
        if (unicode == 2) {
            decodeUtf8({bytes, count}, {work.data(), count});
        } else {
            const std::u16string wide = platform::windows1252ToUtf16({reinterpret_cast<const char*>(bytes), count});
            std::copy(wide.begin(), wide.end(), work.begin());
        }
    }
    if (isLinkNoValueText(std::u16string_view(work).substr(0, count), unicode)) {
        setText(std::u16string());
        return;
    }
    setText(work);
}

uint8_t EStr::takeFirstChar() {
    const auto first =
        static_cast<uint8_t>(platform::utf16ToWindows1252(std::u16string_view(valueBuffer_.data(), 1))[0]);
    valueBuffer_[0] = u'\0';
    return first;
}

void EStr::updateShownValue() {
    shownBuffer_ = valueBuffer_;
}

void EStr::showStandardValue() {
    std::u16string shown = stdText_.substr(0, static_cast<std::size_t>(maxChar_));
    shown.resize(valueBuffer_.size(), u'\0');
    shownBuffer_ = std::move(shown);
}

double EStr::getValue() {
    return characterSum(valueBuffer_, maxChar_);
}

double EStr::getShownValue() {
    return characterSum(shownBuffer_, maxChar_);
}

double EStr::getShownValueClamped() {
    return characterSum(shownBuffer_, maxChar_);
}

double EStr::normalize(double) {
    return noFloatValue;
}

// --- Texts -------------------------------------------------------------------------------------

std::u16string EStr::getValueText(int) {
    return std::u16string(upToZero(valueBuffer_));
}

std::u16string EStr::getShownValueText(int) {
    return std::u16string(upToZero(shownBuffer_));
}

std::u16string EStr::getUnit(int) {
    return {};
}

// --- Kind and size -----------------------------------------------------------------------------

int16_t EStr::getByteSize() const {
    const int32_t bytes = unicodeSetting() == 1 ? 2 * maxChar_ + 2 : maxChar_ + 1;
    return static_cast<int16_t>(bytes);
}

void EStr::allocOffset() {
    // Two bytes a character when the controller keeps UTF-16.
    reserveOwnData((getMaxChar() + 1) * (unicodeSetting() == 1 ? 2 : 1), true, false);
}
