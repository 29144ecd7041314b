/*
 * Exercises the scale arithmetic of numeric elements, which counts a range in units of the last
 * decimal place. chooseScaleSteps splits a range, widenScaleMax raises a maximum until a given
 * split divides it, and fitScaleSteps and setScaleMax work on the alarm2 range of an element. A
 * range that cannot be divided must be reported once and stay as it is. snapToStep moves a value
 * onto the step grid and into the range.
 */
#include "lumeno/elements/ENum.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Passed as x to setScaleMax, it asks for the maximum to be worked out from divisions and step; an
// ordinary x such as 25 becomes the maximum itself.
constexpr double widenToFit = 9223372036854775808.0; // 2^63

std::string label(double max, double min, int dez) {
    return std::to_string(min) + " ... " + std::to_string(max) + " Dez " + std::to_string(dez);
}

} // namespace

TEST(ScaleSteps, RangesSplitIntoTheLargestOneTwoFiveSteps) {
    struct Case {
        double max, min;
        int dez;
        int16_t divisions, step;
    };
    // Divisions times step must divide the span, not equal it: 12 units give 2 x 2 = 4, which fits
    // three times. The span is max minus min in units of Dez, so 5 to 25 gives 20 units and 0.8
    // with Dez 1 gives 8.
    const Case cases[] = {
        {100, 0, 0, 5, 20},      {10, 0, 0, 5, 2},  {12, 0, 0, 2, 2},  {8, 0, 0, 2, 2}, {1000, 0, 0, 5, 200},
        {20000, 0, 0, 2, 10000}, {0.8, 0, 1, 2, 2}, {25, 5, 0, 2, 10}, {7, 0, 0, 1, 1}, {106, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        int16_t step = 1;
        EXPECT_EQ(chooseScaleSteps(c.max, c.min, c.dez, step), c.divisions) << label(c.max, c.min, c.dez);
        EXPECT_EQ(step, c.step) << label(c.max, c.min, c.dez);
    }
}

TEST(ScaleSteps, WidenedMaximumIsCutToTheDecimalGrid) {
    struct Case {
        double max, min, limit;
        int dez, divisions;
        int16_t step;
        std::optional<double> expected; // nothing: no widening divides
    };
    // 0.7 with Dez 1 is 7 units; 2 x 1 needs an even count, so it grows to 8 units, 0.8. A maximum
    // past twice the limit falls back to the limit: 7 is above 2 x 3 and gives 3. In the last row
    // 10^19 exceeds the 9.2 x 10^18 that a signed 64-bit number holds, so the result is empty.
    const Case cases[] = {
        {7, 0, 7, 0, 2, 1, 8},       // 8.000001 loses the residue of the widening
        {0.7, 0, 0.7, 1, 2, 1, 0.8}, // 0.800001: the maximum stays above the range
        {8, 0, 8, 0, 2, 1, 8},       // already divides
        {25, 5, 25, 0, 2, 5, 25},
        {7, 0, 3, 0, 2, 1, 3},                  // passes twice the limit at once
        {7, 0, 7, 0, 3, 5, 7},                  // 15 units lie beyond twice the limit
        {1e8, 0, 1e8, 300, 2, 1, std::nullopt}, // 10^308 units overflow 64 bits at once
        {100, 0, 100, 19, 2, 1, std::nullopt},
        {100, 0, 100, 17, 2, 1, std::nullopt}, // 10^19 units
    };
    for (const Case& c : cases) {
        const std::optional<double> widened = widenScaleMax(c.max, c.min, c.limit, c.dez, c.divisions, c.step);
        const std::string what = label(c.max, c.min, c.dez) + " divisions " + std::to_string(c.divisions) + " step " +
                                 std::to_string(c.step);
        // Fatal on a mismatch, because the dereference below needs both optionals to hold a value.
        ASSERT_EQ(widened.has_value(), c.expected.has_value()) << what;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*widened, *c.expected) << what;
        }
    }
}

class ENumScale : public NumericElementTest {};

TEST_F(ENumScale, FitKeepsTheDivisionsAndWidensTheMaximum) {
    struct Case {
        double alarm2Low, alarm2High;
        int32_t dez;
        int16_t divisions;
        double max;
    };
    // A range of 7, which chooseScaleSteps leaves at one division, is widened here to 8 with two.
    // 0.29 x 100 comes out just below 29 in double arithmetic; cut to 28 units it could be split
    // by 2 x 2, so the count has to be rounded.
    const Case cases[] = {
        {0, 100, 0, 5, 100}, {0, 10, 0, 5, 10},     {0, 12, 0, 2, 12},   {0, 7, 0, 2, 8},
        {0, 0.7, 1, 2, 0.8}, {0, 0.29, 2, 1, 0.29}, {0, 106, 0, 1, 106},
    };
    for (const Case& c : cases) {
        NumShape shape;
        shape.dez = c.dez;
        shape.alarm2Low = c.alarm2Low;
        shape.alarm2High = c.alarm2High;
        ENum& e = makeNum(shape);
        const std::string what = label(c.alarm2High, c.alarm2Low, c.dez);
        EXPECT_EQ(e.fitScaleSteps(), c.divisions) << what;
        EXPECT_EQ(e.getScaleDivisions(), c.divisions) << what;
        EXPECT_DOUBLE_EQ(e.getAlarm2Max(), c.max) << what;
        EXPECT_DOUBLE_EQ(e.getAlarm2Min(), c.alarm2Low) << what;
    }
}

TEST_F(ENumScale, SetScaleMaxSetsOrWidensAndAnswersTheOldMaximum) {
    struct Case {
        int divisions, step;
        double x;
        double result, max;
    };
    // Negative divisions answer 0 and change nothing, even with an ordinary x of 50. For 4 x 1 the
    // maximum grows from 10 to 12 and keeps a residue of 0.000002, which the tolerance of 1e-9
    // below still tells from 12. For 7 x 3 the next multiple is 21, beyond twice the maximum, so
    // 10 stays.
    const Case cases[] = {
        {-1, 5, widenToFit, 0, 10}, {-1, 1, 50, 0, 10},         {4, 1, widenToFit, 10, 12.000002},
        {2, 5, widenToFit, 10, 10}, {0, 1, widenToFit, 10, 10}, {3, 0, widenToFit, 10, 12.000002},
        {7, 3, widenToFit, 10, 10}, {4, 1, 25, 25, 25},
    };
    for (const Case& c : cases) {
        NumShape shape;
        shape.alarm2High = 10;
        ENum& e = makeNum(shape);
        const std::string what = "divisions " + std::to_string(c.divisions) + " step " + std::to_string(c.step) +
                                 " x " + std::to_string(c.x);
        EXPECT_DOUBLE_EQ(e.setScaleMax(c.divisions, c.step, c.x), c.result) << what;
        EXPECT_NEAR(e.getAlarm2Max(), c.max, 1e-9) << what;
        // setScaleMax does not store the divisions it is given, whereas fitScaleSteps does.
        EXPECT_EQ(e.getScaleDivisions(), 1) << what;
    }
}

// Dez 300 beside a range of 10^8 once walked 10^-6 steps towards twice the range, for ever.
TEST_F(ENumScale, AScaleThatCannotBeDividedIsReportedOnceAndKept) {
    struct Case {
        int32_t dez;
        double alarm2High;
        int divisions, step; // 0: fitted from 1-2-5 steps
    };
    // At Dez 7 a maximum of 100 is 10^9 units, which leaves 10 when divided by 11. Adding 11 units
    // a round keeps that remainder, so the search has to end at its bound.
    std::vector<Case> cases = {
        {300, 1e8, 0, 0}, {300, 1e8, 4, 1}, {7, 100, 11, 1}, // 11 units a round never reach a multiple of 11
    };
    for (int32_t dez = 19; dez <= 300; ++dez) {
        cases.push_back({dez, 100, 0, 0});
    }
    for (const Case& c : cases) {
        NumShape shape;
        shape.dez = c.dez;
        shape.low = -1e308;
        shape.high = 1e308;
        shape.alarm2High = c.alarm2High;
        // A name of its own: the error handler drops a line that repeats the one before.
        shape.name = "Wide" + std::to_string(c.dez) + "x" + std::to_string(c.divisions);
        const auto reports = [this, &shape] {
            return std::count_if(
                lineSink->toolLines.begin(), lineSink->toolLines.end(), [&shape](const std::string& line) {
                    return line.find("Element(" + shape.name + "): the scale 0 ... ") != std::string::npos &&
                           line.find(" cannot be divided into whole steps of Dez ") != std::string::npos;
                });
        };
        // The sink keeps the lines of earlier cases, and the name Wide300x0 occurs twice, for 1e8
        // and for 100, so the increase is counted and not the total.
        const auto reportsBefore = reports();
        ENum& e = makeNum(shape);
        const std::string what = label(c.alarm2High, 0, c.dez) + " divisions " + std::to_string(c.divisions);
        if (c.divisions == 0) {
            EXPECT_EQ(e.fitScaleSteps(), 1) << what;
            EXPECT_EQ(e.fitScaleSteps(), 1) << what;
        } else {
            e.setScaleMax(c.divisions, c.step, widenToFit);
            e.setScaleMax(c.divisions, c.step, widenToFit);
        }
        EXPECT_EQ(e.getAlarm2Max(), c.alarm2High) << what;
        EXPECT_EQ(reports() - reportsBefore, 1) << what;
    }
}

TEST_F(ENumScale, SnapMovesOntoTheNearestPointOfTheStepGridWithinTheRange) {
    struct Case {
        const char* element;
        NumShape shape;
        double x, expected;
    };
    NumShape fives;
    fives.step = 5;
    NumShape halves;
    halves.dez = 1;
    halves.high = 10;
    halves.step = 0.5;
    NumShape floatWithoutStep;
    floatWithoutStep.forcedType = 6;
    floatWithoutStep.byteSize = 4;
    floatWithoutStep.high = 10;
    // A negative step means no grid: 3.7 stays as it is, while the range still clips 12.5 to 10.
    floatWithoutStep.step = -1;
    NumShape floatQuarters = floatWithoutStep;
    floatQuarters.step = 0.25;
    NumShape noStep;
    // Without a step the value is still rounded to the decimals of Dez: 1.23 becomes 1.2 with Dez
    // 1.
    noStep.step = 0;
    NumShape noStepDez1 = noStep;
    noStepDez1.dez = 1;
    // Every step is lost against numbers of this size.
    NumShape huge;
    // Doubles near 2e30 lie about 2.8e14 apart, so adding a small step changes nothing.
    huge.forcedType = 7;
    huge.byteSize = 8;
    huge.low = 1e30;
    huge.high = 1e31;
    // A billion grid steps between Low and the value: the value lands within one step of itself.
    NumShape fineGrid;
    fineGrid.dez = 8;
    fineGrid.byteSize = 4;
    fineGrid.low = -10;
    fineGrid.high = 10;
    fineGrid.step = 1e-8;
    // Counted from Low, 7.71 is 8.71 / 0.05 = 174.2 steps, rounded to 174, and -1 + 174 x 0.05
    // gives 7.70.
    NumShape pressure;
    pressure.dez = 2;
    pressure.byteSize = 4;
    pressure.low = -1;
    pressure.high = 16;
    pressure.step = 0.05;
    const Case cases[] = {
        // The nearest point of the grid, halves upwards.
        {"step 5", fives, 12, 10},
        {"step 5", fives, 13, 15},
        {"step 5", fives, 12.5, 15},
        {"step 5", fives, 15, 15},
        {"step 5", fives, -3, 0},
        {"step 5", fives, 103, 100},
        {"step 5", fives, 0, 0},
        {"step 5", fives, -32768, -32768}, // no value
        {"Dez 1 step 0.5", halves, 1.23, 1.0},
        {"Dez 1 step 0.5", halves, 1.27, 1.5},
        {"Dez 1 step 0.5", halves, 1.5, 1.5},
        {"Dez 1 step 0.5", halves, 20, 10},
        {"float without step", floatWithoutStep, 3.7, 3.7},
        {"float without step", floatWithoutStep, 12.5, 10},
        {"float without step", floatWithoutStep, -1, 0},
        {"float step 0.25", floatQuarters, 0.3, 0.25},
        {"float step 0.25", floatQuarters, 0.4, 0.5},
        {"step 0", noStep, 12, 12},
        {"step 0", noStep, 150, 100},
        {"step 0", noStep, -5, 0},
        {"step 0 Dez 1", noStepDez1, 1.23, 1.2},
        {"step lost", huge, 2e30, 2e30},
        {"step lost", huge, 2e31, 1e31},
        // Typed decimals on a grid of 0.05 from -1.00.
        {"Dez 2 step 0.05", pressure, 7.71, 7.70},
        {"Dez 2 step 0.05", pressure, 7.74, 7.75},
        {"Dez 2 step 0.05", pressure, 7.76, 7.75},
        {"Dez 2 step 0.05", pressure, 7.75, 7.75},
        {"Dez 2 step 0.05", pressure, 0.15, 0.15},
    };
    for (const Case& c : cases) {
        ENum& e = makeNum(c.shape);
        EXPECT_DOUBLE_EQ(e.snapToStep(c.x), c.expected) << c.element << ", x " << c.x;
    }
    // The value lies 1512345678.5 steps above Low, halfway between two points, so rounding may
    // settle on either; the bounds accept both.
    const double snapped = makeNum(fineGrid).snapToStep(5.123456785);
    EXPECT_GE(snapped, 5.12345678 - 1e-12);
    EXPECT_LE(snapped, 5.12345679 + 1e-12);
}
