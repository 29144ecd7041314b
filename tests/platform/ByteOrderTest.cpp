/*
 * Checks how integers are turned into little-endian and big-endian bytes and back, how bytes are
 * swapped, and how floating-point numbers map to their bits. A single helper drives the loads,
 * stores and appends; the tests give it a value together with its bytes written out by hand, so
 * the expectation does not depend on the machine or on the code under test.
 */
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

// Checks every load, store and append for one value against its little-endian bytes; the
// big-endian bytes are their reverse. The buffer is offset by one so that no access is aligned.
template <typename T> void expectBytes(T value, const std::string& littleEndian) {
    // The unary plus promotes 8-bit types to int, so that they are printed as numbers and not as
    // characters.
    SCOPED_TRACE(testing::Message() << "value " << +value);
    ASSERT_EQ(littleEndian.size(), sizeof(T));
    const std::string bigEndian(littleEndian.rbegin(), littleEndian.rend());

    char buffer[sizeof(T) + 1] = {};
    storeLittleEndian(buffer + 1, value);
    EXPECT_EQ(std::string(buffer + 1, sizeof(T)), littleEndian);
    EXPECT_EQ(loadLittleEndian<T>(littleEndian.data()), value);
    storeBigEndian(buffer + 1, value);
    EXPECT_EQ(std::string(buffer + 1, sizeof(T)), bigEndian);
    EXPECT_EQ(loadBigEndian<T>(bigEndian.data()), value);

    // Starts with a character so that an append which overwrites the existing content shows.
    std::string record = "#";
    appendLittleEndian(record, value);
    appendBigEndian(record, value);
    EXPECT_EQ(record, "#" + littleEndian + bigEndian);
}

TEST(ByteOrder, LoadsAndStores) {
    expectBytes<uint8_t>(0xAB, "\xAB");
    expectBytes<int8_t>(-1, "\xFF");
    expectBytes<uint16_t>(0x1234, "\x34\x12");
    // The length has to be given where a byte is zero, since the literal would otherwise end there
    // and fail the helper's size check.
    expectBytes<uint16_t>(0xFF00, std::string("\x00\xFF", 2));
    expectBytes<int16_t>(-2, "\xFE\xFF");
    expectBytes<int16_t>(std::numeric_limits<int16_t>::min(), std::string("\x00\x80", 2));
    expectBytes<uint32_t>(0x12345678, "\x78\x56\x34\x12");
    // As unsigned bits this is 0xF8A432EB, and its lowest byte comes first.
    expectBytes<int32_t>(-123456789, "\xEB\x32\xA4\xF8");
    expectBytes<int32_t>(std::numeric_limits<int32_t>::max(), "\xFF\xFF\xFF\x7F");
    expectBytes<uint64_t>(0x0102030405060708, "\x08\x07\x06\x05\x04\x03\x02\x01");
    expectBytes<int64_t>(std::numeric_limits<int64_t>::min(), std::string("\0\0\0\0\0\0\0\x80", 8));
    expectBytes<int64_t>(-2, "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
}

TEST(ByteOrder, ByteSwap) {
    // As a static_assert this also requires that the swap can be evaluated at compile time.
    static_assert(byteSwap<uint16_t>(0x1234) == 0x3412);
    EXPECT_EQ(byteSwap<uint8_t>(0xAB), 0xAB);
    EXPECT_EQ(byteSwap<uint32_t>(0x12345678), 0x78563412u);
    EXPECT_EQ(byteSwap<uint64_t>(0x0102030405060708), 0x0807060504030201u);
    // The swapped bits are 0x8000, so a positive number becomes the lowest one: the result is read
    // with its sign.
    EXPECT_EQ(byteSwap<int16_t>(0x0080), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(byteSwap<int32_t>(-2), -16777217); // 0xFEFFFFFF
    EXPECT_EQ(byteSwap(byteSwap<int64_t>(-123456789012)), -123456789012);
}

TEST(ByteOrder, FloatingPointBits) {
    EXPECT_EQ(floatBits(1.0f), 0x3F800000u);
    // This is -1.25 times 2: the sign bit is set, the stored exponent is 128 and the fraction is a
    // quarter.
    EXPECT_EQ(floatBits(-2.5f), 0xC0200000u);
    EXPECT_EQ(floatFromBits(0x3F800000u), 1.0f);
    EXPECT_EQ(doubleBits(1.0), 0x3FF0000000000000u);
    // -0.1 has no exact binary form, so exact equality here means that no bit was lost on the way.
    EXPECT_EQ(doubleFromBits(doubleBits(-0.1)), -0.1);
}

} // namespace
