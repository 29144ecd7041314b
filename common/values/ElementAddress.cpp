#include "common/values/ElementAddress.h"

#include "platform/Numbers.h"

#include <cmath>
#include <string_view>

ElementAddress parseElementAddress(const comm_element& element, BitRule rule) {
    ElementAddress address;
    // The embedded databases that struct.lst names behind a ";" are no part of the place.
    const std::string_view text = std::string_view(element.address).substr(0, element.address.find(';'));
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        address.scale = platform::atofC(text.substr(comma + 1));
    }
    const std::size_t start = text.find_first_not_of("/ \t,");
    if (start == std::string_view::npos) {
        return address;
    }
    const std::size_t end = text.find_first_of("/ \t,", start);
    // A token that is no number has no place in an image, as the value interface sees it too.
    const std::optional<int32_t> offset = platform::parseIntStrict(text.substr(start, end - start));
    address.offset = offset && *offset >= 0 ? *offset : -1;
    const bool bitAllowed = rule == BitRule::AnyText || text.find('.') == std::string_view::npos;
    if (element.size == 1 && end != std::string_view::npos && bitAllowed) {
        const std::size_t bitStart = text.find_first_not_of("/ \t", end);
        if (bitStart != std::string_view::npos && text[bitStart] != ',') {
            const std::size_t bitEnd = text.find_first_of("/ \t,", bitStart);
            const std::optional<int32_t> bit = platform::parseIntStrict(text.substr(bitStart, bitEnd - bitStart));
            if (bit && *bit >= 0 && *bit <= 7) {
                address.bit = *bit;
            }
        }
    }
    return address;
}

double scaleForController(double value, const ElementAddress& address, int16_t forcedType) {
    if (forcedType == 6 || forcedType == 7 || address.scale == 1.0) {
        return value;
    }
    if (address.scale > 0.0) {
        for (double k = 1.0; k * address.scale < 1.0 && k < 1e18; k *= 10.0) {
            value *= 10.0;
        }
    }
    return std::trunc(value);
}
