/*
 * Checks the typed rates field by field and words the message for a field that fails. One field
 * index ties the parts together: it selects the text, the value's place in Rates, the range and
 * the label. readRates stops at the first invalid field and returns its index, which
 * rateRangeMessage can then turn into a title and a text.
 */
#include "common/app/dialogs/RateEntry.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <limits>

namespace {

void replaceAll(std::u16string& text, std::u16string_view mark, const std::u16string& value) {
    // The search goes on behind the inserted value, so a value that contained the mark would not
    // be replaced again.
    for (std::size_t at = text.find(mark); at != std::u16string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

std::u16string decimal(int32_t value) {
    return platform::windows1252ToUtf16(std::to_string(value));
}

} // namespace

// The pointers lead into r itself and are good only while it lives. Their order must match
// rateLabelKeys and the cases of rateRange.
std::array<int32_t*, rateFieldCount> rateFields(Rates& r) {
    return {&r.acquisition, &r.display, &r.update, &r.timeGraphic, &r.compressedGraphic, &r.burstGraphic};
}

RateRange rateRange(std::size_t field) {
    switch (field) {
    case 1:
        return rate_limits::display;
    case 2:
        return rate_limits::parameterUpdate;
    default:
        return rate_limits::period;
    }
}

RatesEntry readRates(const std::array<std::u16string, rateFieldCount>& texts, const Rates& shown) {
    RatesEntry entry{shown, std::nullopt};
    // Writing through these pointers fills the rates of the result.
    const std::array<int32_t*, rateFieldCount> values = rateFields(entry.rates);
    for (std::size_t field = 0; field < rateFieldCount; ++field) {
        const std::optional<int32_t> number = platform::parseIntStrict(platform::utf16ToUtf8(texts[field]));
        // The burst field gets no range test, and a text that is no number is not an error here.
        if (field == burstRateField) {
            if (number) {
                *values[field] = *number;
            }
            continue;
        }
        // Fields before the invalid one have already been written, so the rates are then a mix of
        // new and shown values.
        if (!number || !rateRange(field).holds(*number)) {
            entry.invalidField = field;
            return entry;
        }
        *values[field] = *number;
    }
    return entry;
}

RateRangeMessage rateRangeMessage(const TextOfKey& textOf, std::size_t field) {
    const RateRange range = rateRange(field);
    // A range up to the largest number is told by its lower end only.
    const bool open = range.highest == std::numeric_limits<int32_t>::max();
    std::u16string text = textOf(open ? "RateMindestens" : "RateBereich");
    replaceAll(text, u"%1", decimal(range.lowest));
    replaceAll(text, u"%2", decimal(range.highest));
    // An index of rateFieldCount or more makes at() throw, while rateRange would still answer with
    // the period range.
    return {withoutAccessMarks(textOf(rateLabelKeys.at(field))), text};
}
