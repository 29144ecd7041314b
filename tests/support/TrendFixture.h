#pragma once

// The recording of the trend chart tests, and what a chart rebuilt over it in a window of ten
// seconds from its first record shows, whoever hands the records to the chart.

#include "lumeno/charts/VisMNum.h"
#include "lumeno/elements/Element.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace charttest {

// A record of the level (a float), the valve (a binary byte) and the note (a text byte), `offset`
// ms after the first.
struct TrendRecord {
    int32_t offset;
    float level;
    uint8_t valve;
    uint8_t note;
};

// Points every second, no value at 2 s, a gap between 5 s and 7.5 s.
inline std::vector<TrendRecord> trendRecords() {
    const float noValue = static_cast<float>(noFloatValue);
    const float levels[] = {20, 30, noValue, 50, 50, 50, 40, 30, 20};
    const int32_t offsets[] = {0, 1000, 2000, 3000, 4000, 5000, 7500, 8500, 9500};
    std::vector<TrendRecord> records;
    for (int k = 0; k < 9; ++k) {
        records.push_back({offsets[k], levels[k], static_cast<uint8_t>(k % 2), static_cast<uint8_t>(k == 7 ? 'x' : 0)});
    }
    return records;
}

// The level's scale is 0 ... 100; the gap shows as a point 10 beyond its place and the missing
// value as 5; the valve's points lie at 10 and 11, the note's at 100, or 200 with a text.
inline void expectTrendPoints(const VisMNum& chart) {
    ASSERT_EQ(chart.pointCount, 9);
    const float xs[] = {0.0F, 0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 10.75F, 0.85F, 0.95F};
    const float levels[] = {0.2F, 0.3F, 5.0F, 0.5F, 0.5F, 0.5F, 0.4F, 0.3F, 0.2F};
    for (std::size_t k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(chart.times[k], xs[k]);
        EXPECT_FLOAT_EQ(chart.values[0][k], levels[k]);
        EXPECT_FLOAT_EQ(chart.values[1][k], static_cast<float>(10 + k % 2));
        EXPECT_FLOAT_EQ(chart.values[2][k], k == 7 ? 200.0F : 100.0F);
    }
}

} // namespace charttest
