/*
 * Turns an entered text into a value or a reason for refusing it. readValueEntry trims blanks and
 * tabs, then picks the reader by the element's dynamic type: numeric elements check step and
 * range, selection elements match their texts first, and any other element takes a plain number.
 * Nothing is written to the element here; the caller gets the result.
 */
#include "lumeno/elements/ValueEntry.h"

#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

ValueEntry refused(ValueEntry::Refusal refusal) {
    ValueEntry entry;
    entry.refusal = refusal;
    return entry;
}

ValueEntry taken(double value) {
    ValueEntry entry;
    entry.value = value;
    return entry;
}

ValueEntry readNumber(ENum& element, std::u16string_view text) {
    double value = 0.0;
    // The reader takes an empty text for 0, as a start value may be left out; an entry may not.
    if (text.empty() || !element.parseValueText(text, value)) {
        return refused(ValueEntry::Refusal::NotANumber);
    }
    if (!element.isFloatType()) {
        // The controller holds an integer in units of 10^-Dez: what lies between two of them is lost.
        const double units = multiplyByTens(value, element.getDecimals());
        // With one decimal, 12.34 makes 123.4 units and is refused, while 12.3 makes 123 and
        // passes. The tolerance grows with the number, to absorb binary rounding. A value that is
        // not finite skips this test and is left to the range check.
        if (std::isfinite(units) && std::abs(units - std::round(units)) > 1e-9 * std::max(1.0, std::abs(units))) {
            return refused(ValueEntry::Refusal::TooFine);
        }
    }
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(value >= element.getLow() && value <= element.getHigh()) || !element.typeHoldsValue(value)) {
        return refused(ValueEntry::Refusal::OutOfRange);
    }
    return taken(value);
}

ValueEntry readSelection(EBin& element, std::u16string_view text) {
    // A negative count marks an element whose selections are bits of one 32-bit value, hence the
    // limit of 32 below.
    const int count = std::abs(element.getNumSel());
    const bool multiselective = element.getNumSel() < 0;
    for (int n = 0; n < count && (!multiselective || n < 32); ++n) {
        std::u16string selection;
        element.getSelText(selection, n);
        if (!text.empty() && platform::trimmed(selection, u" \t") == text) {
            // Selection 3 gives 8 (bit 3) in a multiselective element, otherwise 3.
            return taken(multiselective ? static_cast<double>(1U << n) : n);
        }
    }
    // Reached only when no selection text matched, so a selection labelled with digits wins over
    // the same digits read as a value.
    uint32_t value = 0;
    if (text.empty() || !element.parseValueText(text, value)) {
        return refused(ValueEntry::Refusal::NoSelection);
    }
    return taken(value);
}

} // namespace

ValueEntry readValueEntry(Element& element, std::u16string_view text) {
    text = platform::trimmed(text, u" \t");
    if (auto* number = dynamic_cast<ENum*>(&element)) {
        return readNumber(*number, text);
    }
    if (auto* binary = dynamic_cast<EBin*>(&element)) {
        return readSelection(*binary, text);
    }
    const std::optional<double> value = platform::parseDoubleStrict(platform::utf16ToUtf8(text));
    return value ? taken(*value) : refused(ValueEntry::Refusal::NotANumber);
}
