/*
 * Covers two documentation pictures that are created on request, drawn on through a device context
 * and saved as PNG files. Each picture has its own make, get and save call, and make has to
 * succeed first: until then get returns null and save returns false. A later make keeps the
 * existing picture and its size.
 */
#include "pagora/DisplayRun.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <filesystem>

namespace {

using platform::rgb;
using DocBitmaps = DisplayRun;

TEST_F(DocBitmaps, NothingBeforeTheyAreMade) {
    // The target folder exists, so the saves below fail for want of a picture and not for want of
    // a path.
    std::filesystem::create_directories(folder.parent_path() / "doc2" / "jpg");
    EXPECT_EQ(get_smdoku(), nullptr);
    EXPECT_EQ(get_signaldoku(), nullptr);
    EXPECT_FALSE(save_smdoku("..\\doc2\\jpg\\M.", 10, 10));
    EXPECT_FALSE(save_signaldoku("..\\doc2\\jpg\\signal1.", 10, 10));
    EXPECT_TRUE(std::filesystem::is_empty(folder.parent_path() / "doc2" / "jpg"));
}

TEST_F(DocBitmaps, TheFirstSizeStaysAndANewPictureIsWhite) {
    make_smdoku(nullptr, 30, 20);
    platform::Dc* dc = get_smdoku();
    ASSERT_NE(dc, nullptr);
    dc->fillRect({0, 0, 5, 5}, platform::Brush::solid(rgb(255, 0, 0)));
    make_smdoku(nullptr, 50, 60);
    EXPECT_EQ(get_smdoku(), dc);
    // Folds both sizes into one number: 30 * 100 + 20 = 3020.
    EXPECT_EQ(dc->width() * 100 + dc->height(), 3020);
    EXPECT_EQ(dc->getPixel(4, 4), rgb(255, 0, 0)) << "the drawing stays too";
    EXPECT_EQ(dc->getPixel(29, 19), rgb(255, 255, 255));
    EXPECT_EQ(get_signaldoku(), nullptr) << "each picture is made by its own call";
}

TEST_F(DocBitmaps, TheSignalPictureIsMappedYUpAtEveryMake) {
    make_signaldoku(nullptr, 40, 40);
    platform::Dc* dc = get_signaldoku();
    ASSERT_NE(dc, nullptr);
    // Spoils the mapping on purpose: the second make must set it again, although it ignores the
    // new size.
    dc->setMapMode(platform::MapMode::Text);
    make_signaldoku(nullptr, 80, 80);
    ASSERT_EQ(get_signaldoku(), dc);
    EXPECT_EQ(dc->mapMode(), platform::MapMode::Isotropic);
    EXPECT_EQ(dc->windowExt(), (platform::Size{1, 1}));
    EXPECT_EQ(dc->viewportExt(), (platform::Size{1, -1}));
    // The viewport's y extent of -1 flips the axis, so logical y = -5 lands on device row 5.
    EXPECT_EQ(dc->lpToDp({3, -5}), (platform::Point{3, 5}));
    EXPECT_EQ(dc->width(), 40);
}

TEST_F(DocBitmaps, ASavedPictureIsTheTopLeftOfTheDrawing) {
    std::filesystem::create_directories(folder.parent_path() / "doc2" / "jpg");
    make_smdoku(nullptr, 100, 100);
    get_smdoku()->fillRect({0, 0, 10, 8}, platform::Brush::solid(rgb(0, 0, 255)));
    // The name ends in a dot and the save appends the extension, giving Machine.png. The backslash
    // path is taken relative to the run's folder.
    ASSERT_TRUE(save_smdoku("..\\doc2\\jpg\\Machine.", 10, 8));
    const platform::BitmapResult back = platform::Bitmap::load(folder.parent_path() / "doc2" / "jpg" / "Machine.png");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.bitmap.width() * 100 + back.bitmap.height(), 1008);
    // (9, 7) is the last pixel of the 10 by 8 cut, opaque blue with alpha in the top byte.
    EXPECT_EQ(back.bitmap.pixel(9, 7), 0xFF0000FFu);
}

TEST_F(DocBitmaps, APictureThatCannotBeMadeIsLoggedAndSavesNothing) {
    // A width of 0 makes the creation fail, so make and save each leave their own line in the log.
    make_smdoku(nullptr, 0, 10);
    EXPECT_EQ(get_smdoku(), nullptr);
    EXPECT_FALSE(save_smdoku("jpg\\M.", 10, 10));
    EXPECT_NE(logText().find("Bitmap konnte nicht erzeugt werden.\r\n"), std::string::npos);
    EXPECT_NE(logText().find("Fehler bei Doku-Bitmap Export.\r\n"), std::string::npos);

    // A save into a missing folder is logged the same way.
    make_signaldoku(nullptr, 10, 10);
    EXPECT_FALSE(save_signaldoku("..\\doc2\\nojpg\\signal1.", 10, 10));
    EXPECT_NE(logText().find("nojpg does not exist"), std::string::npos) << logText();
}

} // namespace
