#include "lumeno/elements/ModelTexts.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"

#include <cstdint>

namespace {

constexpr int missingTextKey = 111;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::u16string string2wstring(std::string_view text) {
    return platform::widenBytes(text);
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

void checkRtxt(std::u16string_view text, std::string_view context) {
    const LanguageTexts* texts = languageTexts();
    if (!texts || text.find(u"RTXT") == std::u16string_view::npos) {
        return;
    }
    // A store whose newest section holds no texts answers neither yes nor no; only a plain "no"
    // means the key is missing.
    if (texts->contains(text) == 0) {
        errHandler().sendMessage(platform::narrowLowBytes(text), context, missingTextKey);
    }
}
