#pragma once

// The address text of an element as the connection kinds that keep the controller's images read
// it: "120", "34/3" (bit 3 of the byte at 34), "200,0.1" (scale 0.1).

#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <optional>

struct ElementAddress {
    // -1 when the text starts with no offset.
    int32_t offset = -1;
    // Only for an element of one byte, and not when the text holds a ".".
    std::optional<int> bit;
    double scale = 1.0;
};

// Tokens are split at "/", blank, tab and comma; the number behind the first comma is the scale.
ElementAddress parseElementAddress(const comm_element& element);

// A value as the controller counts it: unless the element is forced to float or double (6, 7),
// a scale other than 1 makes the value a whole number of steps; a positive scale below 1 first
// multiplies it by 10 for each decimal the scale has.
double scaleForController(double value, const ElementAddress& address, int16_t forcedType);
