#pragma once

// The one rule that turns the bytes of an element's value into its value and back, for every
// reader and writer of the program and the libraries: the connections' images, the recorder, the
// CSV export, the parameter files and the tools. The bytes are in the order of the images (least
// significant first); a connection whose controller keeps the other order turns them first.
//
// What the bytes hold follows the element's type, its size and its forced type (valueFormOf): an
// integer of its own sign (a ULONG of 3000000000 is no negative number, a CHAR of 0xFB is -5), a
// float or a double. An integer counts the element's steps: its decimals scale it into the value.
// The extreme of the integer type that is its no-value marker (255, -128, 65535, -32768,
// 4294967295, -2147483648; 2^63 for a float or a double) is no value, never a number. An unforced
// FLOAT, the controller's integer, has the controller's own marker besides: 0x80000001 in four
// bytes (of a counter or a timer, a low half of 0x8001), 0x8001 in two. A signed integer of four
// bytes holds no number at its marker; the controller's integer none at either marker.

#include "interfaces/StructValueForm.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The value of a field that holds none.
inline constexpr double elementNoValue = 9223372036854775808.0;

// What decides how an element's value lies in its bytes.
struct ValueLayout {
    int type = 0;       // the type index of struct.lst (StructType)
    int size = 0;       // bytes
    int forcedType = 0; // the model's forced type: 6 float, 7 double, anything else none
    int decimals = 0;   // an integer counts steps of 10^-decimals
    int kind = -1;      // the kind index of struct.lst (StructKind); -1 where unknown

    enum StructValueForm form() const { return valueFormOf(type, size, forcedType); }
    bool holdsInteger() const { return form() == valueFormSigned || form() == valueFormUnsigned; }
    // An unforced FLOAT: the controller's integer, with the controller's no-value marker.
    bool holdsControllerInteger() const { return type == structFloat && form() == valueFormSigned; }
};

// How the controller keeps an unforced FLOAT of the kind: its 32-bit integer for a parameter, a
// flag, a process value, a system parameter, a counter and a timer, its 16-bit one for the others.
ValueLayout controllerFloatLayout(int kind);

// The layout of a value of the model's own C type: an integer of its sign and size, the float or
// the double the model forces; a size no such type has holds no number.
ValueLayout cTypeLayout(bool isSigned, int size, int forcedType, int decimals);

// The lowest and the highest number the bytes can hold.
struct StoredBounds {
    double lowest = 0.0;
    double highest = 0.0;
};

// The element's own range, in its value (Low and High).
struct ValueBounds {
    double low = 0.0;
    double high = 0.0;
};

// Why a value has no bytes.
enum class ValueRefusal {
    none,
    noNumber,    // the layout holds no number (a text, a size no number has), or the value is no number
    outsideType, // the bytes cannot hold it: it would wrap
    outsideRange // it lies outside the element's Low..High
};

// The bytes of a value, least significant first; `width` of them count.
struct EncodedValue {
    std::array<uint8_t, 8> bytes{};
    int width = 0;
    ValueRefusal refusal = ValueRefusal::none;

    explicit operator bool() const { return refusal == ValueRefusal::none; }
    std::span<const uint8_t> span() const { return {bytes.data(), static_cast<std::size_t>(width)}; }
};

// The number the bytes hold as they are stored (an integer not yet scaled); none where the layout
// holds no number or the bytes are fewer than its size.
std::optional<double> storedNumber(const ValueLayout& layout, std::span<const uint8_t> bytes);

// Whether the bytes are a no-value marker of the layout: its type's, or the controller's.
bool holdsNoValueMarker(const ValueLayout& layout, std::span<const uint8_t> bytes);

// Whether a number as it is stored (an integer's steps) is a no-value marker of the layout: the
// number its marker's bytes hold (-2147483648, 255, 2^63; 0x80000001 of the controller's integer).
bool isNoValueNumber(const ValueLayout& layout, double stored);

// The bytes of the no-value marker whose stored number is `stored`, that marker and no other (a
// saved 0x80000001 goes back as 0x80000001, 0x80000000 as 0x80000000); refused where the number is
// no marker of the layout.
EncodedValue noValueMarkerOfNumber(const ValueLayout& layout, double stored);

// The value of the bytes: the stored number, an integer scaled by its decimals; none for the
// no-value marker and where storedNumber has none.
std::optional<double> decodeElementValue(const ValueLayout& layout, std::span<const uint8_t> bytes);

// What the bytes of the layout can hold; none where it holds no number.
std::optional<StoredBounds> storedBounds(const ValueLayout& layout);

// The bytes of a number as it is stored (an integer's steps, already whole); refused where it lies
// outside what the bytes hold, or where its bytes would read back as no value. The number of the
// type's marker itself (as the no-value double) gives the marker: it is how the model writes no
// value.
EncodedValue encodeStoredNumber(const ValueLayout& layout, double stored);

// The bytes of a value: an integer is the value in steps, rounded to the nearest; the value must
// lie inside `range` where one is given, and inside the layout's bounds. The no-value double gives
// the no-value marker.
EncodedValue encodeElementValue(const ValueLayout& layout, double value,
                                std::optional<ValueBounds> range = std::nullopt);

// The bytes of the type's no-value marker, which the recordings, the engine's blocks and the
// images of the program hold; none (width 0) where the layout holds no number.
EncodedValue noValueMarker(const ValueLayout& layout);

// The number the type's no-value marker holds as it is stored (255, -2147483648, 2^63); none where
// the layout holds no number.
std::optional<double> noValueNumber(const ValueLayout& layout);

// Puts the type's no-value marker into the `width` bytes at `at`, as many of its bytes as fit;
// false, and nothing put, where the layout holds no number.
bool putNoValueMarker(const ValueLayout& layout, uint8_t* at, std::size_t width);

// The bytes of the no-value marker that the controller reads as no value: that of the type, but
// for the controller's integer its own (0x80000001, 0x8001).
EncodedValue controllerNoValueMarker(const ValueLayout& layout);

// The bytes of a number as it is stored, for the controller: as encodeStoredNumber, with no value
// as the controller's marker.
EncodedValue encodeForController(const ValueLayout& layout, double stored);

// Up to eight bytes of a value turned between the order above and a controller's that keeps its
// most significant byte first (`reversed`); as they are otherwise.
std::array<uint8_t, 8> bytesInOrder(std::span<const uint8_t> bytes, bool reversed);

// The value's steps: the value times 10^decimals, rounded to the nearest whole step.
double stepsOfValue(double value, int decimals);

// The value of a number of steps.
double valueOfSteps(double steps, int decimals);

// The value's bounds as a text for a message ("0 to 255", "-3.2768 to 3.2767").
std::string boundsText(const ValueLayout& layout, const StoredBounds& bounds);
