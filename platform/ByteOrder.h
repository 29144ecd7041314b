/*
 * Converts integers to and from bytes by shifting, so the result depends neither on the machine's
 * own byte order nor on how the data is aligned. The append functions build on the store
 * functions, and the bit copies at the end turn floating-point values into integers that these
 * functions can take. The load and store functions are not told how long the buffer is: the caller
 * provides at least sizeof(T) bytes.
 */
#pragma once

// Reading and writing integers at a byte position in a given byte order. Records of files,
// memory images and frames are built field by field with these, never by copying structs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace platform {

// Takes the lowest byte off `in` and pushes it into `out` from below, so the byte taken first ends
// up highest: 0x1234 gives 0x34 and then 0x3412. Working unsigned keeps the sign bit of a negative
// value from being shifted in.
template <typename T>
constexpr T byteSwap(T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U in = static_cast<U>(value);
    U out = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out = static_cast<U>((out << 8) | (in & 0xFF));
        in = static_cast<U>(in >> 8);
    }
    return static_cast<T>(out);
}

template <typename T>
T loadLittleEndian(const void* data) {
    static_assert(std::is_integral_v<T>);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::make_unsigned_t<T> value = 0;
    // Starts at the last byte, the most significant one: 34 12 gives 0x12 and then 0x1234. Testing
    // before the decrement lets the unsigned index end at 0 without wrapping inside the body.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    }
    return static_cast<T>(value);
}

template <typename T>
T loadBigEndian(const void* data) {
    static_assert(std::is_integral_v<T>);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    }
    return static_cast<T>(value);
}

template <typename T>
void storeLittleEndian(void* data, T value) {
    static_assert(std::is_integral_v<T>);
    auto* bytes = static_cast<unsigned char*>(data);
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(v & 0xFF);
        v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
}

template <typename T>
void storeBigEndian(void* data, T value) {
    static_assert(std::is_integral_v<T>);
    auto* bytes = static_cast<unsigned char*>(data);
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = sizeof(T); i-- > 0;) {
        bytes[i] = static_cast<unsigned char>(v & 0xFF);
        v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
}

// Appends the value's bytes to a growing record.
template <typename T>
void appendLittleEndian(std::string& out, T value) {
    char bytes[sizeof(T)];
    storeLittleEndian(bytes, value);
    out.append(bytes, sizeof(T));
}

template <typename T>
void appendBigEndian(std::string& out, T value) {
    char bytes[sizeof(T)];
    storeBigEndian(bytes, value);
    out.append(bytes, sizeof(T));
}

// Floating-point values travel as the bits of their IEEE 754 form.
inline uint32_t floatBits(float value) {
    uint32_t bits;
    // memcpy copies the bits without breaking the aliasing rules, as reading through a cast
    // pointer would.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float floatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline uint64_t doubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline double doubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace platform
