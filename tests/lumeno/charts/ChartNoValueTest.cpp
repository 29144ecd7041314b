// A trend chart's point of a numeric element that holds no value is the chart's no-value mark, a
// gap, for the marker of every integer type as for the float one: never a value clamped onto the
// scale's low end.

#include "lumeno/charts/VisMNumDefs.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

template <typename T> std::vector<uint8_t> bytesOf(T value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class ChartNoValue : public NumericElementTest {};

} // namespace

TEST_F(ChartNoValue, TheMarkerOfEachTypeIsAGapAndAValueIsOnItsScale) {
    struct Case {
        const char* name;
        int16_t byteSize;
        int16_t isSigned;
        std::vector<uint8_t> marker;
        std::vector<uint8_t> quarter;
    };
    const Case cases[] = {
        {"signed byte", 1, 1, {0x80}, {250}},
        {"unsigned byte", 1, 0, {0xFF}, {250}},
        {"short", 2, 1, bytesOf(int16_t{-32768}), bytesOf(int16_t{250})},
        {"unsigned short", 2, 0, bytesOf(uint16_t{65535}), bytesOf(uint16_t{250})},
        {"long", 4, 1, bytesOf(int32_t{INT32_MIN}), bytesOf(int32_t{250})},
        {"unsigned long", 4, 0, bytesOf(uint32_t{0xFFFFFFFFU}), bytesOf(uint32_t{250})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumShape shape;
        shape.dez = 1;
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        ENum& element = makeNum(shape);
        EXPECT_FLOAT_EQ(VisMNumDefHisto::pointValue(element, c.marker), 5.0F);
        EXPECT_FLOAT_EQ(VisMNumDefHisto::pointValue(element, c.quarter), 0.25F);
    }
}
