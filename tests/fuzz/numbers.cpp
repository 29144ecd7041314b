// Numbers as settings, model attributes and user texts write them, through every parser of the
// "C" conventions: the forgiving prefix parsers and the strict whole-text ones, which must agree
// wherever both take a text.

#include "FuzzTarget.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);

    const int32_t asInt = platform::atoiC(text);
    fuzz::check(platform::atolC(text) == asInt, "atol and atoi differ");
    const int64_t asInt64 = platform::atoi64C(text);
    if (asInt64 >= INT32_MIN && asInt64 <= INT32_MAX) {
        fuzz::check(asInt64 == asInt, "a 32-bit number reads differently in 64 bits");
    } else {
        fuzz::check(asInt == (asInt64 < 0 ? INT32_MIN : INT32_MAX), "a number beyond 32 bits is not clamped");
    }
    fuzz::check(platform::atoiC(platform::formatC("%d", asInt)) == asInt, "a formatted number reads back differently");

    const double asDouble = platform::atofC(text);
    fuzz::keep(static_cast<uint64_t>(std::isnan(asDouble)));
    for (const int base : {0, 2, 8, 10, 16, 36, 1, 37}) {
        fuzz::keep(platform::strtoulC(text, base));
    }

    if (const std::optional<int32_t> strict = platform::parseIntStrict(text)) {
        fuzz::check(*strict == asInt, "the strict and the forgiving integer parser disagree");
    }
    if (const std::optional<double> strict = platform::parseDoubleStrict(text)) {
        fuzz::check(std::isfinite(*strict), "a strict double that is not finite");
        // The strict parser takes what strtod takes, whole; both round the same way.
        fuzz::check(std::memcmp(&*strict, &asDouble, sizeof asDouble) == 0 || (*strict == 0 && asDouble == 0),
                    "the strict and the forgiving double parser disagree");
    }

    // Wide texts are read through their ASCII prefix.
    const std::u16string wide = platform::windows1252ToUtf16(text);
    std::size_t ascii = 0;
    while (ascii < text.size() && text[ascii] != '\0' && static_cast<unsigned char>(text[ascii]) < 0x80) {
        ++ascii;
    }
    fuzz::check(platform::atoiC(wide) == platform::atoiC(text.substr(0, ascii)), "a wide text reads differently");
    const double wideDouble = platform::atofC(wide);
    const double prefixDouble = platform::atofC(text.substr(0, ascii));
    fuzz::check(std::memcmp(&wideDouble, &prefixDouble, sizeof wideDouble) == 0,
                "a wide text reads differently as a double");
    return 0;
}
