#pragma once

// An operator's entry of a value into an element, checked as the element's entry field checks it
// before the value is taken: a numeric element takes a number of its own kind within its range, a
// binary element one of its selections.

#include <string_view>

class Element;

struct ValueEntry {
    enum class Refusal {
        None,
        NotANumber,  // the element's reader of value texts cannot read it
        TooFine,     // finer than the element's decimals, which an integer on the controller cannot hold
        OutOfRange,  // below Low or above High
        NoSelection, // neither a selection text nor the number of a selection
    };
    Refusal refusal = Refusal::None;
    // The value taken; meaningless when refused.
    double value = 0.0;

    bool taken() const { return refusal == Refusal::None; }
};

// A numeric element reads the text as its value texts are read (decimal, "§" decimal in
// controller units, hexadecimal, binary, NOVALUE); a binary element takes a selection text, in the
// language the text store has selected, or what its value texts take (the number of a selection, a
// Define name). Any other element takes a decimal number.
ValueEntry readValueEntry(Element& element, std::u16string_view text);
