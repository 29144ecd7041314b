/*
 * Converts texts one character at a time: the helpers at the top decode or encode a single
 * character, and the public functions loop over them until the input is used up. The decoders take
 * the position by reference and move it on by at least one element a call, so the loops end.
 * Broken input does not make a conversion fail but yields a replacement; firstInvalidUtf8 is there
 * for callers that must notice it. The file functions at the end join the little-endian conversion
 * to the whole-file calls of Files.h.
 */
#include "platform/Codec.h"

#include "platform/Files.h"

#include <array>

namespace platform {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> upperControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t byteToUnit(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return upperControlRange[byte - 0x80];
    }
    return byte;
}

// Reverses byteToUnit. Up to 0xFF, units outside 0x80 to 0x9F are their own byte; for the rest the
// table is searched, so U+20AC gives 0x80 and U+0081 gives 0x81, while U+0080, which the table
// does not hold, gives nothing.
std::optional<char> unitToByte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < upperControlRange.size(); ++i) {
        if (upperControlRange[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

constexpr char32_t replacementCharacter = 0xFFFD;

// The limits follow from the 7, 11, 16 and 21 bits that the four forms can hold. U+20AC takes
// three bytes: 0xE0 | 0x02, 0x80 | 0x02 and 0x80 | 0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The 20 bits left after the subtraction are split over two surrogates: U+1F600 leaves
        // 0xF600, which gives 0xD83D and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; malformed input yields U+FFFD and moves on
// by one byte, so decoding always ends.
char32_t nextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. A smaller one was written too long and is
    // refused below, as C0 80 is for U+0000.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return replacementCharacter;
    }
    // The text ends inside the sequence. The position stands just after the lead byte, so the
    // bytes that are left are decoded on their own.
    if (pos + length > text.size()) {
        return replacementCharacter;
    }
    for (int i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return replacementCharacter;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += length;
    // The position is already past the whole sequence here, so an overlong form, a surrogate or a
    // value above U+10FFFF gives a single replacement.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return replacementCharacter;
    }
    return cp;
}

char32_t nextUtf16(std::u16string_view text, std::size_t& pos) {
    const char16_t unit = text[pos++];
    // Joins two units only when a low surrogate follows: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = U+1F600. The size is tested before the next unit is read, since a high
    // surrogate may be the last one.
    if (unit >= 0xD800 && unit <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[pos++] - 0xDC00);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return replacementCharacter;
    }
    return unit;
}

} // namespace

std::u16string windows1252ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        out += byteToUnit(static_cast<unsigned char>(c));
    }
    return out;
}

std::string utf16ToWindows1252(std::u16string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char16_t unit = text[pos];
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            nextUtf16(text, pos); // a surrogate pair is one character, replaced once
            out += replacement;
            continue;
        }
        ++pos;
        out += unitToByte(unit).value_or(replacement);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        appendUtf16(out, nextUtf8(text, pos));
    }
    return out;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // The replacement character stands for itself only when it was written as such.
        if (nextUtf8(text, pos) == replacementCharacter && text.substr(start, 3) != "\xEF\xBF\xBD") {
            return start;
        }
    }
    return std::nullopt;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        appendUtf8(out, nextUtf16(text, pos));
    }
    return out;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        appendUtf8(out, byteToUnit(static_cast<unsigned char>(c)));
    }
    return out;
}

// A broken sequence becomes U+FFFD on the way through UTF-16 and then, being outside the code
// page, `replacement`.
std::string utf8ToWindows1252(std::string_view text, char replacement) {
    return utf16ToWindows1252(utf8ToUtf16(text), replacement);
}

bool startsWithUtf16LeBom(std::string_view bytes) {
    return bytes.substr(0, 2) == utf16LeBom;
}

std::u16string decodeUtf16Le(std::string_view bytes) {
    if (startsWithUtf16LeBom(bytes)) {
        bytes.remove_prefix(2);
    }
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Comparing i + 1 leaves out an odd last byte and also holds for empty input, where size() - 1
    // would wrap. The casts to unsigned char keep bytes from 0x80 up from being sign-extended into
    // the other half of the unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

std::string encodeUtf16Le(std::u16string_view text, bool withBom) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    if (withBom) {
        out += utf16LeBom;
    }
    for (char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::optional<std::u16string> readUtf16LeFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeUtf16Le(*bytes);
}

bool writeUtf16LeFile(const std::filesystem::path& path, std::u16string_view text, bool withBom) {
    return writeFileAtomic(path, encodeUtf16Le(text, withBom));
}

} // namespace platform
