#pragma once

// The position attributes of surface objects. A coordinate is written as a signed number with an
// optional final "r" (relative to the last position of its axis) or "s" (a position the
// controller decides); it is stored encoded: the number times 2, plus 1 when relative, or 32770
// for the "s" form. Visualisation surfaces decode their coordinates once after loading;
// controller surfaces hand the encoded form to the controller.

#include <cstdint>
#include <string_view>

inline constexpr int32_t controllerPositionCode = 32770;

// Whether the text, trailing blanks cut, is a number: optional sign, digits; `coordinate` admits
// one final "r" or "s" as well.
bool isIntegerText(std::string_view text, bool coordinate);

// The value of the text's leading number (0 without one); reports `message` as it stands (as free
// text) when the text is not a number. An empty message checks nothing.
int32_t readNumber(std::string_view text, std::string_view message);
// The encoded coordinate, number-checked with `message` (empty: unchecked); the "s" form reports
// message 142 unless `controllerForm` admits it, and is kept all the same.
int32_t readCoordinate(std::string_view text, std::string_view message, bool controllerForm);
// The value of the text's leading number, number-checked as a coordinate with `message` but not
// encoded (sizes and plain positions that admit the coordinate suffixes).
int32_t readPlainCoordinate(std::string_view text, std::string_view message);
// The encoded form alone.
int32_t encodeCoordinate(std::string_view text);

// The surface coordinate of an encoded value; it becomes the last position of its axis.
int32_t decodeX(int32_t encoded);
int32_t decodeY(int32_t encoded);
