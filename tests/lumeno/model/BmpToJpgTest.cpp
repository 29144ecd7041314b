/*
 * Checks how a bitmap's path is turned into the path of its JPG, and how the conversion writes
 * that file beside the original. The conversion runs in JPG export mode, expands environment
 * references in the path and leaves other modes and one kind of picture untouched. A path without
 * a bitmap extension is passed over in silence, whereas a bitmap that is missing or cannot be read
 * raises a message box.
 */
#include "lumeno/model/BmpToJpg.h"

#include "lumeno/plugin/ModeFlags.h"
#include "platform/Bitmap.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(JpgPathOf, ReplacesOnlyATrailingBmpExtension) {
    struct Case {
        std::string bmp;
        std::optional<std::string> jpg;
    };
    // The extension is matched without regard to case and replaced by a lower-case one, while the
    // rest of the path stays as written. In "my.bmp.bmp" just the last extension changes, and
    // "picbmp" has no dot and gives no path.
    const Case cases[] = {
        {"c:\\pics\\pic.bmp", "c:\\pics\\pic.jpg"},
        {"C:\\Pics\\Pic.BMP", "C:\\Pics\\Pic.jpg"},
        {"Pics/Pic.Bmp", "Pics/Pic.jpg"},
        {"c:\\bmpdir\\a.bmp", "c:\\bmpdir\\a.jpg"},
        {"bmp/my.bmp.bmp", "bmp/my.bmp.jpg"},
        {".bmp", ".jpg"},
        {"pic.png", std::nullopt},
        {"picbmp", std::nullopt},
        {"pic.bmp.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpgPathOf(c.bmp), c.jpg) << c.bmp;
    }
}

class ConvertBmpToJpg : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // Supplies the message text before a conversion can fail, so the failure test can
        // recognise its message by the start "converter: ".
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR24\r\nconverter: %s\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    }

    void writeBmp(const std::string& name) {
        // Width and height differ, so a conversion that swapped them would be noticed.
        platform::BitmapResult made = platform::Bitmap::create(3, 2);
        ASSERT_TRUE(made.ok());
        made.bitmap.setPixel(1, 1, 0xFFFF0000);
        std::filesystem::create_directories((dir / name).parent_path());
        ASSERT_TRUE(made.bitmap.saveBmp(dir / name).ok());
    }
};

TEST_F(ConvertBmpToJpg, WritesTheJpgBesideThePictureKeepingTheLetterCase) {
    setModeFlag(MODE_EXPORT_JPG);
    writeBmp("BmpPics/Pic.BMP");
    // The path uses a backslash although the file was written with a forward slash, so the
    // separator has to be translated too.
    convertBmpToJpg("BmpPics\\Pic.BMP", 0);
    const platform::BitmapResult jpg = platform::Bitmap::load(dir / "BmpPics/Pic.jpg");
    ASSERT_TRUE(jpg.ok()) << jpg.error;
    EXPECT_EQ(jpg.bitmap.width(), 3);
    EXPECT_EQ(jpg.bitmap.height(), 2);
    // Neither a separate picture folder nor a lower-cased copy of the folder may appear.
    EXPECT_FALSE(std::filesystem::exists(dir / "jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "bmppics"));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ConvertBmpToJpg, ExpandsEnvironmentReferences) {
    setModeFlag(MODE_EXPORT_JPG);
    writeBmp("pics/a.bmp");
    const std::string pics = (dir / "pics").string();
    ScopedVariable folder("VOCAB_PICS", pics.c_str());
    convertBmpToJpg("%VOCAB_PICS%/a.bmp", 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "pics/a.jpg"));
}

TEST_F(ConvertBmpToJpg, LeavesControllerPicturesAndOtherModesAlone) {
    struct Case {
        uint16_t mode;
        int16_t kind;
    };
    // The first case has the right mode but the kind that is left alone; the other two have a
    // convertible kind but the wrong mode.
    const Case cases[] = {{MODE_EXPORT_JPG, 17}, {MODE_EXPORT_HTML, 0}, {0, 0}};
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setRuntimeMessageBox(&box);
        setModeFlag(c.mode);
        writeBmp("a.bmp");
        convertBmpToJpg("a.bmp", c.kind);
        EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg")) << c.mode << " " << c.kind;
        setRuntimeMessageBox(nullptr);
    }
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ConvertBmpToJpg, SilentWhenThereIsNoJpgNameOrTheReferenceIsUnknown) {
    setModeFlag(MODE_EXPORT_JPG);
    writeBmp("a.png");
    convertBmpToJpg("a.png", 0);
    convertBmpToJpg("%VOCAB_NO_SUCH_VARIABLE%/a.bmp", 0);
    EXPECT_TRUE(box.shown.empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".jpg") << entry.path();
    }
}

TEST_F(ConvertBmpToJpg, FailuresRaiseMessage10024NamingThePicture) {
    setModeFlag(MODE_EXPORT_JPG);
    // This file exists but holds no bitmap, while "missing.bmp" does not exist, so both ways to
    // fail are covered.
    dir.write("broken.bmp", "BM not a picture");
    convertBmpToJpg("missing.bmp", 0);
    convertBmpToJpg("broken.bmp", 0);
    ASSERT_EQ(box.shown.size(), 2u);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for a prefix.
    EXPECT_EQ(box.shown[0].rfind(u"converter: ", 0), 0u);
    EXPECT_NE(box.shown[0].find(u"missing.bmp"), std::u16string::npos);
    EXPECT_NE(box.shown[1].find(u"broken.bmp"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "broken.jpg"));
}

} // namespace
