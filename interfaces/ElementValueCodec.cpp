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

uint32_t unsignedOf(std::span<const uint8_t> bytes, int size) {
    uint32_t value = 0;
    for (int i = size; i-- > 0;) {
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    }
    return value;
}

// The signed reading of a size's bits.
int64_t signedOf(uint32_t bits, int size) {
    const int shift = 8 * size;
    const int64_t sign = int64_t{1} << (shift - 1);
    const int64_t value = static_cast<int64_t>(bits);
    return value >= sign ? value - 2 * sign : value;
}

double powerOfTen(int decimals) {
    double factor = 1.0;
    for (int d = 0; d < decimals; ++d) {
        factor *= 10.0;
    }
    return factor;
}

} // namespace

ValueLayout cTypeLayout(bool isSigned, int size, int forcedType, int decimals) {
    switch (size) {
    case 1:
        return {isSigned ? structChar : structByte, 1, 0, decimals};
    case 2:
        return {isSigned ? structShort : structUShort, 2, 0, decimals};
    case 4:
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

bool holdsNoValueMarker(const ValueLayout& layout, std::span<const uint8_t> bytes) {
    const EncodedValue marker = noValueMarker(layout);
    if (marker.width == 0 || bytes.size() < static_cast<std::size_t>(marker.width)) {
        return false;
    }
    for (int i = 0; i < marker.width; ++i) {
        if (bytes[static_cast<std::size_t>(i)] != marker.bytes[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    return true;
}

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
    case valueFormUnsigned:
        return StoredBounds{0.0, span - 1.0};
    case valueFormSigned:
        return StoredBounds{-span / 2.0, span / 2.0 - 1.0};
    case valueFormFloat:
        return StoredBounds{-FLT_MAX, FLT_MAX};
    case valueFormDouble:
        return StoredBounds{-DBL_MAX, DBL_MAX};
    default:
        return std::nullopt;
    }
}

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
    return out;
}

EncodedValue encodeElementValue(const ValueLayout& layout, double value, std::optional<ValueBounds> range) {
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
    if (range && !(value >= range->low && value <= range->high)) {
        EncodedValue out;
        out.refusal = storedBounds(layout) ? ValueRefusal::outsideRange : ValueRefusal::noNumber;
        return out;
    }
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
        out.bytes[static_cast<std::size_t>(layout.size - 1)] = 0x80;
        break;
    case valueFormFloat:
        out.width = 4;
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

std::array<uint8_t, 8> bytesInOrder(std::span<const uint8_t> bytes, bool reversed) {
    std::array<uint8_t, 8> ordered{};
    const std::size_t n = std::min(bytes.size(), ordered.size());
    std::copy_n(bytes.begin(), n, ordered.begin());
    if (reversed) {
        std::reverse(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return ordered;
}

double stepsOfValue(double value, int decimals) {
    // Rounded, not cut: 2.3 at two decimals is 229.99999999999997 as a double, and 230 steps.
    return std::round(value * powerOfTen(decimals));
}

double valueOfSteps(double steps, int decimals) {
    return decimals > 0 ? steps / powerOfTen(decimals) : steps;
}

std::string boundsText(const ValueLayout& layout, const StoredBounds& bounds) {
    if (!layout.holdsInteger()) {
        return platform::formatC("%g to %g", bounds.lowest, bounds.highest);
    }
    const int decimals = layout.decimals > 0 ? layout.decimals : 0;
    return platform::formatC("%.*f to %.*f", decimals, valueOfSteps(bounds.lowest, decimals), decimals,
                             valueOfSteps(bounds.highest, decimals));
}
