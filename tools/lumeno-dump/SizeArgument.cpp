/*
 * Reads a picture size and words the rule for it. Both sides are parsed as 64-bit numbers and
 * checked against the bitmap limits before they are narrowed, so 4294967297 is refused and does
 * not wrap to 1.
 */
#include "SizeArgument.h"

#include "platform/Bitmap.h"

#include <charconv>
#include <cstdint>

namespace {

// A whole decimal number that fills `text` and fits 64 bits; no sign, no blanks.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars would accept a minus sign, so the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<platform::Size> parseSizeArgument(std::string_view text) {
    // Splits at the first x; in "10x20x30" the rest "20x30" is no whole number, so the text is
    // refused.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> width = wholeNumber(text.substr(0, x));
    const std::optional<std::int64_t> height = wholeNumber(text.substr(x + 1));
    if (!width || !height || !platform::Bitmap::sizeAllowed(*width, *height)) {
        return std::nullopt;
    }
    return platform::Size{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height)};
}

std::string sizeArgumentRule() {
    return "a size is WxH, each side from 1 to " + std::to_string(platform::Bitmap::maxSide) + " and at most " +
           std::to_string(platform::Bitmap::maxPixels) + " pixels";
}
