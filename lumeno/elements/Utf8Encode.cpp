/*
 * Passes UTF-16 units on one by one; encodeUtf8 does not clear `out` first.
 */
#include "lumeno/elements/Utf8Encode.h"

#include "lumeno/run/ModelTexts.h"

void encodeUtf8Char(char16_t c, std::string& out) {
    appendTargetUtf8(c, out);
}

void encodeUtf8(std::u16string_view text, std::string& out) {
    for (const char16_t c : text) {
        encodeUtf8Char(c, out);
    }
}
