/*
 * Turns the bytes of an element's value into a number and back, with the layout's form deciding
 * how they are read. Decoding reads the stored number, drops the no-value markers and then scales
 * an integer by its decimals; encoding checks the range, turns the value into steps and writes
 * those within the layout's bounds. noValueMarker is the base of the marker handling: the tests,
 * the encoders and the controller's variant start from its bytes. The functions keep no state and
 * report failure by an empty optional, false or a refusal with width 0.
 */
#include "interfaces/ElementValueCodec.h"

#include "platform/ByteOrder.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool integerSize(int size) {
    return size == 1 || size == 2 || size == 4;
}

// Goes from the most significant byte down: 34 12 gives 0x12, then 0x1234. The caller makes sure
// that `size` bytes are there and that they are at most four.
uint32_t unsignedOf(std::span<const uint8_t> bytes, int size) {
    uint32_t value = 0;
    for (int i = size; i-- > 0;) {
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    }
    return value;
}

// The signed reading of a size's bits.
int64_t signedOf(uint32_t bits, int size) {
    // 0xFFFE in two bytes is 65534, not below the sign bit's 32768, so 65536 is taken off and -2
    // is left. The sum is done in 64 bits because 2^32 does not fit into 32.
    const int shift = 8 * size;
    const int64_t sign = int64_t{1} << (shift - 1);
    const int64_t value = static_cast<int64_t>(bits);
    return value >= sign ? value - 2 * sign : value;
}

// Zero or negative decimals give 1, so they leave a number unscaled.
double powerOfTen(int decimals) {
    double factor = 1.0;
    for (int d = 0; d < decimals; ++d) {
        factor *= 10.0;
    }
    return factor;
}

bool isCounterOrTimer(int kind) {
    return kind == structKindCnt || kind == structKindTi;
}

// Whether the bytes are the controller's own no-value marker of its integer.
bool holdsControllerMarker(const ValueLayout& layout, std::span<const uint8_t> bytes) {
    if (!layout.holdsControllerInteger() || bytes.size() < static_cast<std::size_t>(layout.size)) {
        return false;
    }
    const uint32_t bits = unsignedOf(bytes, layout.size);
    if (layout.size == 4) {
        // A counter or a timer keeps its no value in the low half alone.
        return isCounterOrTimer(layout.kind) ? (bits & 0xFFFFU) == 0x8001U : bits == 0x80000001U;
    }
    return layout.size == 2 && bits == 0x8001U;
}

} // namespace

// The kind goes into the layout because the marker tests and the bounds treat counters and timers
// differently.
ValueLayout controllerFloatLayout(int kind) {
    const bool wide = kind == structKindPar || kind == structKindFlag || kind == structKindProcess ||
                      kind == structKindSystem || isCounterOrTimer(kind);
    return {structFloat, wide ? 4 : 2, 0, 0, kind};
}

ValueLayout cTypeLayout(bool isSigned, int size, int forcedType, int decimals) {
    switch (size) {
    case 1:
        return {isSigned ? structChar : structByte, 1, 0, decimals};
    case 2:
        return {isSigned ? structShort : structUShort, 2, 0, decimals};
    case 4:
        // Only the forced float matters at this size; another forced type leaves a four-byte
        // integer. The floating layouts get 0 decimals, as their numbers are not counted in steps.
        if (forcedType == forcedTypeFloat) {
            return {structFloat, 4, forcedTypeFloat, 0};
        }
        return {isSigned ? structLong : structULong, 4, 0, decimals};
    case 8:
        return {structDouble, 8, forcedTypeDouble, 0};
    default:
        return {-1, size, forcedType, decimals};
    }
}

// An integer of up to four bytes fits a double exactly, so nothing is lost here. A marker is not
// filtered out: an unsigned byte of 0xFF gives 255, and decodeElementValue is the one that turns
// it into no value.
std::optional<double> storedNumber(const ValueLayout& layout, std::span<const uint8_t> bytes) {
    if (layout.size <= 0 || bytes.size() < static_cast<std::size_t>(layout.size)) {
        return std::nullopt;
    }
    switch (layout.form()) {
    case valueFormUnsigned:
        return static_cast<double>(unsignedOf(bytes, layout.size));
    case valueFormSigned:
        return static_cast<double>(signedOf(unsignedOf(bytes, layout.size), layout.size));
    case valueFormFloat:
        return static_cast<double>(platform::floatFromBits(platform::loadLittleEndian<uint32_t>(bytes.data())));
    case valueFormDouble:
        return platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(bytes.data()));
    default:
        return std::nullopt;
    }
}

// Bytes beyond the marker's width are not looked at. The controller's integer can match either
// marker, in four bytes 0x80000000 or 0x80000001.
bool holdsNoValueMarker(const ValueLayout& layout, std::span<const uint8_t> bytes) {
    const EncodedValue marker = noValueMarker(layout);
    if (marker.width == 0 || bytes.size() < static_cast<std::size_t>(marker.width)) {
        return false;
    }
    return std::equal(marker.span().begin(), marker.span().end(), bytes.begin()) ||
           holdsControllerMarker(layout, bytes);
}

// Writes the number's bytes as an integer and accepts them only if they are a marker. For the
// controller's four-byte integer -2147483647 becomes 01 00 00 80, which is its own marker, so it
// comes back with width 4. The width stays 0 until that test has passed.
EncodedValue noValueMarkerOfNumber(const ValueLayout& layout, double stored) {
    if (stored == elementNoValue || stored == -elementNoValue) {
        return noValueMarker(layout);
    }
    EncodedValue out;
    out.refusal = ValueRefusal::noNumber;
    // NaN fails the comparison with its own truncation and is refused here too.
    if (!layout.holdsInteger() || !integerSize(layout.size) || stored != std::trunc(stored)) {
        return out;
    }
    // The bits of the whole number in the layout's size, where the size holds it at all.
    const double span = std::ldexp(1.0, 8 * layout.size);
    const double lowest = layout.form() == valueFormSigned ? -span / 2.0 : 0.0;
    // Has to come before the cast below, since converting a double outside the range of int64_t is
    // undefined. Infinity ends here.
    if (!(stored >= lowest && stored < lowest + span)) {
        return out;
    }
    const auto bits = static_cast<uint64_t>(static_cast<int64_t>(stored));
    for (int i = 0; i < layout.size; ++i) {
        out.bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    }
    if (holdsNoValueMarker(layout, {out.bytes.data(), static_cast<std::size_t>(layout.size)})) {
        out.width = layout.size;
        out.refusal = ValueRefusal::none;
    }
    return out;
}

bool isNoValueNumber(const ValueLayout& layout, double stored) {
    return noValueMarkerOfNumber(layout, stored).width > 0;
}

// The marker is tested on the raw bytes, before scaling. A short of 230 steps at two decimals
// gives 2.3.
std::optional<double> decodeElementValue(const ValueLayout& layout, std::span<const uint8_t> bytes) {
    const std::optional<double> stored = storedNumber(layout, bytes);
    if (!stored || holdsNoValueMarker(layout, bytes)) {
        return std::nullopt;
    }
    return layout.holdsInteger() ? valueOfSteps(*stored, layout.decimals) : *stored;
}

std::optional<StoredBounds> storedBounds(const ValueLayout& layout) {
    const double span = integerSize(layout.size) ? std::ldexp(1.0, 8 * layout.size) : 0.0;
    switch (layout.form()) {
    // The highest number includes the type's marker, 255 in one byte; encodeStoredNumber picks
    // that number out before it looks at the bounds.
    case valueFormUnsigned:
        return StoredBounds{0.0, span - 1.0};
    case valueFormSigned: {
        // Four bytes hold no number at their marker; the controller's integer none at its own
        // either (which lies just above), but for a counter's or a timer's, which is in the low half.
        double lowest = layout.size == 4 ? -span / 2.0 + 1.0 : -span / 2.0;
        // Leaves out both markers: the lowest number is -2147483646 in four bytes and -32766 in
        // two, where 0x8001 is -32767.
        if (layout.holdsControllerInteger() && !(layout.size == 4 && isCounterOrTimer(layout.kind))) {
            lowest = -span / 2.0 + 2.0;
        }
        return StoredBounds{lowest, span / 2.0 - 1.0};
    }
    case valueFormFloat:
        return StoredBounds{-FLT_MAX, FLT_MAX};
    case valueFormDouble:
        return StoredBounds{-DBL_MAX, DBL_MAX};
    default:
        return std::nullopt;
    }
}

// The order of the tests matters: marker numbers are recognised first, then the bounds are
// checked, and only then are bytes written.
EncodedValue encodeStoredNumber(const ValueLayout& layout, double stored) {
    EncodedValue out;
    const std::optional<StoredBounds> bounds = storedBounds(layout);
    if (!bounds || std::isnan(stored)) {
        out.refusal = ValueRefusal::noNumber;
        return out;
    }
    if (stored == elementNoValue || stored == -elementNoValue) {
        // Only as the marker: a float's or a double's marker is this number itself.
        return noValueMarker(layout);
    }
    // Stands before the bounds check because the marker of a signed four-byte integer,
    // -2147483648, lies below its lowest number and would be refused there. The fraction is cut as
    // it is when writing, so 255.4 in an unsigned byte is the marker as well.
    if (layout.holdsInteger() && std::trunc(stored) == noValueNumber(layout)) {
        // The model writes no value as its type's marker number.
        return noValueMarker(layout);
    }
    // Also refuses infinity, for a float or a double too.
    if (!(stored >= bounds->lowest && stored <= bounds->highest)) {
        out.refusal = ValueRefusal::outsideType;
        return out;
    }
    out.width = layout.size;
    switch (layout.form()) {
    case valueFormUnsigned:
    case valueFormSigned: {
        const auto whole = static_cast<int64_t>(std::trunc(stored));
        const auto bits = static_cast<uint64_t>(whole);
        for (int i = 0; i < layout.size; ++i) {
            out.bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
        }
        break;
    }
    case valueFormFloat:
        platform::storeLittleEndian(out.bytes.data(), platform::floatBits(static_cast<float>(stored)));
        break;
    default:
        platform::storeLittleEndian(out.bytes.data(), platform::doubleBits(stored));
        break;
    }
    // A four-byte counter's 32769 is 0x00008001: inside the bounds, yet its low half is the
    // marker.
    if (holdsControllerMarker(layout, out.span())) {
        // A counter's or a timer's number whose low half is the marker would read back as none.
        EncodedValue refused;
        refused.refusal = ValueRefusal::outsideType;
        return refused;
    }
    return out;
}

EncodedValue encodeElementValue(const ValueLayout& layout, double value, std::optional<ValueBounds> range) {
    // Before the range check, as no value need not lie within Low and High.
    if (value == elementNoValue) {
        EncodedValue marker = noValueMarker(layout);
        if (marker.width == 0) {
            marker.refusal = ValueRefusal::noNumber;
        }
        return marker;
    }
    if (std::isnan(value)) {
        EncodedValue out;
        out.refusal = ValueRefusal::noNumber;
        return out;
    }
    // The range is compared with the value itself, not with its steps. A layout that holds no
    // number is reported as such, even when the value is out of range too.
    if (range && !(value >= range->low && value <= range->high)) {
        EncodedValue out;
        out.refusal = storedBounds(layout) ? ValueRefusal::outsideRange : ValueRefusal::noNumber;
        return out;
    }
    // 2.3 at two decimals becomes 230 steps, the bytes E6 00 in a short. Steps that meet the
    // type's marker number give no value: 2.55 at two decimals is 255 in an unsigned byte.
    return encodeStoredNumber(layout, layout.holdsInteger() ? stepsOfValue(value, layout.decimals) : value);
}

EncodedValue noValueMarker(const ValueLayout& layout) {
    EncodedValue out;
    switch (layout.form()) {
    case valueFormUnsigned:
        out.width = layout.size;
        for (int i = 0; i < layout.size; ++i) {
            out.bytes[static_cast<std::size_t>(i)] = 0xFF;
        }
        break;
    case valueFormSigned:
        out.width = layout.size;
        // The other bytes are already zero, so the top byte alone makes the lowest number: 00 80
        // is -32768.
        out.bytes[static_cast<std::size_t>(layout.size - 1)] = 0x80;
        break;
    case valueFormFloat:
        out.width = 4;
        // 2^63 is a power of two, so the cast to float keeps it exact.
        platform::storeLittleEndian(out.bytes.data(), platform::floatBits(static_cast<float>(elementNoValue)));
        break;
    case valueFormDouble:
        out.width = 8;
        platform::storeLittleEndian(out.bytes.data(), platform::doubleBits(elementNoValue));
        break;
    default:
        out.refusal = ValueRefusal::noNumber;
        break;
    }
    return out;
}

// Read back from the marker's own bytes, so the number and the bytes cannot differ. A layout
// without a number has a marker of width 0, which storedNumber refuses as too short.
std::optional<double> noValueNumber(const ValueLayout& layout) {
    return storedNumber(layout, noValueMarker(layout).span());
}

// When `width` is larger than the marker, the bytes behind it keep what they held.
bool putNoValueMarker(const ValueLayout& layout, uint8_t* at, std::size_t width) {
    const EncodedValue marker = noValueMarker(layout);
    if (marker.width == 0) {
        return false;
    }
    std::copy_n(marker.bytes.begin(), std::min(width, static_cast<std::size_t>(marker.width)), at);
    return true;
}

// Starts as the type's marker and keeps its width and refusal; only the bytes of the controller's
// integer are replaced. Four bytes become 01 00 00 80, those of a counter or a timer 01 80 00 80,
// and two become 01 80.
EncodedValue controllerNoValueMarker(const ValueLayout& layout) {
    EncodedValue out = noValueMarker(layout);
    if (layout.holdsControllerInteger() && (layout.size == 4 || layout.size == 2)) {
        // A counter or a timer keeps its 0x8001 in the low half, below the type's high half.
        const uint32_t bits = layout.size == 2 ? 0x8001U : isCounterOrTimer(layout.kind) ? 0x80008001U : 0x80000001U;
        for (int i = 0; i < layout.size; ++i) {
            out.bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
        }
    }
    return out;
}

// A refusal is passed on unchanged. For the controller's four-byte integer -2147483648 is first
// encoded as 00 00 00 80 and then replaced by 01 00 00 80.
EncodedValue encodeForController(const ValueLayout& layout, double stored) {
    const EncodedValue encoded = encodeStoredNumber(layout, stored);
    return encoded && holdsNoValueMarker(layout, encoded.span()) ? controllerNoValueMarker(layout) : encoded;
}

std::array<uint8_t, 8> bytesInOrder(std::span<const uint8_t> bytes, bool reversed) {
    std::array<uint8_t, 8> ordered{};
    const std::size_t n = std::min(bytes.size(), ordered.size());
    std::copy_n(bytes.begin(), n, ordered.begin());
    if (reversed) {
        // Turns only the bytes that were given: 01 00 00 80 becomes 80 00 00 01 at the front, with
        // the zeros still behind it. Turning all eight would put the zeros first.
        std::reverse(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return ordered;
}

// A half step goes away from zero: 0.5 gives 1 and -0.5 gives -1 at no decimals.
double stepsOfValue(double value, int decimals) {
    // Rounded, not cut: 2.3 at two decimals is 229.99999999999997 as a double, and 230 steps.
    return std::round(value * powerOfTen(decimals));
}

double valueOfSteps(double steps, int decimals) {
    // Divides by the power of ten, which a double holds exactly, rather than multiplying by a
    // fraction such as 0.01, which it does not; 230 steps thus give the double nearest to 2.3.
    return decimals > 0 ? steps / powerOfTen(decimals) : steps;
}

std::string boundsText(const ValueLayout& layout, const StoredBounds& bounds) {
    if (!layout.holdsInteger()) {
        return platform::formatC("%g to %g", bounds.lowest, bounds.highest);
    }
    // A negative precision would count as none given and print six decimals. An unsigned short at
    // two decimals reads "0.00 to 655.35".
    const int decimals = layout.decimals > 0 ? layout.decimals : 0;
    return platform::formatC("%.*f to %.*f", decimals, valueOfSteps(bounds.lowest, decimals), decimals,
                             valueOfSteps(bounds.highest, decimals));
}
