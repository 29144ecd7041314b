/*
 * Checks the colours html_getColor gives within a run: black for the tested indices outside the
 * palette, 255 included, and fixed basic colours for low ones.
 */
#include "pagora/ModelSettings.h"
#include "pagora/Pagora.h"

#include <gtest/gtest.h>

namespace {

TEST(Palette, EntriesOutsideThePaletteAreBlack) {
    const PagoraRun run;
    for (const int16_t index : {255, 256, 1000, -1, -32768}) {
        EXPECT_EQ(html_getColor(index), 0) << index;
    }
}

TEST(Palette, BasicDisplayColoursComeFirst) {
    const PagoraRun run;
    EXPECT_EQ(html_getColor(0), 0x000000);
    EXPECT_EQ(html_getColor(4), 0x00007F);
    EXPECT_EQ(html_getColor(15), 0xFFFFFF);
}

} // namespace
