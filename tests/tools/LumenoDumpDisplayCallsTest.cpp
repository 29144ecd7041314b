// lumeno-dump --calls with the display library's display exports: a display made on no view, texts
// and input through it, and the picture a window would show of it.

#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LumenoDumpDisplayCalls, DisplaysAreMadeDrawnTouchedAndSavedByTheirExports) {
    const TempFolder project;
    copySample(project);
    const std::string picture = (project.path() / "display.png").string();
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
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string dimension = std::to_string(0x00080012);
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
    EXPECT_NE(outcome.err.find("Error: visualizer out of display ()"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("get_actualTouch: word 2 must be & (an out value)"), std::string::npos) << outcome.err;

    const platform::BitmapResult saved = platform::Bitmap::load(picture);
    ASSERT_TRUE(saved.ok()) << saved.error;
    ASSERT_EQ(saved.bitmap.width(), 120);
    ASSERT_EQ(saved.bitmap.height(), 60);
    // Zoom 3: display pixel (x, y) is the picture's 3 x 3 block at (3x, 3y).
    const auto at = [&](int x, int y) { return platform::colorOf(saved.bitmap.pixel(3 * x + 1, 3 * y + 1)); };
    EXPECT_EQ(at(2, 3), platform::rgb(0, 0, 0));
    EXPECT_EQ(at(6, 6), platform::rgb(0, 0, 0));
    EXPECT_EQ(at(7, 7), platform::rgb(255, 255, 255));
    // White is a colour value, 6 a code of the fixed table on this 1-bit display.
    EXPECT_EQ(at(0, 0), platform::rgb(127, 127, 0)) << "white became 6 by the second pair";
    EXPECT_EQ(at(30, 0), platform::rgb(0, 0, 0));
}

} // namespace
