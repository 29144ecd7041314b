/*
 * Tests how bitmap objects find, load, report, size, draw and export their picture files. The
 * loading tests set the mode flags and the KSML_SYS variable first, then give a VisBitmap its file
 * name and compare picture, messages, message boxes and quit codes with a table of cases. The
 * drawing tests draw small pictures on a prepared canvas and probe its pixels. Messages pile up
 * during a run, so a loop that compares them either starts a fresh run for each case or looks only
 * at those added since the case began. Further tests cover built-in icons, binary records, Java
 * entries and dotted names.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/DottedNameIdent.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/shapes/BitmapFile.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/surface/VisState.h"
#include "platform/Paths.h"
#include "support/PictureBytes.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::rgb;
using visobjtest::Canvas;
using visobjtest::hex;

constexpr Color red = rgb(255, 0, 0);
constexpr Color black = rgb(0, 0, 0);
constexpr Color white = rgb(255, 255, 255);
constexpr Color green = rgb(0, 255, 0);

class Bitmaps : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // The expected messages below are compared word for word, so the language they are made in
        // has to be fixed before a test provokes one.
        errHandler().setSystemLanguage(1);
    }

    // A canvas of red, so that what a picture leaves out shows.
    static void paintRed(Canvas& canvas) {
        for (int y = 0; y < canvas.bitmap.height(); ++y) {
            for (int x = 0; x < canvas.bitmap.width(); ++x) {
                canvas.bitmap.setPixel(x, y, platform::pixelOf(red));
            }
        }
    }

    // A loaded picture file of the project folder.
    std::unique_ptr<BitmapFile> loaded(const std::string& name) {
        // The load is checked with EXPECT, not ASSERT, because an ASSERT can only be used in a
        // function that returns nothing. After a failed load the caller therefore still gets a
        // file object, one without a usable picture.
        auto file = std::make_unique<BitmapFile>(name);
        std::string path;
        EXPECT_EQ(file->load(path), 0) << name;
        return file;
    }

    // Declared ahead of quitHost, which keeps a reference to it. Members are built in this order
    // and destroyed in reverse, so the reference holds for the host's whole life.
    std::vector<int> quitCodes;
    // Records the exit codes it is asked to quit with.
    struct QuitHost : TestHost {
        explicit QuitHost(std::vector<int>& codes) : codes(codes) {}
        // The request is only noted down and the process goes on, so a test can provoke a fatal
        // error and still check what came of it.
        void requestQuit(int exitCode) override { codes.push_back(exitCode); }
        std::vector<int>& codes;
    } quitHost{quitCodes};
};

// Two by two: black and white on the first row, white and black on the second.
std::string oneBitChequer() {
    // The pixels are indices into the palette, row by row from the top: 0 is black and 1 is white,
    // so 0, 1, 1, 0 gives the chequer. The two rows differ, which makes a picture drawn upside
    // down show up.
    picturebytes::Bmp bmp;
    bmp.bitsPerPixel = 1;
    bmp.width = 2;
    bmp.height = 2;
    bmp.palette = {0x000000, 0xFFFFFF};
    bmp.pixels = {0, 1, 1, 0};
    return picturebytes::bmpFile(bmp);
}

// --- Paths and loading ---------------------------------------------------------------------------------------

TEST_F(Bitmaps, TheFileIsTakenFromTheModelFilesFolderOrFromTheBmpFolder) {
    struct Case {
        const char* toolFolder; // null: the variable is unset
        std::optional<std::string> source;
        std::string value;
        std::string path;
        std::string cut;
    };
    // With the tool folder set, a relative name is joined to the folder of the model file, while a
    // name with a drive (even after blanks), one starting with a variable, or a source without a
    // folder leaves the value as it is. With the variable unset, only the last part of the name
    // counts and goes under bmp: C:\pics\x.bmp becomes bmp\x.bmp, and the cut name is x.bmp
    // instead of the whole value.
    const Case cases[] = {
        {"/opt/tool", "C:\\proj\\modul.ksm", "pumpe.bmp", "C:\\proj\\pumpe.bmp", "pumpe.bmp"},
        {"/opt/tool", "C:\\proj\\modul.ksm", "sub\\pumpe.bmp", "C:\\proj\\sub\\pumpe.bmp", "sub\\pumpe.bmp"},
        {"/opt/tool", "C:\\proj\\modul.ksm", "D:\\pics\\x.bmp", "D:\\pics\\x.bmp", "D:\\pics\\x.bmp"},
        {"/opt/tool", "C:\\proj\\modul.ksm", "  D:\\pics\\x.bmp", "  D:\\pics\\x.bmp", "  D:\\pics\\x.bmp"},
        {"/opt/tool", "C:\\proj\\modul.ksm", "%KSML_SYS%\\bmp\\y.bmp", "%KSML_SYS%\\bmp\\y.bmp",
         "%KSML_SYS%\\bmp\\y.bmp"},
        {"/opt/tool", "modul.ksm", "pumpe.bmp", "pumpe.bmp", "pumpe.bmp"},
        {"/opt/tool", std::nullopt, "pumpe.bmp", "pumpe.bmp", "pumpe.bmp"},
        {nullptr, "C:\\proj\\modul.ksm", "pumpe.bmp", "bmp\\pumpe.bmp", "pumpe.bmp"},
        {nullptr, "C:\\proj\\modul.ksm", "C:\\pics\\x.bmp", "bmp\\x.bmp", "x.bmp"},
        {nullptr, std::nullopt, "%KSML_SYS%\\y.bmp", "bmp\\y.bmp", "y.bmp"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each row sets or unsets the variable for itself.
        const ScopedVariable toolFolder("KSML_SYS", c.toolFolder);
        errHandler().setSourceName(c.source);
        std::string cut;
        EXPECT_EQ(bitmapFilePath(c.value, cut), c.path) << c.value;
        EXPECT_EQ(cut, c.cut) << c.value;
    }
}

TEST_F(Bitmaps, PicturesAreLoadedOnlyInTheShowingModesAndNeverForTheController) {
    // Without the tool folder, the name C:\model\logo.bmp given below is reduced to bmp\logo.bmp.
    // That relative path leads to the file saved in the test's own folder.
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    errHandler().setSystemLanguage(1);
    std::filesystem::create_directories(dir / "bmp");
    ASSERT_TRUE(pixelart::whiteBitmap(7, 5).saveBmp(dir / "bmp/logo.bmp").ok());
    struct Case {
        uint16_t mode;
        int16_t kind;
        std::string file;
        bool loaded;
        bool notFound;
        bool fatal;
    };
    // Controller bitmaps and the Java and XML exports do not even look for the file, so a missing
    // none.bmp goes unreported there. Where it is looked for, a missing file gives one message,
    // and in the visualize and simulate rows also a message box and a request to quit. The rows
    // that expect a report use different names (none, gone, lost), because the error handler sends
    // the same line only once. LOGO.BMP shows that the case of the letters does not matter.
    const Case cases[] = {
        {MODE_EXPORT_CTR, VisBitmap::windowsKind, "logo.bmp", true, false, false},
        {MODE_EXPORT_HTML, VisBitmap::windowsKind, "LOGO.BMP", true, false, false},
        {MODE_EXPORT_QHTML, VisBitmap::windowsKind, "logo.bmp", true, false, false},
        {MODE_NOEMB, VisBitmap::windowsKind, "logo.bmp", true, false, false},
        {MODE_EXPORT_CTR, VisBitmap::controllerKind, "logo.bmp", false, false, false},
        {MODE_VISUALIZE, VisBitmap::controllerKind, "none.bmp", false, false, false},
        {MODE_EXPORT_JAVA, VisBitmap::windowsKind, "logo.bmp", false, false, false},
        {MODE_EXPORT_XML, VisBitmap::windowsKind, "none.bmp", false, false, false},
        {MODE_EXPORT_CTR, VisBitmap::windowsKind, "none.bmp", false, true, false},
        {MODE_VISUALIZE, VisBitmap::windowsKind, "gone.bmp", false, true, true},
        {MODE_SIMULATE, VisBitmap::windowsKind, "lost.bmp", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.kind) + " " + c.file);
        // The list of sent messages keeps growing over the rows. Its length is noted here so that
        // the earlier ones can be cut off before counting.
        const std::size_t sentBefore = sentMessages().size();
        box.shown.clear();
        quitCodes.clear();
        // Assigned as a whole, so that no flag of the previous row stays set, and before the file
        // name is given, since the mode decides whether the picture is loaded.
        modeState().ModeFlags = c.mode;
        VisBitmap bitmap(c.kind);
        bitmap.setAttr("Filename", "C:\\model\\" + c.file, false);
        ASSERT_NE(bitmap.getImage(), nullptr);
        // The file name is kept in its resolved form, without the model folder, even in the rows
        // where nothing is loaded.
        EXPECT_EQ(bitmap.getImage()->getFileName(), "bmp\\" + c.file);
        EXPECT_EQ(!bitmap.getImage()->image().isEmpty(), c.loaded);
        std::vector<std::string> sent = sentMessages();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(sentBefore));
        const std::string notFound = "|Bitmap " + c.file + " not found";
        // Only the end of each line is compared, because the context of the message stands before
        // the bar. The count must be exactly one, so a report sent twice fails as well.
        EXPECT_EQ(
            std::count_if(sent.begin(), sent.end(), [&](const std::string& line) { return line.ends_with(notFound); }),
            c.notFound ? 1 : 0)
            << testing::PrintToString(sent);
        EXPECT_EQ(quitCodes.size(), c.fatal ? 1U : 0U);
        EXPECT_EQ(box.shown.size(), c.fatal ? 1U : 0U);
        // The size check above does not stop the test when it fails, so the box has to be tested
        // for being there before its text is read.
        if (c.fatal && !box.shown.empty()) {
            EXPECT_EQ(box.shown[0], u"missing Bitmap \"bmp\\" + platform::utf8ToUtf16(c.file) + u"\"");
        }
    }
}

// A picture that is there but cannot be loaded is reported with what is wrong with it, in the
// error line and in the fatal message of a running system, and one larger than the limit as too
// large, not as missing; a picture whose contents are of another format than its name says loads by
// its contents.
TEST_F(Bitmaps, ADamagedPictureIsReportedWithWhatIsWrongWithIt) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    std::filesystem::create_directories(dir / "bmp");
    // Returns a copy of the file with a 32 bit number written at the offset, lowest byte first as
    // the BMP format stores it: 60000 is EA60 in hexadecimal and becomes the bytes 60 EA 00 00.
    // The copy leaves the source picture usable for the other cases and lets two patches be
    // nested.
    const auto patched = [](std::string file, std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + i] = static_cast<char>(value >> (8 * i));
        }
        return file;
    };
    // Four rows of four pixels at three bytes each make 48 bytes of pixels. After the usual 54
    // bytes of BMP headers, a file cut to 70 bytes holds 16 of them, one full row and part of the
    // next.
    const std::string small =
        picturebytes::bmpFile(picturebytes::Bmp{24, 4, 4, false, {}, std::vector<std::uint32_t>(16)});
    // This one has a palette, so the number of palette entries at offset 46 of the header matters
    // when the picture is loaded.
    const std::string eightBits =
        picturebytes::bmpFile(picturebytes::Bmp{8, 2, 2, false, {0x000000, 0xFFFFFF}, {0, 1, 1, 0}});
    // Hides the colour constant of the same name within this test.
    const platform::Bitmap white = pixelart::whiteBitmap(7, 5);
    struct Case {
        std::string file;
        std::string bytes;  // empty: a JPEG picture
        std::string reason; // empty: loads
        bool tooLarge = false;
    };
    // Offsets 18 and 22 hold the width and the height in a BMP header. Patched to 60000 each, they
    // break both the limit of 32767 on a side and the one of 33554432 pixels in all. The palette
    // case claims far more entries than the file could hold. The last case is a JPEG under a bmp
    // name and has to load.
    const Case cases[] = {
        {"cut.bmp", small.substr(0, 70), " is damaged: it ends before its last row"},
        {"huge.bmp", patched(patched(small, 18, 60000), 22, 60000), ": picture size 60000 x 60000 refused", true},
        {"palette.bmp", patched(eightBits, 46, 0xFFFFFFFF), " is damaged: its bmp header is cut or out of bounds"},
        {"photo.bmp", "", ""},
    };
    for (const Case& c : cases) {
        // The error handler sends a line once: each mode gets a file of its own name.
        for (const uint16_t mode : {MODE_EXPORT_CTR, MODE_VISUALIZE}) {
            const std::string file = std::to_string(mode) + c.file;
            SCOPED_TRACE(file);
            if (c.bytes.empty()) {
                ASSERT_TRUE(white.saveJpeg(dir / "bmp" / file, 90).ok());
            } else {
                dir.write("bmp/" + file, c.bytes);
            }
            const std::string reason = "picture file \"" + (dir / "bmp" / file).string() + "\"" + c.reason;
            const std::size_t sentBefore = sentMessages().size();
            box.shown.clear();
            quitCodes.clear();
            modeState().ModeFlags = mode;
            VisBitmap bitmap(VisBitmap::windowsKind);
            bitmap.setAttr("Filename", "C:\\model\\" + file, false);
            ASSERT_NE(bitmap.getImage(), nullptr);
            EXPECT_EQ(bitmap.getImage()->image().isEmpty(), !c.reason.empty());
            std::vector<std::string> sent = sentMessages();
            sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(sentBefore));
            // A picture that loads must leave no trace, neither a line nor a box. The rest of the
            // loop body is about failures only.
            if (c.reason.empty()) {
                EXPECT_TRUE(sent.empty()) << testing::PrintToString(sent);
                EXPECT_TRUE(box.shown.empty());
                continue;
            }
            const std::string tooLarge = "Bitmap too large (max. 32767 x 32767, 33554432 px)";
            // Both forms end with the reason in brackets. Only a picture over the size limit gets
            // the text about the limit, while a damaged one is still called not found, with the
            // reason telling what is wrong.
            const std::string line =
                c.tooLarge ? "|" + tooLarge + " (" + reason + ")" : "|Bitmap " + file + " not found (" + reason + ")";
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.ends_with(line); }),
                      1)
                << testing::PrintToString(sent);
            const bool running = mode == MODE_VISUALIZE;
            // An ASSERT, because the first box is read right after it when the system runs.
            ASSERT_EQ(box.shown.size(), running ? 1U : 0U);
            if (running) {
                EXPECT_EQ(box.shown[0],
                          platform::utf8ToUtf16((c.tooLarge ? tooLarge : "missing Bitmap \"bmp\\" + file + "\"") +
                                                ": " + reason));
            }
        }
    }
}

TEST_F(Bitmaps, AFailedLoadIsFatalOnlyWhileTheSystemRuns) {
    struct Case {
        uint16_t mode;
        bool fatal;
    };
    // The export modes and no mode at all only return the failure. Compared with the table of
    // missing files above, this one adds MODE_NOEMB as a mode in which a failure asks to quit.
    const Case cases[] = {
        {MODE_VISUALIZE, true},   {MODE_SIMULATE, true},     {MODE_NOEMB, true},
        {MODE_EXPORT_CTR, false}, {MODE_EXPORT_HTML, false}, {0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        box.shown.clear();
        quitCodes.clear();
        modeState().ModeFlags = c.mode;
        BitmapFile file("%NO_SUCH_VARIABLE%\\x.bmp");
        std::string path;
        EXPECT_EQ(file.load(path), -1);
        EXPECT_TRUE(file.image().isEmpty());
        // Values that no picture has given: getSize must leave its arguments alone when there is
        // no image, so 3 and 4 have to come back unchanged.
        int32_t width = 3;
        int32_t height = 4;
        file.getSize(width, height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 4);
        EXPECT_EQ(quitCodes.size(), c.fatal ? 1U : 0U);
    }
}

TEST_F(Bitmaps, EnvironmentReferencesAreExpandedBeforeLoading) {
    // The variable holds a relative folder, so %PICTURE_FOLDER%\a.bmp expands to pics\a.bmp. The
    // load hands that text back through its argument with the backslash kept and still finds the
    // file in the pics folder on disk.
    const ScopedVariable pictures("PICTURE_FOLDER", "pics");
    std::filesystem::create_directories(dir / "pics");
    ASSERT_TRUE(pixelart::whiteBitmap(3, 2).saveBmp(dir / "pics/a.bmp").ok());
    BitmapFile file("%PICTURE_FOLDER%\\a.bmp");
    std::string path;
    ASSERT_EQ(file.load(path), 0);
    EXPECT_EQ(path, "pics\\a.bmp");
    int32_t width = 0;
    int32_t height = 0;
    file.getSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST_F(Bitmaps, AutoSizeReplacesTheSizeGivenBeforeItAndIgnoresTheSizeGivenAfter) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    std::filesystem::create_directories(dir / "bmp");
    ASSERT_TRUE(pixelart::whiteBitmap(7, 5).saveBmp(dir / "bmp/logo.bmp").ok());
    // A windows bitmap loads its picture in this mode. Without the picture there would be no 7 by
    // 5 for AutoSize to take.
    setModeFlag(MODE_VISUALIZE);
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        // A list of pairs and not a map, because the order in which the attributes arrive is what
        // is being tested.
        Attributes attributes;
        platform::Size size;
    };
    // Once AutoSize is on, the sizes given are dropped whatever their place: 30 by 40 before it is
    // replaced by 7 by 5, and after it is ignored. If the picture comes later than AutoSize, its
    // size is taken when it arrives. Without a picture the size stays 0 by 0 even though SizeX was
    // given.
    const Case cases[] = {
        {"size before", {{"SizeX", "30"}, {"SizeY", "40"}, {"Filename", "logo.bmp"}, {"AutoSize", "1"}}, {7, 5}},
        {"size after", {{"Filename", "logo.bmp"}, {"AutoSize", "1"}, {"SizeX", "30"}, {"SizeY", "40"}}, {7, 5}},
        {"auto size first", {{"AutoSize", "1"}, {"Filename", "logo.bmp"}, {"SizeX", "30"}}, {7, 5}},
        {"no auto size", {{"Filename", "logo.bmp"}, {"AutoSize", "0"}, {"SizeX", "30"}, {"SizeY", "40"}}, {30, 40}},
        {"no picture", {{"AutoSize", "1"}, {"SizeX", "30"}}, {0, 0}},
    };
    for (const Case& c : cases) {
        VisBitmap bitmap(VisBitmap::windowsKind);
        for (const auto& [name, value] : c.attributes) {
            bitmap.setAttr(name, value, false);
        }
        EXPECT_EQ(bitmap.size, c.size) << c.name;
    }
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(Bitmaps, PositionsAreCoordinatesAndOnlyXIsNumberChecked) {
    struct Case {
        std::string x;
        std::string y;
        bool controllerForm;
        platform::Point pos;
        std::vector<std::string> messages;
    };
    // Coordinates are stored doubled, with the lowest bit marking a relative one: 4 becomes 8, 2r
    // becomes 2 * 2 + 1 = 5 and -3r becomes 2 * -3 + 1 = -5. The fraction of 1.5 is dropped,
    // giving 2, and reported for x alone. The s form has a code of its own and is reported when it
    // is not given in the controller form.
    const Case cases[] = {
        {"4", "6", false, {8, 12}, {}},
        {"2r", "-3r", false, {5, -5}, {}},
        {"1.5", "1.5", false, {2, 2}, {"VisBitmap->xpos: only number"}},
        {"3s", "3s", true, {controllerPositionCode, controllerPositionCode}, {}},
        {"3s", "4", false, {controllerPositionCode, 8}, {"Positioning using -s isn't supported in Surface_VIS"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        VisBitmap bitmap(VisBitmap::controllerKind);
        bitmap.setAttr("PosX", c.x, c.controllerForm);
        bitmap.setAttr("PosY", c.y, c.controllerForm);
        EXPECT_EQ(bitmap.pos, c.pos) << c.x;
        std::vector<std::string> texts;
        for (const std::string& line : sentMessages()) {
            // Keeps the text behind the bar. In a line without a bar, find gives npos, adding one
            // wraps it to 0, and the whole line is kept.
            texts.push_back(line.substr(line.find('|') + 1));
        }
        EXPECT_EQ(texts, c.messages) << c.x;
    }
}

// --- Drawing --------------------------------------------------------------------------------------------------

TEST_F(Bitmaps, AOneBitPictureLeavesItsWhitePixelsOut) {
    dir.write("chequer.bmp", oneBitChequer());
    const std::unique_ptr<BitmapFile> file = loaded("chequer.bmp");
    ASSERT_EQ(file->image().bitsPerPixel(), 1);
    Canvas canvas;
    paintRed(canvas);
    // The y axis points up, so -10 lies ten pixels below the top edge. Twenty by twenty for a two
    // by two picture makes each of its pixels ten wide, and the probes at 15 and 25 hit the
    // middles.
    file->draw(testView.on(canvas.dc), 10, -10, 20, 20);
    EXPECT_EQ(canvas.at(15, 15), black);
    EXPECT_EQ(canvas.at(25, 15), red);
    EXPECT_EQ(canvas.at(15, 25), red);
    EXPECT_EQ(canvas.at(25, 25), black);
    // Nothing beyond the rectangle.
    EXPECT_EQ(canvas.at(9, 15), red);
    EXPECT_EQ(canvas.at(30, 25), red);
    EXPECT_EQ(canvas.at(15, 9), red);
    EXPECT_EQ(canvas.at(15, 30), red);
}

TEST_F(Bitmaps, TheDeskTransparentColourIsLeftOutOfTrueColourPictures) {
    picturebytes::Bmp bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.pixels = {0xFFFFFF, 0x00FF00};
    dir.write("two.bmp", picturebytes::bmpFile(bmp));
    struct Case {
        int32_t transparent;
        Color left;
        Color right;
    };
    // With -1 nothing is left out. Otherwise the pixels of exactly that colour let the red canvas
    // through. Green and white read the same with red and blue exchanged, so the cases do not
    // depend on the byte order of the setting.
    const Case cases[] = {{-1, white, green}, {0x00FF00, white, red}, {0xFFFFFF, red, green}};
    for (const Case& c : cases) {
        systemSettings().surfaceTransparentColor = c.transparent;
        const std::unique_ptr<BitmapFile> file = loaded("two.bmp");
        Canvas canvas;
        paintRed(canvas);
        file->draw(testView.on(canvas.dc), 10, -10, 20, 10);
        EXPECT_EQ(canvas.at(15, 15), c.left) << c.transparent;
        EXPECT_EQ(canvas.at(25, 15), c.right) << c.transparent;
        // The rectangle is ten high and ends at row 19, so row 20 must be untouched.
        EXPECT_EQ(canvas.at(25, 20), red) << c.transparent;
    }
}

TEST_F(Bitmaps, AnAlphaPictureIsBlendedAndLooksTheSameEachTimeItIsDrawn) {
    platform::Bitmap picture = pixelart::whiteBitmap(3, 1);
    picture.setPixel(0, 0, 0x00FF0000);
    // Half covering blue over red: alpha 80 hexadecimal is 128 of 255, which leaves 127 of the red
    // and adds 128 of blue. The checks below allow a difference of 2 for rounding.
    picture.setPixel(1, 0, 0x800000FF);
    picture.setPixel(2, 0, 0xFF00FF00);
    ASSERT_TRUE(picture.savePng(dir / "alpha.png").ok());
    const std::unique_ptr<BitmapFile> file = loaded("alpha.png");
    ASSERT_EQ(file->image().bitsPerPixel(), 32);

    std::vector<platform::Bitmap> drawings;
    // Drawn twice from one loaded file. If drawing changed the loaded pixels, for instance by
    // multiplying them with their alpha in place, the second result would differ from the first.
    for (int i = 0; i < 2; ++i) {
        Canvas canvas;
        paintRed(canvas);
        file->draw(testView.on(canvas.dc), 10, -10, 30, 10);
        EXPECT_EQ(canvas.at(15, 15), red);
        const Color blended = canvas.at(25, 15);
        EXPECT_NEAR(platform::redOf(blended), 127, 2);
        EXPECT_EQ(platform::greenOf(blended), 0);
        EXPECT_NEAR(platform::blueOf(blended), 128, 2);
        EXPECT_EQ(canvas.at(35, 15), green);
        drawings.push_back(canvas.bitmap);
    }
    for (int y = 0; y < drawings[0].height(); ++y) {
        for (int x = 0; x < drawings[0].width(); ++x) {
            ASSERT_EQ(drawings[0].pixel(x, y), drawings[1].pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Bitmaps, WhilePrintingPicturesAreCopiedPlainlyOrNotAtAll) {
    dir.write("chequer.bmp", oneBitChequer());
    const std::unique_ptr<BitmapFile> file = loaded("chequer.bmp");
    testView.state.printing = true;

    Canvas copied;
    paintRed(copied);
    file->draw(testView.on(copied.dc), 10, -10, 20, 20);
    EXPECT_EQ(copied.at(15, 15), black);
    // The white pixel is copied here instead of being left out as on the screen.
    EXPECT_EQ(copied.at(25, 15), white);
    EXPECT_TRUE(box.shown.empty());

    // A printer that cannot copy bitmaps gets nothing drawn, and the user is told once in a box.
    // The canvas stays red both where the picture is black and where it is white.
    testView.state.printerCopiesBitmaps = false;
    Canvas refused;
    paintRed(refused);
    file->draw(testView.on(refused.dc), 10, -10, 20, 20);
    EXPECT_EQ(refused.at(15, 15), red);
    EXPECT_EQ(refused.at(25, 15), red);
    EXPECT_EQ(box.shown.size(), 1U);
}

TEST_F(Bitmaps, ABitmapDrawsItsFileAtItsPositionOrElseItsBuiltInIcon) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    dir.write("bmp/chequer.bmp", oneBitChequer());
    setModeFlag(MODE_VISUALIZE);
    VisBitmap withFile(VisBitmap::windowsKind);
    withFile.setAttr("Filename", "chequer.bmp", false);
    withFile.setAttr("SizeX", "20", false);
    withFile.setAttr("SizeY", "20", false);
    withFile.pos = {10, -10};
    Canvas canvas;
    paintRed(canvas);
    withFile.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(canvas.at(15, 15), black);
    EXPECT_EQ(canvas.at(25, 15), red);
    // The bottom is the top minus the height, -10 - 20 = -30, as y grows upwards.
    EXPECT_EQ(withFile.getRect(testView.state), (platform::Rect{10, -10, 30, -30}));

    for (const int16_t icon : {0, 1}) {
        const platform::ResolvedPath path =
            platform::resolveIn(platform::toOsPath(FDgetenv("KSML_SYS")), builtinIconFiles[icon], false);
        ASSERT_FALSE(path.path.empty()) << builtinIconFiles[icon];
        const platform::BitmapResult expected = platform::Bitmap::load(path.path);
        ASSERT_TRUE(expected.ok());
        ASSERT_EQ(expected.bitmap.width(), 32);
        ASSERT_EQ(expected.bitmap.height(), 32);
        VisBitmap internal({0, 0}, {16, 16}, VisBitmap::windowsKind, icon);
        Canvas iconCanvas;
        internal.drawStatic(testView.on(iconCanvas.dc));
        // The icon appears with its own 32 by 32 pixels although the object's size is 16 by 16.
        // Going two pixels further on each axis shows that nothing is drawn beyond it on the right
        // or below.
        for (int y = 0; y < 34; ++y) {
            for (int x = 0; x < 34; ++x) {
                const Color want = x < 32 && y < 32 ? platform::colorOf(expected.bitmap.pixel(x, y)) : white;
                ASSERT_EQ(iconCanvas.at(x, y), want) << icon << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(Bitmaps, TheSystemCreationMakesTheTwoInternalIconPictures) {
    setModeFlag(MODE_VISUALIZE);
    Factory factory(std::make_unique<ConsoleProgress>(true));
    // Without a model the creation stops at the missing system definition, after the pictures.
    EXPECT_EQ(factory.CreateSystem(u"Title"), 1);
    // A second creation must not add the pictures again: the checks below want the list to end
    // after the second one.
    factory.CreateSystem(u"Title");
    const RunModel& model = runModel();
    ASSERT_NE(model.internalStateMachinePict, nullptr);
    ASSERT_NE(model.internalActivityChartPict, nullptr);
    EXPECT_EQ(visPictures().head(), model.internalStateMachinePict);
    EXPECT_EQ(model.internalStateMachinePict->getNextPict(), model.internalActivityChartPict);
    EXPECT_EQ(model.internalActivityChartPict->getNextPict(), nullptr);
    struct Case {
        VisPict* picture;
        VisBitmap* bitmap;
        const char* name;
        int16_t icon;
    };
    const Case cases[] = {
        {model.internalStateMachinePict, model.internalStateMachineBitmap, "___intern1___", 0},
        {model.internalActivityChartPict, model.internalActivityChartBitmap, "___intern2___", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.picture->getName(), c.name);
        EXPECT_EQ(c.picture->getPosition(), (platform::Point{0, 0}));
        EXPECT_EQ(c.picture->getBkColour(), 65280);
        ASSERT_EQ(c.picture->getChain(), c.bitmap);
        EXPECT_EQ(c.bitmap->getNext(), nullptr);
        EXPECT_EQ(c.bitmap->getBuiltinIcon(), c.icon);
        EXPECT_EQ(c.bitmap->getKind(), VisBitmap::windowsKind);
        // A built-in bitmap has no picture file. Its icon number alone says what is drawn.
        EXPECT_EQ(c.bitmap->getImage(), nullptr);
        EXPECT_EQ(c.bitmap->pos, (platform::Point{0, 0}));
        EXPECT_EQ(c.bitmap->size, (platform::Size{16, 16}));
    }
}

// --- Records, Java, checks -------------------------------------------------------------------------------------

TEST_F(Bitmaps, AUsedBitmapWritesItsRecordOnceAndNoLine) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    struct Case {
        visobjtest::Layout layout;
        std::vector<int32_t> expBmp;
        std::string bytes;
    };
    // The record is a link to an earlier block, the type 7, the doubled position (4 and 6 become 8
    // and 12) and zeros. Long links widen the first field to four bytes and the record from 12 to
    // 16 bytes. The displays make no difference to these bytes.
    const Case cases[] = {
        {visobjtest::shortLittle, {}, "02 00 07 00 08 00 0c 00 00 00 00 00"},
        {visobjtest::shortLittle, {1}, "02 00 07 00 08 00 0c 00 00 00 00 00"},
        {visobjtest::shortBig, {0}, "00 02 00 07 00 08 00 0c 00 00 00 00"},
        {visobjtest::longLittle, {1}, "02 00 00 00 07 00 08 00 0c 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        visobjtest::registerDisplays(c.expBmp);
        VisBitmap bitmap(VisBitmap::controllerKind);
        bitmap.setAttr("Filename", "logo.bmp", true);
        bitmap.setAttr("PosX", "4", true);
        bitmap.setAttr("PosY", "6", true);
        const std::unique_ptr<CodeWriter> writer = visobjtest::writerAfterTwoBlocks(c.layout);

        bitmap.emitC(writer.get());
        EXPECT_EQ(visobjtest::writtenAfterTwoBlocks(*writer), "") << "an unused bitmap writes nothing";

        bitmap.markUsed();
        bitmap.emitC(writer.get());
        EXPECT_EQ(visobjtest::writtenAfterTwoBlocks(*writer), c.bytes) << c.layout.name;
        ASSERT_NE(writer->docBinData(), nullptr);
        // The documentation data gets the same record. The first eight bytes belong to the two
        // blocks written beforehand.
        EXPECT_EQ(hex(writer->docBinData()->bytes().substr(8)), c.bytes) << c.layout.name;
        const int32_t block = bitmap.getBinDataOffset();
        EXPECT_GE(block, 0);
        EXPECT_EQ(writer->visCode(), "");

        // Asked again, it leaves its block for the next link.
        bitmap.emitC(writer.get());
        EXPECT_EQ(visobjtest::writtenAfterTwoBlocks(*writer), c.bytes) << c.layout.name;
        EXPECT_EQ(writer->takeDataRef(), block);
    }
}

TEST_F(Bitmaps, TheJavaPartNamesTheFileAtTheMovedOffset) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    VisBitmap bitmap(VisBitmap::windowsKind);
    bitmap.setAttr("Filename", "pumpe.bmp", false);
    bitmap.pos = {10, -20};
    VisBitmap internal({0, 0}, {16, 16}, VisBitmap::windowsKind, 0);
    visobjtest::RecordingJava java;
    java.offsetX = 100;
    java.offsetY = 50;
    bitmap.emitJava(&java);
    internal.emitJava(&java);
    // The position is taken off the offset: 100 - 10 = 90 and 50 - (-20) = 70. The built-in icon
    // has no file to name and adds no entry, and the offsets are unchanged afterwards.
    EXPECT_EQ(java.entries, std::vector<std::string>{"bitmap bmp\\pumpe.bmp 90 70"});
    EXPECT_EQ(java.offsetX, 100);
    EXPECT_EQ(java.offsetY, 50);
}

TEST_F(Bitmaps, EachSurfaceKindAdmitsOnlyItsOwnBitmaps) {
    struct Case {
        int16_t surfaceType;
        int16_t kind;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {Surface::SURFACE_CTR, VisBitmap::controllerKind, {}},
        {Surface::SURFACE_CTR, VisBitmap::windowsKind, {"CTX/|Only CBITMAPs allowed on Surface_CTR"}},
        {Surface::SURFACE_VIS, VisBitmap::windowsKind, {}},
        {Surface::SURFACE_VIS, VisBitmap::controllerKind, {"CTX/|Only WBITMAPs allowed on Surface_VIS"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        errHandler().pushContext("CTX");
        Surface surface(c.surfaceType);
        VisBitmap bitmap(c.kind);
        bitmap.checkSurfaceKind(&surface);
        // Without a surface there is nothing to compare with, so this call must add no message.
        bitmap.checkSurfaceKind(nullptr);
        std::vector<std::string> sent;
        for (const std::string& line : sentMessages()) {
            // Cuts off what stands before the pushed context. Every line has to contain it, since
            // substr throws when find gives npos.
            sent.push_back(line.substr(line.find("CTX")));
        }
        EXPECT_EQ(sent, c.messages) << c.surfaceType << " " << c.kind;
    }
}

TEST_F(Bitmaps, ABitmapWithoutFileIsReportedAsMissingItsName) {
    VisBitmap bitmap(VisBitmap::windowsKind);
    bitmap.setOrigin("BMP ORIGIN");
    bitmap.check();
    VisBitmap named(VisBitmap::controllerKind);
    // A name alone satisfies the check, whether or not such a file exists.
    named.setAttr("Filename", "x.bmp", false);
    named.check();
    ASSERT_EQ(sentMessages(), std::vector<std::string>{"BMP ORIGIN|Missing name"});
}

TEST_F(Bitmaps, TheUnusedListNamesEveryUnusedControllerBitmapWithAFile) {
    const ScopedVariable toolFolder("KSML_SYS", "/opt/tool");
    errHandler().setSourceName("C:\\proj\\modul.ksm");
    // Makes one bitmap for a picture. A null file leaves it without a name, which is one of the
    // ways to stay off the list.
    auto bitmap = [](int16_t kind, const char* file, bool used) {
        auto made = std::make_unique<VisBitmap>(kind);
        if (file) {
            made->setAttr("Filename", file, false);
        }
        if (used) {
            made->setUsed();
        }
        return made;
    };
    auto first = std::make_unique<VisPict>("First", platform::Point{}, 0);
    first->appendObject(bitmap(VisBitmap::controllerKind, "a\xE4.bmp", false));
    first->appendObject(bitmap(VisBitmap::controllerKind, "used.bmp", true));
    first->appendObject(bitmap(VisBitmap::windowsKind, "pc.bmp", false));
    first->appendObject(bitmap(VisBitmap::controllerKind, nullptr, false));
    visPictures().append(std::move(first));
    visPictures().append(std::make_unique<VisPict>("Empty", platform::Point{}, 0));
    auto last = std::make_unique<VisPict>("Last", platform::Point{}, 0);
    last->appendObject(bitmap(VisBitmap::controllerKind, "D:\\b.bmp", false));
    visPictures().append(std::move(last));

    std::u16string text = u"before\r\n";
    // The text is appended to what is there already. Relative names are written with the folder of
    // the model file, names with a drive as they are, and the byte E4 comes out as the character
    // U+00E4.
    visPictures().writeUnusedBitmaps(text);
    EXPECT_EQ(text, u"before\r\nC:\\proj\\a\u00E4.bmp\r\nD:\\b.bmp\r\n");
}

TEST(DottedNameToIdent, PartsAreCutToTheNameLengthAndJoined) {
    struct Case {
        std::string path;
        int16_t nameLength;
        std::string ident;
        int result;
    };
    const Case cases[] = {
        {"_Anlage.Pumpe1.Motor", 5, "_Anlag_Pumpe_Motor", 1},
        {"Kessel", 5, "Kessel", 0},
        {"", 5, "", 0},
        {"a.b", 5, "a_b", 1},
        {"__\\Anlage.Teilanlage.Ventil.Position", 3, "__\\Anl_Tei_Ven_Position", 1},
        {"Anlage.Pumpe", -1, "Anlage_Pumpe", 1},
        {"Anlage..X", 2, "An__X", 1},
    };
    for (const Case& c : cases) {
        PlugInRun run;
        systemSettings().nameLength = c.nameLength;
        // The name is changed in place, so the function gets a copy of the table's text.
        std::string path = c.path;
        EXPECT_EQ(dottedNameToIdent(path), c.result) << c.path;
        EXPECT_EQ(path, c.ident) << c.path;
    }
}

} // namespace
