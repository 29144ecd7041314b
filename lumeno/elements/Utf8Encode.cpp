#include "lumeno/elements/Utf8Encode.h"

#include "lumeno/run/ModelTexts.h"

void encodeUtf8Char(char16_t c, std::string& out) {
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

void encodeUtf8(std::u16string_view text, std::string& out) {
    for (const char16_t c : text) {
        encodeUtf8Char(c, out);
    }
}
