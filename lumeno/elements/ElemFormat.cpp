#include "lumeno/elements/ElemFormat.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int unknownKey = 86;

bool isWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Where a plain value ends: at the first blank or comma from `from` on, else at the end.
std::size_t valueEnd(std::u16string_view text, std::size_t from) {
    const std::size_t end = text.find_first_of(u" ,", from);
    return end == std::u16string_view::npos ? text.size() : end;
}

// A quoted or bracketed part that the plain value opens at `open` may hold blanks and commas:
// the value then runs to the first blank or comma behind the part's `closing` character, or to
// just behind that character. Answers the larger of that end and `end`.
std::size_t endBehindClosing(std::u16string_view text, std::size_t open, char16_t closing, std::size_t end) {
    const std::size_t close = text.find(closing, open);
    if (close == std::u16string_view::npos) {
        return end;
    }
    std::size_t behind = text.find_first_of(u" ,", close + 1);
    if (behind == std::u16string_view::npos) {
        behind = close + 1;
    }
    return std::max(end, behind);
}

std::string rangeText(std::u16string_view value) {
    return platform::utf16ToWindows1252(value.substr(0, ElemFormat::maxRangeTextLength));
}

// Keys that keep a number or text of a range: an empty value is reported and changes nothing.
void setRangeText(std::string& field, std::u16string_view value, const char* key, std::string_view context) {
    if (value.empty()) {
        errHandler().sendMessage(std::string("Formatstring: ") + key + " is wrong", context, ErrHandler::freeText);
        return;
    }
    field = rangeText(value);
}

} // namespace

void ElemFormat::parseFormatString(std::u16string_view text, std::string_view context) {
    std::u16string_view s = trimmed(text);
    while (!s.empty()) {
        const std::u16string_view key = s.substr(0, 2);
        // The value follows the first "=" anywhere in the rest; without one it starts at the key.
        const std::size_t equals = s.find(u'=');
        if (equals != std::u16string_view::npos) {
            s = s.substr(equals + 1);
        }
        s = trimmed(s);
        std::size_t end = valueEnd(s, 0);
        const std::u16string_view value = s.substr(0, end);

        if (key == u"RA") {
            ra_ = platform::atoiC(value);
        } else if (key == u"RR") {
            rr_ = platform::atoiC(value);
        } else if (key == u"PL") {
            pwdLevel_ = static_cast<int16_t>(platform::atoiC(value));
        } else if (key == u"DL") {
            docLevel_ = static_cast<int16_t>(platform::atoiC(value));
        } else if (key == u"RT") {
            rt_ = platform::atoiC(value);
        } else if (key == u"SV") {
            // A comma before a digit is a number's decimal comma ("SV=1,5"), or joins numbers that
            // the element then refuses as its start value ("SV=1,5,7"): no key begins with a digit,
            // and cut at the comma the text would be another value.
            while (end + 1 < s.size() && s[end] == u',' && s[end + 1] >= u'0' && s[end + 1] <= u'9') {
                end = valueEnd(s, end + 1);
            }
            const std::size_t quote = value.find(u'"');
            if (quote != std::u16string_view::npos) {
                end = endBehindClosing(s, quote + 1, u'"', end);
            }
            const std::size_t brace = value.find(u'{');
            if (brace != std::u16string_view::npos) {
                end = endBehindClosing(s, brace, u'}', end);
            }
            svText_ = std::u16string(trimmed(s.substr(0, end)));
        } else if (key == u"LV") {
            setRangeText(lvText_, value, "LV", context);
        } else if (key == u"HV") {
            setRangeText(hvText_, value, "HV", context);
        } else if (key == u"EV") {
            ev_ = static_cast<int16_t>(platform::atoiC(value));
        } else if (key == u"IS") {
            if (!value.empty()) {
                isText_ = rangeText(value);
            }
        } else if (key == u"EI") {
            bool wellFormed = false;
            const std::size_t open = value.find(u'"');
            if (open != std::u16string_view::npos) {
                const std::size_t close = s.find(u'"', open + 1);
                if (close != std::u16string_view::npos) {
                    end = endBehindClosing(s, open + 1, u'"', end);
                    wellFormed = close > open + 1;
                }
            }
            if (!wellFormed) {
                errHandler().sendMessage("Formatstring: EI is wrong", context, ErrHandler::freeText);
            }
            // The text between the quotes: the value loses its first and last character, quoted
            // or not.
            const std::u16string_view quoted = trimmed(s.substr(0, end));
            eiText_ =
                quoted.size() < 2 ? std::string() : platform::utf16ToWindows1252(quoted.substr(1, quoted.size() - 2));
        } else if (key == u"EX") {
            exportFlag_ = static_cast<int16_t>(platform::atoiC(value));
        } else if (key == u"HA") {
            setRangeText(haText_, value, "HA", context);
        } else if (key == u"LA") {
            setRangeText(laText_, value, "LA", context);
        } else {
            errHandler().reportWide(key, context, unknownKey);
        }

        // One delimiter ends the value; commas that follow it are empty entries.
        s = end < s.size() ? trimmed(s.substr(end + 1)) : std::u16string_view();
        while (!s.empty() && s.front() == u',') {
            s = trimmed(s.substr(1));
        }
    }
}
