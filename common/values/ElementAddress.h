#pragma once

// The address text of an element as the connection kinds that keep the controller's images read
// it: "120", "34/3" (bit 3 of the byte at 34), "200,0.1" (scale 0.1).

#include "interfaces/ElementValueCodec.h"
#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <optional>

// The type indices of struct.lst's type names, as the connections decode values by them.
enum ElementType : int32_t {
    typeByte = 0,
    typeFloat = 1,
    typeString = 2,
    typeDate = 3,
    typeTime = 4,
    typeShort = 5,
    typeLong = 6,
    typeDouble = 7,
    typeChar = 8,
    typeUShort = 9,
    typeULong = 10,
};

// What a connection stores for an element it has no value for (offline, or not yet fetched): 2^63.
constexpr double connectionNoValue = 9223372036854775808.0;

struct ElementAddress {
    // -1 when the text starts with no offset.
    int32_t offset = -1;
    // Only for an element of one byte (see BitRule).
    std::optional<int> bit;
    double scale = 1.0;
};

// Whether a text with a "." names a bit: the serial kind reads one in "12.3/3", the library and
// simulation kinds do not.
enum class BitRule { AnyText, NotWithPoint };

// The place as parseImagePlace reads it; a text it refuses gives the offset -1, whatever number
// stands in it.
ElementAddress parseElementAddress(const comm_element& element, BitRule rule = BitRule::NotWithPoint);

// A value as the controller counts it: unless the element is forced to float or double (6, 7),
// a scale other than 1 makes the value a whole number of steps; a positive scale below 1 first
// multiplies it by 10 for each decimal the scale has.
double scaleForController(double value, const ElementAddress& address, int16_t forcedType);

// The layout of an element's value as its struct.lst line gives it, counted in the steps of its
// scale (",0.1": one decimal): what every write holds the value to.
ValueLayout elementValueLayout(const comm_element& element, const ElementAddress& address);

// The value of an unforced FLOAT, or one forced to float, from the four bytes at its place in the
// controller's order: no value by the one rule for the element's kind (connectionNoValue), else by
// the read mode: 1 the four bytes as a float, 2 the controller's integer times the scale, any other
// the integer.
double controllerFloatValue(const comm_element& element, const uint8_t* at, bool reversed, int mode, double scale);
