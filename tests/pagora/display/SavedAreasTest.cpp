/*
 * Checks the slots in which a display keeps parts of its picture. dll_dis_area_init sets the
 * number of slots and has to come first, dll_dis_save_area copies a rectangle into a slot, and
 * dll_dis_restore_area puts it back at the place it came from. Between save and restore the tests
 * paint the display in another colour, so the pixels tell whether the saved picture came back.
 */
#include "pagora/DisplayRun.h"

namespace {

using platform::Color;
using platform::rgb;
using SavedAreas = DisplayRun;

constexpr Color white = rgb(255, 255, 255);
constexpr Color red = rgb(255, 0, 0);
constexpr Color blue = rgb(0, 0, 255);

TEST_F(SavedAreas, ARestoredAreaComesBackWhereItWasSaved) {
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_area_init(1, 2);
    EXPECT_EQ(d.areaCount(), 2u);
    dll_dis_clr_rect(1, 2, 1, 4, 3, 12); // red
    // Top-left (2, 1), 4 wide, 3 high: rows and heights are passed negated.
    dll_dis_save_area(1, 2, -1, 4, -3, 1);
    dll_dis_clr_rect(1, 0, 0, 10, 10, 9); // blue over all
    platform::BitmapResult screen = platform::Bitmap::create(10, 10);
    platform::Dc window(screen.bitmap);
    update_display(&window, 1, 0, 0, true);
    // Drawing to the window has cleared the change mark; without this check the mark seen after
    // the restore could stem from the painting before it.
    ASSERT_FALSE(pagoraDisplayChanged(1));
    dll_dis_restore_area(1, 1);
    // The saved area spans columns 2 to 5 and rows 1 to 3. Both of its outer corners must be red,
    // and the neighbours just outside must stay blue.
    struct Case {
        int x;
        int y;
        Color colour;
    } const cases[] = {{2, 1, red}, {5, 3, red}, {1, 1, blue}, {6, 1, blue}, {2, 0, blue}, {2, 4, blue}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    EXPECT_TRUE(pagoraDisplayChanged(1)) << "the window must copy what came back";

    // The slot keeps its picture for another restore.
    dll_dis_clr_rect(1, 0, 0, 10, 10, 9);
    dll_dis_restore_area(1, 1);
    EXPECT_EQ(d.pixel(3, 2), red);
}

TEST_F(SavedAreas, InitWithNoSlotsRemovesThemAll) {
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_area_init(1, 1);
    dll_dis_save_area(1, 0, 0, 10, -10, 0);
    dll_dis_area_init(1, 0);
    EXPECT_EQ(d.areaCount(), 0u);
    dll_dis_clr_rect(1, 0, 0, 10, 10, 9);
    dll_dis_save_area(1, 0, 0, 10, -10, 0);
    dll_dis_restore_area(1, 0);
    // The picture saved before the blue was painted went away with its slot, so the restore must
    // not bring it back.
    EXPECT_EQ(d.pixel(0, 0), blue);
}

TEST_F(SavedAreas, SlotsAtOrAboveTheCountAreIgnored) {
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_area_init(1, 1);
    // With one slot only number 0 is valid: 1 is the first beyond it, and 255 the highest an
    // unsigned char can hold.
    for (const unsigned char slot : {1, 2, 255}) {
        dll_dis_save_area(1, 0, 0, 10, -10, slot);
        dll_dis_clr_rect(1, 0, 0, 10, 10, 9);
        dll_dis_restore_area(1, slot);
        EXPECT_EQ(d.pixel(0, 0), blue) << int{slot};
        // White is painted again so that the next save would hold white; a slot wrongly accepted
        // would then show as white instead of blue.
        dll_dis_clr_rect(1, 0, 0, 10, 10, 254);
    }
    EXPECT_EQ(d.areaCount(), 1u);
    // A slot never saved into puts nothing back.
    dll_dis_restore_area(1, 0);
    EXPECT_EQ(d.pixel(0, 0), white);
}

} // namespace
