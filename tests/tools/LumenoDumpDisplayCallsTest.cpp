// lumeno-dump --calls with the display library's display exports: a display made on no view, texts
// and input through it, the picture a window would show of it, the controller's pictures and saved
// areas, and the pictures of the documentation.

#include "platform/Bitmap.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test writes a script of export calls, runs the dump on a temporary copy of the sample
// project and checks the run from three sides: the answer lines, the messages on standard error
// and the pixels of the saved pictures. All calls of a script share one run, so a display, a queue
// entry or a saved area made by one line serves the lines after it, and the order of the lines
// matters. An answer holds the result, with "-" where there is none, followed by the values of the
// "&" words. The pictures are loaded only after the run has ended.
TEST(LumenoDumpDisplayCalls, DisplaysAreMadeDrawnTouchedAndSavedByTheirExports) {
    const TempFolder project;
    copySample(project);
    const std::string picture = (project.path() / "display.png").string();
    // The display has number 4, 40 x 20 pixels and zoom 3. The click and the key are queued before
    // the calls that fetch them. Column 40 is one past the last column, 39, and the check follows
    // at once. The second display-png names a display that was never made but the same file, so
    // the picture loaded below also shows that this failed call left the first one's file intact.
    // The last line has a plain word where an out value belongs.
    const Outcome outcome = runDumpWithInput(project.path(), {"--calls"},
                                             "make_display null 4 40 20 3 0 1 \"\" 16777215 0 0 1 0\n"
                                             "dll_dis_fill 4 2 3 5 4 1 253 0\n"
                                             "dll_dis_getStrDimension 4 \"ABC\" 1\n"
                                             // One UTF-16 character of two UTF-8 bytes.
                                             "dll_dis_getStrDimension 4 \"\xC3\xA4\" 1\n"
                                             "put_mouseclick_in_queue 7 8 1 4\n"
                                             "get_actualTouch 4 & &\n"
                                             "put_key_in_queue 4 65\n"
                                             "get_key_from_queue 4\n"
                                             "dll_dis_replaceColors 4 0 0 1 1 0,16777215 5,6 2\n"
                                             "dll_dis_clr 4 30 0 1 1 253\n"
                                             "html_setVisLang 2\n"
                                             "dll_dis_set_pixel 4 40 0 253\n"
                                             "dll_checkWriteOutOfDisplay 4\n"
                                             "display-png 4 " +
                                                 picture +
                                                 "\n"
                                                 "display-png 5 " +
                                                 picture +
                                                 "\n"
                                                 "get_actualTouch 4 x &\n");
    // Neither the missing display 5 nor the malformed last line makes the run fail; such errors
    // show only in the answers or on standard error.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // The height stands in the upper 16 bits and the width in the lower: 0x0008 is 8 and 0x0012 is
    // 18, three characters of 6 pixels each.
    const std::string dimension = std::to_string(0x00080012);
    // Sixteen commands give fifteen answers, as the malformed last one prints none. The umlaut
    // measures 0x0006, one character's width; counted by its bytes it would be 12. The touch
    // returns 1 with the click's position 7 8 in its two out values.
    EXPECT_EQ(answers(outcome.out), "make_display -> -\n"
                                    "dll_dis_fill -> -\n"
                                    "dll_dis_getStrDimension -> " +
                                        dimension +
                                        "\n"
                                        "dll_dis_getStrDimension -> " +
                                        std::to_string(0x00080006) +
                                        "\n"
                                        "put_mouseclick_in_queue -> -\n"
                                        "get_actualTouch -> 1 7 8\n"
                                        "put_key_in_queue -> -\n"
                                        "get_key_from_queue -> 65\n"
                                        "dll_dis_replaceColors -> -\n"
                                        "dll_dis_clr -> -\n"
                                        "html_setVisLang -> -\n"
                                        "dll_dis_set_pixel -> -\n"
                                        "dll_checkWriteOutOfDisplay -> -\n"
                                        "display-png -> 120x60\n"
                                        "display-png -> no display 5\n");
    // The pixel call and the check both answer "-", so the write beyond the edge can be seen only
    // in this message.
    EXPECT_NE(outcome.err.find("Error: visualizer out of display ()"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("get_actualTouch: word 2 must be & (an out value)"), std::string::npos) << outcome.err;

    const platform::BitmapResult saved = platform::Bitmap::load(picture);
    ASSERT_TRUE(saved.ok()) << saved.error;
    // The size is 40 x 3 by 20 x 3. These checks stop the test on failure, since the pixel reads
    // below rely on a picture of this size.
    ASSERT_EQ(saved.bitmap.width(), 120);
    ASSERT_EQ(saved.bitmap.height(), 60);
    // Zoom 3: display pixel (x, y) is the picture's 3 x 3 block at (3x, 3y).
    const auto at = [&](int x, int y) { return platform::colorOf(saved.bitmap.pixel(3 * x + 1, 3 * y + 1)); };
    // The fill starts at (2, 3) and is 5 wide and 4 high, so it covers columns 2 to 6 and rows 3
    // to 6. This is its first pixel and the next check its last.
    EXPECT_EQ(at(2, 3), platform::rgb(0, 0, 0));
    EXPECT_EQ(at(6, 6), platform::rgb(0, 0, 0));
    // One step past the fill's last corner the background is still white. It also lies outside the
    // 1 x 1 area whose colours were replaced, so that call did not spread over the display.
    EXPECT_EQ(at(7, 7), platform::rgb(255, 255, 255));
    // White is a colour value, 6 a code of the fixed table on this 1-bit display.
    EXPECT_EQ(at(0, 0), platform::rgb(127, 127, 0)) << "white became 6 by the second pair";
    // The clear call covers just this one pixel, with the same colour code 253 that the fill used.
    EXPECT_EQ(at(30, 0), platform::rgb(0, 0, 0));
}

TEST(LumenoDumpDisplayCalls, ControllerPicturesAreasAndDocumentationPicturesByTheirExports) {
    // Without environ.def the documentation folders stand beside the project folder.
    const TempFolder root;
    const std::filesystem::path project = root.path() / "project";
    std::filesystem::create_directories(project);
    copySampleProject(project);
    // Only these two picture folders are made. The nojpg folder named in the script is left out on
    // purpose, so that saving into it answers 0.
    std::filesystem::create_directories(root.path() / "doc" / "jpg");
    std::filesystem::create_directories(root.path() / "doc2" / "jpg");
    // The bytes are three 16-bit numbers, low byte first, for width 2, height 1 and 24 bits, then
    // two pixels in the order blue, green, red: 00 00 FF is red and FF 00 00 is blue. The explicit
    // length 12 is needed because the text contains zero bytes. The temporary stream closes at the
    // end of its statement, so the file is complete before the dump starts.
    const std::filesystem::path pictures = root.path() / "pictures.bin";
    // A 2 x 1 picture of 24 bits, red and blue.
    std::ofstream(pictures, std::ios::binary) << std::string("\x02\x00\x01\x00\x00\x18\x00\x00\xFF\xFF\x00\x00", 12);
    // The area is saved while the display is still blank, then the picture is drawn straight and
    // turned. Restoring area 0 must therefore undo only the straight one; area 1 was never saved.
    // File names end in a dot, to which the export adds "png".
    const Outcome outcome = runDumpWithInput(project, {"--calls"},
                                             "make_display null 1 10 6 1 0 1 \"\" 16777215 0 0 8 0\n"
                                             "dll_dis_getBmpSize 0 & &\n"
                                             "copy_ctrbmp @" +
                                                 pictures.string() +
                                                 "\n"
                                                 "dll_dis_getBmpSize 0 & &\n"
                                                 "dll_dis_getBmpSize 7 & &\n"
                                                 "dll_dis_area_init 1 1\n"
                                                 "dll_dis_save_area 1 0 0 2 -1 0\n"
                                                 "dll_dis_bmp 1 0 0 0\n"
                                                 "dll_dis_bmp_rot 1 5 -2 5 -2 0 90000\n"
                                                 "save-display 1 ..\\doc\\jpg\\1.\n"
                                                 "dll_dis_restore_area 1 0\n"
                                                 "dll_dis_restore_area 1 1\n"
                                                 "save-display 1 ..\\doc\\jpg\\2.\n"
                                                 "save-display 1 ..\\..\\x.\n"
                                                 "get_smdoku\n"
                                                 "make_smdoku null 40 30\n"
                                                 "make_smdoku null 80 80\n"
                                                 "get_smdoku\n"
                                                 "save_smdoku ..\\doc2\\jpg\\M. 20 10\n"
                                                 "make_signaldoku null 50 50\n"
                                                 "get_signaldoku\n"
                                                 "save_signaldoku ..\\doc2\\nojpg\\signal1. 20 10\n"
                                                 "save_DispOverview x. 0 0\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Picture 0 measures 0 0 until the file is copied in and 2 1 afterwards, while the unknown
    // number 7 stays at 0 0. The second make_smdoku does not replace the first: the size remains
    // 40x30, not 80x80.
    EXPECT_EQ(answers(outcome.out), "make_display -> -\n"
                                    "dll_dis_getBmpSize -> - 0 0\n"
                                    "copy_ctrbmp -> -\n"
                                    "dll_dis_getBmpSize -> - 2 1\n"
                                    "dll_dis_getBmpSize -> - 0 0\n"
                                    "dll_dis_area_init -> -\n"
                                    "dll_dis_save_area -> -\n"
                                    "dll_dis_bmp -> -\n"
                                    "dll_dis_bmp_rot -> -\n"
                                    "save-display -> 1\n"
                                    "dll_dis_restore_area -> -\n"
                                    "dll_dis_restore_area -> -\n"
                                    "save-display -> 1\n"
                                    "save-display -> 0\n"
                                    "get_smdoku -> null\n"
                                    "make_smdoku -> -\n"
                                    "make_smdoku -> -\n"
                                    "get_smdoku -> 40x30\n"
                                    "save_smdoku -> 1\n"
                                    "make_signaldoku -> -\n"
                                    "get_signaldoku -> 50x50\n"
                                    "save_signaldoku -> 0\n"
                                    "save_DispOverview -> -\n");

    const platform::BitmapResult drawn = platform::Bitmap::load(root.path() / "doc" / "jpg" / "1.png");
    const platform::BitmapResult restored = platform::Bitmap::load(root.path() / "doc" / "jpg" / "2.png");
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    ASSERT_TRUE(restored.ok()) << restored.error;
    // Width and height are checked as one number: 10 * 100 + 6 is 1006.
    EXPECT_EQ(drawn.bitmap.width() * 100 + drawn.bitmap.height(), 1006);
    const auto colour = [](const platform::Bitmap& b, int x, int y) { return platform::colorOf(b.pixel(x, y)); };
    EXPECT_EQ(colour(drawn.bitmap, 0, 0), platform::rgb(255, 0, 0));
    EXPECT_EQ(colour(drawn.bitmap, 1, 0), platform::rgb(0, 0, 255));
    // Turned a quarter clockwise about (5, 2): the picture runs down left of that point.
    EXPECT_EQ(colour(drawn.bitmap, 4, 2), platform::rgb(255, 0, 0));
    EXPECT_EQ(colour(drawn.bitmap, 4, 3), platform::rgb(0, 0, 255));
    // The restored area brings back the white from before the drawing, where 1.png has red.
    EXPECT_EQ(colour(restored.bitmap, 0, 0), platform::rgb(255, 255, 255));
    // The turned picture lies outside the saved area and must survive, also after the call for the
    // area that was never saved.
    EXPECT_EQ(colour(restored.bitmap, 4, 2), platform::rgb(255, 0, 0));
    const platform::BitmapResult machine = platform::Bitmap::load(root.path() / "doc2" / "jpg" / "M.png");
    ASSERT_TRUE(machine.ok()) << machine.error;
    // The saved picture has the 20 x 10 size asked for in the save call, not the 40 x 30 it was
    // made with.
    EXPECT_EQ(machine.bitmap.width() * 100 + machine.bitmap.height(), 2010);
    // This is the last pixel of the scaled picture, so the white background reaches its far
    // corner.
    EXPECT_EQ(colour(machine.bitmap, 19, 9), platform::rgb(255, 255, 255));
    // From the project folder, ..\..\x. leads to the parent of the temporary folder. The answer 0
    // alone would not prove that nothing was written there.
    EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "x.png"));
}

} // namespace
