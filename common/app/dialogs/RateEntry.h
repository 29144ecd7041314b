#pragma once

// The rates as the operator types them into the rates dialog: every editable field must hold a
// whole number within the range that the library takes, so that no value is dropped unseen.

#include "common/app/frame/FrameCalls.h"
#include "common/app/state/SmallDialogTexts.h"
#include "interfaces/RateLimits.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// The six fields in the order of Rates: acquisition, display, parameter update, time graphic,
// compressed graphic and the burst graphic, which the operator cannot change.
inline constexpr std::size_t rateFieldCount = 6;
inline constexpr std::size_t burstRateField = 5;
inline constexpr std::array<std::string_view, rateFieldCount> rateLabelKeys{
    "aquisitionRate", "displayRate", "parameterUpdate", "timeGraphic", "compressedGraphic", "burstGraphic"};

RateRange rateRange(std::size_t field);
// The rates' values in the fields' order.
std::array<int32_t*, rateFieldCount> rateFields(Rates& rates);

struct RatesEntry {
    // Valid when no field is invalid.
    Rates rates;
    // The first field whose text is no whole number in its range.
    std::optional<std::size_t> invalidField;
};

// Reads the fields' texts; the burst graphic keeps `shown`'s value unless its text is a number.
RatesEntry readRates(const std::array<std::u16string, rateFieldCount>& texts, const Rates& shown);

// What the operator is told of an invalid field: its label, then the range it takes.
struct RateRangeMessage {
    std::u16string title;
    std::u16string text;
};
RateRangeMessage rateRangeMessage(const TextOfKey& textOf, std::size_t field);
