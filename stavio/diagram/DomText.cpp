/*
 * Fetches texts from diagram elements, turns texts into numbers and hands child elements to
 * readers by tag. Missing or malformed input is not reported: it becomes an empty text, 0 or a
 * number held at a limit, so a caller who must tell these cases apart has to look at the element
 * itself.
 */
#include "stavio/diagram/DomText.h"

#include <limits>

std::u16string getAttrText(const DomElement* element, std::u16string_view attribute) {
    if (!element) {
        return {};
    }
    const auto value = element->attribute(attribute);
    // The text is copied, so the result does not depend on the element's lifetime.
    return value ? std::u16string(*value) : std::u16string();
}

std::u16string getCDataText(const DomElement* element) {
    return element ? std::u16string(element->cdataText()) : std::u16string();
}

namespace {

bool isDigit(char16_t c) {
    // Only ASCII digits count, which keeps the subtraction of u'0' in wideToLong within 0 to 9.
    return c >= u'0' && c <= u'9';
}

bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

bool isAllDigits(std::u16string_view text) {
    for (const char16_t c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

std::int32_t wideToLong(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Counted past the limit only as far as needed to know that it saturates.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // The value is at most 2147483648 before each step, so the product fits easily in 64 bits
        // however many digits follow.
        value = value * 10 + (text[i] - u'0');
        if (value > limit) {
            value = limit;
        }
    }
    if (negative) {
        // The limit is one above the largest positive result, so "-2147483648" comes out exactly,
        // while "2147483648" without the sign becomes 2147483647 below.
        return static_cast<std::int32_t>(-value);
    }
    return value >= limit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

std::int32_t getAttrNumber(const DomElement* element, std::u16string_view attribute) {
    return wideToLong(getAttrText(element, attribute));
}

std::int32_t coordinateOf(std::u16string_view text) {
    constexpr std::int32_t farthest = 1 << 24;
    const std::int32_t value = wideToLong(text);
    // For example, "99999999" becomes 16777216 and "-99999999" becomes -16777216.
    return value > farthest ? farthest : value < -farthest ? -farthest : value;
}

void readChildren(const DomElement& element, std::initializer_list<ChildReader> readers,
                  const std::function<void(const DomElement&)>& others) {
    for (std::size_t i = 0; i < element.childCount(); ++i) {
        const DomElement& child = element.child(i);
        const std::u16string_view tag = child.name();
        bool known = false;
        for (const ChildReader& reader : readers) {
            if (reader.tag == tag) {
                reader.read(child);
                known = true;
                // The first reader with the tag takes the child; a second one for the same tag
                // would not be called.
                break;
            }
        }
        // An empty function counts as false here; calling it would throw.
        if (!known && others) {
            others(child);
        }
    }
}

NodeHeading readHeading(const DomElement& element) {
    // The values must stand in the order of NodeHeading's fields. A missing "Type" gives kind 0.
    return {getAttrText(&element, u"Name"), getAttrText(&element, u"Desc"), getAttrNumber(&element, u"Type"),
            getAttrText(&element, u"BkCol")};
}
