#pragma once

// A number as the operator types it into a value field, a value dialog or a calibration point:
// blanks around it, a minus sign in first place (blanks may follow it), digits with at most one
// decimal separator, at least one digit. The separator is the point and, on a desk that writes a
// decimal comma, the comma as well. Any other text is no number: it is refused whole, never read
// with a character left out.

#include <optional>
#include <string>
#include <string_view>

struct TypedNumber {
    bool negative = false;
    // The digits before and after the separator, as typed.
    std::string whole;
    std::string fraction;

    double value() const;
};

// Whether the desk writes a decimal comma: in the first visualisation language, when the Desk
// setting LD asks for it. Its value texts show the comma, and what is typed may hold one.
bool deskWritesDecimalComma();

std::optional<TypedNumber> readTypedNumber(std::u16string_view text, bool decimalComma);
// The typed number on the desk of the current run.
std::optional<double> typedValue(std::u16string_view text);
