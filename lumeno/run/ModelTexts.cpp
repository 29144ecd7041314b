#include "lumeno/run/ModelTexts.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr int missingTextKey = 111;

// The full-width twin of each half-width katakana from U+FF65 on. The two sound marks have only
// combining full-width forms; the fonts hold them at the places of the spacing marks.
constexpr char16_t fullWidthKatakana[] = {
    0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7,
    0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
constexpr char16_t firstHalfWidthKatakana = 0xFF65;
constexpr char16_t targetKatakanaDistance = 0x2900;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::u16string string2wstring(std::string_view text) {
    return platform::windows1252ToUtf16(text);
}

std::u16string replaceCharCodes(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'%' && i + 2 < text.size() && text[i + 1] == u'#' && isDigit(text[i + 2])) {
            i += 2;
            // A code too long for a character keeps the low 16 bits of its clamped value, as a
            // character made from an int would; the digits are consumed either way.
            uint64_t code = 0;
            while (i < text.size() && isDigit(text[i])) {
                code = code * 10 + (text[i] - u'0');
                if (code > 0x7FFFFFFF) {
                    code = 0x7FFFFFFF;
                }
                ++i;
            }
            out.push_back(static_cast<char16_t>(code & 0xFFFF));
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

char16_t katakanaReplace(char16_t c) {
    if (c >= firstHalfWidthKatakana && c < firstHalfWidthKatakana + std::size(fullWidthKatakana)) {
        return static_cast<char16_t>(fullWidthKatakana[c - firstHalfWidthKatakana] - targetKatakanaDistance);
    }
    if (c >= 0x30A0 && c <= 0x30FF) {
        return static_cast<char16_t>(c - targetKatakanaDistance);
    }
    return c;
}

void checkRtxt(std::u16string_view text, std::string_view context) {
    const LanguageTexts* texts = languageTexts();
    if (!texts || text.find(u"RTXT") == std::u16string_view::npos) {
        return;
    }
    // A store whose newest section holds no texts answers neither yes nor no; only a plain "no"
    // means the key is missing.
    if (texts->contains(text) == 0) {
        errHandler().sendMessage(platform::utf16ToWindows1252(text), context, missingTextKey);
    }
}

void appendTargetUtf8(char16_t c, std::string& out) {
    const char16_t k = katakanaReplace(c);
    if (k < 0x80) {
        out += static_cast<char>(k);
    } else if (k < 0x800) {
        out += static_cast<char>(0xC0U | (k >> 6));
        out += static_cast<char>(0x80U | (k & 0x3FU));
    } else {
        out += static_cast<char>(0xE0U | ((k >> 12) & 0x0FU));
        out += static_cast<char>(0x80U | ((k >> 6) & 0x3FU));
        out += static_cast<char>(0x80U | (k & 0x3FU));
    }
}
