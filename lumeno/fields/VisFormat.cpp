/*
 * Fills the display options from their text form, on top of the defaults that setDefaults gives
 * them. parse walks the blank-separated tokens, takes two characters as the key and hands the
 * value to a small reader for pairs, integers, hexadecimal numbers or colour names. The number
 * readers write a field only after a number has been found, so a malformed value leaves the
 * earlier setting in force. parse resets nothing itself, so an object reused for a fresh text
 * needs setDefaults first.
 */
#include "lumeno/fields/VisFormat.h"

#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr int messagePosDescArguments = 14;
constexpr int messageUnknownToken = 86;

// GREEN, LBLUE, LRED, CYAN, LMAGENTA, YELLOW, LGREEN, RED, MAGENTA, BLUE, BROWN, WHITE, LCYAN, DGRAY, LGRAY.
constexpr std::array<int32_t, VisFormat::colorTableSize> defaultColorTable{
    0x007F00, 0xFF0000, 0x0000FF, 0x7F7F00, 0xFF00FF, 0x00FFFF, 0x00FF00, 0x00007F,
    0x7F007F, 0x7F0000, 0x007F7F, 0xFFFFFF, 0xFFFF00, 0x7F7F7F, 0xC0C0C0};

// The owners read colour names into buffers of this many characters.
constexpr std::size_t maxColorNameLength = 19;

int digitOf(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Not a digit in either base used here: 16 fails the "digit < base" test for base 10 and for
    // base 16.
    return 16;
}

// The length of the number at the start of the text, an optional sign included; 0 when no digit follows.
std::size_t numberLength(std::string_view text, int base) {
    // A sign counts only together with a digit: "-12a" gives 3 in base 10, while "-" and "+x" give
    // 0.
    const std::size_t sign = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
    std::size_t end = sign;
    while (end < text.size() && digitOf(text[end]) < base) {
        ++end;
    }
    return end == sign ? 0 : end;
}

// A number as "%d" reads it: an optional sign, then decimal digits up to the first other character.
// Consumes what it read; nothing when no digit follows.
std::optional<int32_t> readDecimal(std::string_view& text) {
    const std::size_t length = numberLength(text, 10);
    if (length == 0) {
        return std::nullopt;
    }
    const int32_t value = platform::atoiC(text.substr(0, length));
    text.remove_prefix(length);
    return value;
}

// A number as "%x" reads it: an optional sign, an optional "0x", then hexadecimal digits.
std::optional<int32_t> readHex(std::string_view text) {
    // Tests just that a digit starts the number. For "0x1F" numberLength stops at the x and
    // answers 1, and strtoulC then reads the whole text, prefix included. The unsigned reading
    // lets FFFFFFFF arrive in the signed field as -1.
    if (numberLength(text, 16) == 0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(platform::strtoulC(text, 16));
}

// "%d,%d" into the pair; answers how many numbers were read. A missing number keeps its field.
int readPair(std::string_view text, int32_t& first, int32_t& second) {
    // "80,20" sets both and answers 2, "80" sets the first and answers 1, and ",20" sets neither
    // and answers 0, because the second number is read only after the first.
    const std::optional<int32_t> a = readDecimal(text);
    if (!a) {
        return 0;
    }
    first = *a;
    if (text.empty() || text.front() != ',') {
        return 1;
    }
    text.remove_prefix(1);
    const std::optional<int32_t> b = readDecimal(text);
    if (!b) {
        return 1;
    }
    second = *b;
    return 2;
}

void readInt(std::string_view text, int32_t& field) {
    if (const std::optional<int32_t> value = readDecimal(text)) {
        field = *value;
    }
}

void readShort(std::string_view text, int16_t& field) {
    if (const std::optional<int32_t> value = readDecimal(text)) {
        // A number outside 16 bits keeps its low 16 bits: 70000 is stored as 4464.
        field = static_cast<int16_t>(*value);
    }
}

void readHexInt(std::string_view text, int32_t& field) {
    if (const std::optional<int32_t> value = readHex(text)) {
        field = *value;
    }
}

bool isColorNameChar(char c) {
    const auto code = static_cast<unsigned char>(c);
    // The range takes in letters, the underscore and a few other signs, but not digits, commas or
    // blanks, which therefore end a name. The unsigned code keeps bytes above 127 out whether char
    // is signed or not.
    return code >= 'A' && code <= 127;
}

// The run of colour-name characters at the start of the text.
std::string_view colorNameRun(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && isColorNameChar(text[length])) {
        ++length;
    }
    return text.substr(0, length);
}

int32_t colorOfName(std::string_view run) {
    return colorNameToRgb(run.substr(0, maxColorNameLength));
}

void readColorTable(std::string_view text, std::array<int32_t, VisFormat::colorTableSize>& table) {
    // Names past the table's last entry are ignored.
    for (std::size_t entry = 0; entry < table.size(); ++entry) {
        if (text.empty() || !isColorNameChar(text.front())) {
            return;
        }
        const std::string_view run = colorNameRun(text);
        // A run of fewer than three characters ends the list, and so does a second separator in a
        // row: "RED,,BLUE" sets the first entry and leaves the others as they were.
        if (run.size() < 3) {
            return;
        }
        table[entry] = colorOfName(run);
        text.remove_prefix(run.size());
        if (text.empty()) {
            return;
        }
        text.remove_prefix(1);
    }
}

} // namespace

// The fields have no initialisers of their own and the constructor relies on this method, so a new
// field must be set here too; otherwise it starts indeterminate and upsets the defaulted
// comparison.
void VisFormat::setDefaults() {
    sizeWidth = -1;
    sizeHeight = -1;
    descX = 0;
    descY = 0;
    valueTextX = 0;
    valueTextY = 0;
    scaleX = 0;
    scaleY = 0;
    unitX = 5;
    unitY = 0;
    scaleDivisions1 = 4;
    scaleDivisions2 = 5;
    grid1 = 4;
    grid2 = 10;
    modeBits = 0;
    editMode = -1;
    lineCount = 1;
    charLimit = 0;
    direction = -1;
    hexadecimal = 0;
    bitMask = -1;
    specialMode = 0;
    anchor = 'L';
    rightAligned = 0;
    showName = 0;
    cutChar = 0;
    descLength = 0;
    accessLevel = 0;
    valueAxisX = 30;
    labelByNumber = 0;
    rowOffset = 0;
    colorTable = defaultColorTable;
    bkColor = 0xFFFFFF;
}

void VisFormat::copyFrom(const VisFormat& other) {
    *this = other;
}

void VisFormat::parse(std::string_view text, std::string_view context) {
    // Traced on "MD=7 JH=R": key MD at 0 with value 7, then the blank at 4 and the next token at
    // 5, key JH with value R. Leading and repeated blanks are passed over.
    std::size_t at = text.find_first_not_of(' ');
    while (at != std::string_view::npos) {
        const std::string_view key = text.substr(at, 2);
        // The character after the key is skipped whatever it is; a key at the very end has no value.
        const std::string_view rest = at + 3 <= text.size() ? text.substr(at + 3) : std::string_view();
        const std::string_view value = rest.substr(0, rest.find(' '));

        if (key == "SV") {
            readPair(value, sizeWidth, sizeHeight);
        } else if (key == "PD") {
            // "PD=5" still sets descX before the report, since readPair stores each number as it
            // finds it.
            if (readPair(value, descX, descY) != 2) {
                errHandler().report("PosDesc", messagePosDescArguments);
            }
        } else if (key == "PA") {
            readPair(value, valueTextX, valueTextY);
        } else if (key == "PS") {
            readPair(value, scaleX, scaleY);
        } else if (key == "PU") {
            readPair(value, unitX, unitY);
        } else if (key == "NS") {
            readPair(value, scaleDivisions1, scaleDivisions2);
        } else if (key == "NG") {
            readPair(value, grid1, grid2);
        } else if (key == "MD") {
            readHexInt(value, modeBits);
        } else if (key == "ME") {
            readHexInt(value, editMode);
        } else if (key == "MB") {
            readHexInt(value, bitMask);
        } else if (key == "NL") {
            readInt(value, lineCount);
        } else if (key == "NC") {
            readInt(value, charLimit);
        } else if (key == "SM") {
            readInt(value, specialMode);
        } else if (key == "HD") {
            readShort(value, hexadecimal);
        } else if (key == "DL") {
            readShort(value, descLength);
        } else if (key == "PL") {
            readShort(value, accessLevel);
        } else if (key == "BO") {
            // Read into 32 bits so that the range test sees the number before it is narrowed:
            // 40000 becomes 0 and not a negative offset. Without a number the present offset is
            // stored again.
            int32_t offset = rowOffset;
            readInt(value, offset);
            rowOffset = static_cast<int16_t>(offset > 32000 || offset < 0 ? 0 : offset);
        } else if (key == "YS") {
            readInt(value, valueAxisX);
            // Applied even when no number was read; the default of 30 lies inside the range.
            valueAxisX = std::clamp(valueAxisX, -14, 1569);
        } else if (key == "LG") {
            std::string_view digits = value;
            // A positive number switches the flag on, 0 or a negative one switches it off, and a
            // value without a number keeps it.
            if (const std::optional<int32_t> number = readDecimal(digits)) {
                labelByNumber = *number > 0 ? 1 : 0;
            }
        } else if (key == "JH") {
            if (!value.empty()) {
                if (value.front() == 'R' || value.front() == 'r') {
                    rightAligned = 1;
                }
                anchor = static_cast<unsigned char>(value.front());
            }
        } else if (key == "DI") {
            if (!value.empty() && (value.front() == 'H' || value.front() == 'h')) {
                direction = 1;
            } else if (!value.empty() && (value.front() == 'V' || value.front() == 'v')) {
                direction = 0;
            }
        } else if (key == "SN") {
            if (!value.empty() && value.front() == '1') {
                showName = 1;
            }
        } else if (key == "CL") {
            if (!value.empty()) {
                cutChar = value.front();
            }
        } else if (key == "BK") {
            if (!value.empty()) {
                bkColor = colorOfName(colorNameRun(value));
            }
        } else if (key == "CT") {
            readColorTable(value, colorTable);
        } else {
            errHandler().sendMessage(key, context, messageUnknownToken);
        }

        at = text.find(' ', at);
        if (at != std::string_view::npos) {
            at = text.find_first_not_of(' ', at);
        }
    }
}
