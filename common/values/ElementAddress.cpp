#include "common/values/ElementAddress.h"

#include "interfaces/struct_list.h"

#include <cmath>
#include <string_view>

ElementAddress parseElementAddress(const comm_element& element, BitRule rule) {
    ElementAddress address;
    const std::optional<ImagePlace> place = parseImagePlace(element.address);
    if (!place) {
        return address;
    }
    address.offset = place->offset;
    address.scale = place->scale.value_or(1.0);
    const std::string_view text = std::string_view(element.address).substr(0, element.address.find(';'));
    const bool bitAllowed = rule == BitRule::AnyText || text.find('.') == std::string_view::npos;
    if (element.size == 1 && bitAllowed) {
        address.bit = place->bit;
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

ValueLayout elementValueLayout(const comm_element& element, const ElementAddress& address) {
    int decimals = 0;
    if (element.forcedType != 6 && element.forcedType != 7 && address.scale > 0.0) {
        for (double k = 1.0; k * address.scale < 1.0 && decimals < 18; k *= 10.0) {
            ++decimals;
        }
    }
    return {element.typeIndex, element.size, element.forcedType, decimals};
}
