#pragma once

// Texts and numbers of the model's diagram elements.

#include "interfaces/DomElement.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// The attribute's value; empty for a null element and for a missing attribute.
std::u16string getAttrText(const DomElement* element, std::u16string_view attribute);
// The first CDATA section's data; empty when there is none.
std::u16string getCDataText(const DomElement* element);
// True when every character is a decimal digit, and for the empty text.
bool isAllDigits(std::u16string_view text);
// The leading decimal number of the text: blanks, a sign and digits, anything after them ignored
// ("12px" is 12, "px" is 0); beyond 32 bits it saturates at the nearest limit.
std::int32_t wideToLong(std::u16string_view text);
// The attribute read as wideToLong reads it; 0 when missing.
std::int32_t getAttrNumber(const DomElement* element, std::u16string_view attribute);

// A coordinate of a stored place or bend point. Beyond 16 million pixels it is kept at that
// distance: nothing real lies so far out, and the layout's sums of places, sizes and origins then
// stay within 32 bits.
std::int32_t coordinateOf(std::u16string_view text);

// Reads the element children of a diagram element: each, in document order, goes to the reader of
// its tag; a child of another name goes to `others` when one is given, else it is skipped.
struct ChildReader {
    std::u16string_view tag;
    std::function<void(const DomElement&)> read;
};
void readChildren(const DomElement& element, std::initializer_list<ChildReader> readers,
                  const std::function<void(const DomElement&)>& others = {});

// What states, unit states and actions read alike: "Name", "Desc", "Type" and "BkCol".
struct NodeHeading {
    std::u16string name;
    std::u16string description;
    std::int32_t kind = 0;
    std::u16string colour;
};
NodeHeading readHeading(const DomElement& element);
