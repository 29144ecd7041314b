/*
 * Widens texts, decodes character codes in them, and reports RTXT texts that the language texts
 * lack.
 */
#include "lumeno/vis/TextConversions.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"

namespace {

constexpr int messageMissingText = 111;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::u16string string2wstring(std::string_view text) {
    return platform::widenBytes(text);
}

std::u16string replaceCharCodes(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // At least one digit must follow the mark: "%#65B" becomes "AB", while "%#B" is copied as
        // it stands.
        if (text[i] == u'%' && i + 2 < text.size() && text[i + 1] == u'#' && isDigit(text[i + 2])) {
            uint32_t code = 0;
            for (i += 2; i < text.size() && isDigit(text[i]); ++i) {
                // The mask keeps the low 16 bits after each digit, so a long number cannot
                // overflow: 65601 gives 65.
                code = (code * 10 + static_cast<uint32_t>(text[i] - u'0')) & 0xFFFFu;
            }
            result += static_cast<char16_t>(code);
        } else {
            result += text[i++];
        }
    }
    return result;
}

void checkRtxt(std::u16string_view text, std::string_view context) {
    const LanguageTexts* texts = languageTexts();
    // Without language texts there is nothing to compare with, so nothing is reported.
    if (!texts || !texts->head() || text.find(u"RTXT") == std::u16string_view::npos || texts->contains(text) != 0) {
        return;
    }
    errHandler().sendMessage(platform::narrowLowBytes(text), context, messageMissingText);
}
