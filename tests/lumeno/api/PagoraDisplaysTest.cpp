/*
 * Checks that a run connects its surface windows, key fields and language settings to the display
 * library. Displays are made through the module window's interface, then fed with keys, clicks and
 * text on one side and read back through the library's functions or a copied picture on the other.
 * The library's messages are caught by a recording sink, or, in the tests of the program's box,
 * followed from standard error to that box.
 */
#include "support/PlugInRunTest.h"

#include "support/FakeSurfaceView.h"

#include "interfaces/PagoraDisplay.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/VisState.h"
#include "pagora/Pagora.h"
#include "pagora/html/LibraryFiles.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <thread>

namespace {

// Keeps the captions and drops the message text, since the caption is enough to tell the languages
// apart.
struct RecordingSink : PagoraMessageSink {
    std::vector<std::string> captions;
    void show(std::string_view caption, std::string_view) override { captions.emplace_back(caption); }
};

class PagoraDisplaysTest : public RunTest {
protected:
    // The sink is a member of this class, so it is already constructed when the body hands it to
    // the run.
    PagoraDisplaysTest() { run.pagora.setMessageSink(sink); }

    // A white display with black ink, made as a module window makes it.
    void makeDisplay(int32_t number, int32_t width, int32_t height) {
        DisplayRequest request;
        request.number = number;
        request.sx = width;
        request.sy = height;
        request.zoom = 1;
        request.bkCol = 0xFFFFFF;
        request.fgCol = 0;
        request.bitsPerPixel = 1;
        request.expBmp = 1;
        FakeSurfaceView view(nullptr);
        modulWindowState().displays->make_display(view, request);
    }

    RecordingSink sink;
};

// All three users must point at the same object, or a key put in by a field would not reach the
// display that a window shows.
TEST_F(PagoraDisplaysTest, EveryRunBindsTheDisplayLibrarysEmulation) {
    EXPECT_EQ(modulWindowState().displays, &run.displays);
    EXPECT_EQ(visState().displayEmulation, &run.displays);
    EXPECT_EQ(elemFieldState().keys, &run.displays);
}

TEST_F(PagoraDisplaysTest, ViewsKeyFieldsAndTheControllersTextReachTheDisplays) {
    makeDisplay(2, 64, 32);

    elemFieldState().keys->putKeyInQueue(2, 65);
    EXPECT_EQ(get_key_from_queue(2), 65);
    elemFieldState().keys->releaseKey(2);
    EXPECT_EQ(get_actualKey(2), 0);
    // The click at 5, 6 for display 2 is read back below as x 5 and y 6.
    visState().displayEmulation->putMouseClickInQueue(5, 6, 1, 2);
    int16_t x = 0;
    int16_t y = 0;
    EXPECT_EQ(get_actualTouch(2, &x, &y), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{5}, int16_t{6}));

    // The controller's text block lands on the first display, and the window copies it.
    piSetDisplaytext(0, 0, "\xDB\xDB", 2, 1);
    EXPECT_TRUE(visState().displayEmulation->imageChanged(2));
    platform::Bitmap picture = platform::Bitmap::create(64, 32).bitmap;
    platform::Dc dc(picture);
    dc.setMapMode(platform::MapMode::Anisotropic);
    // The negative extent makes logical y grow upwards; copied under this mapping, the text still
    // has to land in the picture's top rows.
    dc.setViewportExt(1, -1);
    visState().displayEmulation->copyImage(dc, 2, 0, 0);
    // Copying the picture is what clears the change mark.
    EXPECT_FALSE(visState().displayEmulation->imageChanged(2));
    // Ink of the second character stands in its cell, and nothing beyond the two cells.
    int ink = 0;
    // A cell is 6 pixels wide and 8 high, so two characters cover x 0 to 11 and y 0 to 7. Ink at
    // 7, 3 counts for the second character, ink at 4, 3 is allowed but not counted, and ink at 12,
    // 0 ends the test.
    for (int32_t py = 0; py < 32; ++py) {
        for (int32_t px = 0; px < 64; ++px) {
            if (platform::colorOf(picture.pixel(px, py)) == platform::rgb(0, 0, 0)) {
                ASSERT_TRUE(px < 12 && py < 8) << px << "," << py;
                ink += px >= 6 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(ink, 0);

    visState().displayEmulation->switchOnDisplayInput();
    EXPECT_TRUE(openViews().displayInputMode);
}

TEST_F(PagoraDisplaysTest, TheVisualisationLanguageChoosesTheLibrarysMessages) {
    makeDisplay(1, 16, 8);
    languageSettings()->setVisLanguage(1);
    // The display is 16 pixels wide, so x 100 lies outside it. The box is raised with the caption
    // of the language set at that time.
    dll_dis_set_pixel(1, 100, 0, 253);
    dll_checkWriteOutOfDisplay(1);
    languageSettings()->setVisLanguage(2);
    // Resets the display's record between the two writes, so that the second check reports a write
    // of its own.
    dll_resetWriteOutOfDisplay(1);
    dll_dis_set_pixel(1, 100, 0, 253);
    dll_checkWriteOutOfDisplay(1);
    EXPECT_EQ(sink.captions, (std::vector<std::string>{"Fehler", "Error"}));
}

// The library's boxes go to the program's top-most box once it set one, from whichever thread
// raised them (the box itself takes care of its thread); before, they go to standard error.
using PagoraReportsTest = RunTest;

TEST_F(PagoraReportsTest, TheProgramsBoxShowsTheLibrarysBoxesOnceItIsSet) {
    struct Box : RuntimeMessageBox {
        std::vector<std::u16string> shown;
        int show(std::u16string_view text, std::u16string_view title, int32_t style) override {
            shown.push_back(std::u16string(title) + u"|" + std::u16string(text));
            EXPECT_EQ(style & 0x40000, 0x40000) << "top-most";
            return 1;
        }
    } box;
    testing::internal::CaptureStderr();
    run.pagoraReports.show("Fehler", "Schrift fehlt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler: Schrift fehlt\n");
    EXPECT_TRUE(box.shown.empty());

    setRuntimeMessageBox(&box);
    // The bytes F6 and DF must arrive as the UTF-16 characters of the same values. The literal is
    // split because the e would otherwise be read as a further digit of the hex escape.
    std::thread simulation([&] { run.pagoraReports.show("Fehler", "Gr\xF6\xDF" "e"); });
    // The vector in the box has no lock, so it is read only after the thread has ended.
    simulation.join();
    // The box is a local object, so its pointer is taken back before it goes out of scope.
    setRuntimeMessageBox(nullptr);
    EXPECT_EQ(box.shown, std::vector<std::u16string>{u"Fehler|Gr\u00F6\u00DFe"});
}

TEST_F(PagoraDisplaysTest, TheSurfaceWindowsMakeTheDocumentationPicturesOnce) {
    FakeSurfaceView view(nullptr);
    modulWindowState().displays->make_smdoku(view, 2000, 2000);
    modulWindowState().displays->make_signaldoku(view, 2000, 2000);
    modulWindowState().displays->make_smdoku(view, 100, 100);
    ASSERT_NE(get_smdoku(), nullptr);
    ASSERT_NE(get_signaldoku(), nullptr);
    // Packs both sizes into one number: 2000 by 2000 gives 20002000, while a picture remade by the
    // third call would give 1000100.
    EXPECT_EQ(get_smdoku()->width() * 10000 + get_smdoku()->height(), 20002000);
    EXPECT_EQ(get_signaldoku()->viewportExt(), (platform::Size{1, -1}));
}

} // namespace
