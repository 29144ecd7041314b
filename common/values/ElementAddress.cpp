/*
 * Splits an element's address text into offset, bit and scale, and applies that scale to values on
 * their way to and from the controller. scaleForController and elementValueLayout step through the
 * scale in the same way, one to shift a value and the other to count its decimals, so a change to
 * either loop belongs in both. controllerFloatValue goes the other way and makes a number from the
 * controller's bytes.
 */
#include "common/values/ElementAddress.h"

#include "interfaces/struct_list.h"

#include <array>
#include <cmath>
#include <span>
#include <string_view>

ElementAddress parseElementAddress(const comm_element& element, BitRule rule) {
    ElementAddress address;
    const std::optional<ImagePlace> place = parseImagePlace(element.address);
    if (!place) {
        return address;
    }
    address.offset = place->offset;
    address.scale = place->scale.value_or(1.0);
    // A point behind the first ';' does not count, but one in the scale does: under NotWithPoint a
    // text with the scale 0.1 gives no bit.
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
        // With scale 0.01 the loop runs for k = 1 and 10 and stops at 100: 12.345 becomes 1234.5,
        // then 1234. The bound on k ends it after 18 rounds for a tiny scale.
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
    return {element.typeIndex, element.size, element.forcedType, decimals, element.kindIndex};
}

double controllerFloatValue(const comm_element& element, const uint8_t* at, bool reversed, int mode, double scale) {
    const ValueLayout integer = controllerFloatLayout(element.kindIndex);
    const ValueLayout asFloat{structFloat, 4, forcedTypeFloat, 0, element.kindIndex};
    const std::array<uint8_t, 8> integerBytes = bytesInOrder({at, static_cast<std::size_t>(integer.size)}, reversed);
    const std::array<uint8_t, 8> floatBytes = bytesInOrder({at, 4}, reversed);
    const std::span<const uint8_t> held = element.forcedType == forcedTypeFloat
                                              ? std::span<const uint8_t>(floatBytes.data(), 4)
                                              : std::span<const uint8_t>(integerBytes.data(), integer.size);
    // Tested before the mode is looked at: in mode 2 a marker would otherwise be multiplied by the
    // scale and pass as an ordinary number.
    if (holdsNoValueMarker(element.forcedType == forcedTypeFloat ? asFloat : integer, held)) {
        return connectionNoValue;
    }
    if (mode == 1) {
        return storedNumber(asFloat, {floatBytes.data(), 4}).value_or(connectionNoValue);
    }
    const double number = storedNumber(integer, {integerBytes.data(), static_cast<std::size_t>(integer.size)})
                              .value_or(connectionNoValue);
    return mode == 2 ? number * scale : number;
}
