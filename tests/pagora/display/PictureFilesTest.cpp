/*
 * Checks how a picture name given by a project becomes a PNG file below doc or doc2, and what
 * happens when it cannot. pictureTarget turns the name into a path, writePictureFile stores a
 * bitmap there, and pagoraSaveDisplayPicture does the same for a display's frame. The tests load
 * the files again to compare size and pixels, and list both folders to prove that nothing else was
 * left behind. The folders must exist before a save, which is why the fixture creates them.
 */
#include "pagora/DisplayRun.h"

#include "pagora/display/PictureFile.h"
#include "platform/Bitmap.h"

#include <filesystem>
#include <set>

namespace {

using platform::Bitmap;
using platform::rgb;
namespace fs = std::filesystem;

// Without environ.def the documentation folders doc and doc2 stand beside the project folder.
class PictureFiles : public DisplayRun {
protected:
    // The picture folder is spelled jpg below doc but Jpg below doc2, so a name only finds the
    // second one if its case is ignored.
    PictureFiles() {
        fs::create_directories(doc() / "jpg");
        fs::create_directories(doc2() / "Jpg");
    }
    fs::path doc() { return folder.parent_path() / "doc"; }
    fs::path doc2() { return folder.parent_path() / "doc2"; }

    static Bitmap filled(int32_t width, int32_t height, platform::Color colour) {
        Bitmap bitmap = Bitmap::create(width, height).bitmap;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // A Color keeps red in its low byte while a bitmap pixel is opaque ARGB, so
                // rgb(255, 0, 0) has to become 0xFFFF0000 here.
                bitmap.setPixel(x, y, platform::pixelOf(colour));
            }
        }
        return bitmap;
    }

    // Every file below both documentation folders, relative to their parent.
    std::set<std::string> written() {
        // A set compares equal whatever order the directory iterator delivers the entries in.
        std::set<std::string> names;
        for (const fs::path& root : {doc(), doc2()}) {
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_regular_file()) {
                    names.insert(fs::relative(entry.path(), folder.parent_path()).generic_string());
                }
            }
        }
        return names;
    }
};

// The names end in a dot, to which png is added. Backslash and slash both separate, the path
// counts from doc, and a folder takes the spelling it has on disk: ../Doc2/JPG/signal1. ends up in
// doc2/Jpg.
TEST_F(PictureFiles, NamesLandInTheDocumentationFolders) {
    struct Case {
        const char* name;
        const char* file;
    } const cases[] = {
        {"jpg\\7.", "doc/jpg/7.png"},
        {"..\\doc\\jpg\\8.", "doc/jpg/8.png"},
        {"..\\doc2\\jpg\\Pump.", "doc2/Jpg/Pump.png"},
        {"../Doc2/JPG/signal1.", "doc2/Jpg/signal1.png"},
    };
    for (const Case& c : cases) {
        const PictureTarget target = pictureTarget(library().files, c.name);
        EXPECT_EQ(target.path, folder.parent_path() / c.file) << c.name << ": " << target.error;
    }
}

TEST_F(PictureFiles, APictureIsWrittenWholeAndReadsBackAtItsSizeAndColours) {
    Bitmap picture = filled(30, 20, rgb(255, 0, 0));
    // The last pixel gets a colour of its own, so a picture that lost its final row or column
    // would be noticed.
    picture.setPixel(29, 19, platform::pixelOf(rgb(0, 0, 255)));
    // A pixel left half transparent by a copy still comes out opaque.
    picture.setPixel(0, 0, 0x40FF0000u);
    ASSERT_TRUE(writePictureFile(library(), picture, 30, 20, "jpg\\7."));
    platform::BitmapResult back = Bitmap::load(doc() / "jpg" / "7.png");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.bitmap.width(), 30);
    EXPECT_EQ(back.bitmap.height(), 20);
    // Alpha 0x40 was raised to 0xFF while the red value stayed as it was.
    EXPECT_EQ(back.bitmap.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(back.bitmap.pixel(29, 19), 0xFF0000FFu);

    // Only the top-left part that is asked for, never more than the picture holds.
    ASSERT_TRUE(writePictureFile(library(), picture, 10, 500, "jpg\\part."));
    back = Bitmap::load(doc() / "jpg" / "part.png");
    // Width and height are checked in one number: 10 * 1000 + 20. The height of 500 asked for was
    // cut to the 20 rows the picture has.
    EXPECT_EQ(back.bitmap.width() * 1000 + back.bitmap.height(), 10020);
}

TEST_F(PictureFiles, ASecondSaveReplacesTheFirstAndLeavesNothingElse) {
    ASSERT_TRUE(writePictureFile(library(), filled(4, 4, rgb(255, 0, 0)), 4, 4, "jpg\\7."));
    // The level is passed as the character '9', not the number 9; the picture must read back the
    // same at this level.
    setCompressionLevel('9');
    ASSERT_TRUE(writePictureFile(library(), filled(6, 2, rgb(0, 255, 0)), 6, 2, "jpg\\7."));
    const platform::BitmapResult back = Bitmap::load(doc() / "jpg" / "7.png");
    // 6 * 100 + 2: the second picture is wider but lower than the first, so remains of the old
    // file would show in the size.
    EXPECT_EQ(back.bitmap.width() * 100 + back.bitmap.height(), 602);
    EXPECT_EQ(back.bitmap.pixel(5, 1), 0xFF00FF00u);
    EXPECT_EQ(written(), (std::set<std::string>{"doc/jpg/7.png"}));
}

TEST_F(PictureFiles, AFailedSaveWritesNothingAndSaysWhy) {
    // A folder that already bears the target's name makes the write itself fail, although the name
    // is allowed.
    fs::create_directories(doc() / "jpg" / "taken.png");
    // The first two names pass the name check and fail on the disk. The others are refused for
    // their form: they climb out of the documentation folders, start at a root or a drive, or hold
    // an empty part or a control character. Starting with ..\doc does not help when another ..
    // follows.
    struct Case {
        const char* name;
        const char* said; // in the error and the log
    } const cases[] = {
        {"nojpg\\7.", "nojpg does not exist"},
        {"jpg\\taken.", "taken.png"},
        {"..\\..\\etc\\x.", "refused"},
        {"jpg\\..\\..\\x.", "refused"},
        {"..\\doc\\..\\x.", "refused"},
        {"/tmp/x.", "refused"},
        {"C:\\x.", "refused"},
        {"jpg\\\\x.", "refused"},
        {"jpg\\a\x01.", "refused"},
    };
    const Bitmap picture = filled(4, 4, rgb(255, 0, 0));
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writePictureFile(library(), picture, 4, 4, c.name, &error)) << c.name;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
        // The caller's error text must appear in the log word for word, so both tell the same
        // reason.
        EXPECT_NE(logText().find(error), std::string::npos) << c.name;
    }
    EXPECT_TRUE(written().empty());
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "x.png"));
    // The failed save must neither replace the folder nor drop a file into it.
    EXPECT_TRUE(fs::is_empty(doc() / "jpg" / "taken.png"));
}

TEST_F(PictureFiles, ADisplayPictureIsItsFrameWithTheOversizeRows) {
    makePlain(1, 12, 6);
    dll_dis_clr_rect(1, 0, 0, 12, 6, 12); // red
    EXPECT_TRUE(pagoraSaveDisplayPicture(1, "..\\doc\\jpg\\1."));
    // The call names no display. Its 4 rows add to the 6 of display 1, so the second picture is 10
    // high and reads 1210 below.
    dll_dis_oversize(0, 4);
    EXPECT_TRUE(pagoraSaveDisplayPicture(1, "..\\doc\\jpg\\2."));
    // Display 2 was never made, so the call fails, and the list at the end shows that no 3.png was
    // written.
    EXPECT_FALSE(pagoraSaveDisplayPicture(2, "..\\doc\\jpg\\3."));
    const platform::BitmapResult plain = Bitmap::load(doc() / "jpg" / "1.png");
    const platform::BitmapResult tall = Bitmap::load(doc() / "jpg" / "2.png");
    EXPECT_EQ(plain.bitmap.width() * 100 + plain.bitmap.height(), 1206);
    // The last pixel of a 12 by 6 frame, so the red must have reached the far corner.
    EXPECT_EQ(plain.bitmap.pixel(11, 5), 0xFFFF0000u);
    EXPECT_EQ(tall.bitmap.width() * 100 + tall.bitmap.height(), 1210);
    EXPECT_EQ(written(), (std::set<std::string>{"doc/jpg/1.png", "doc/jpg/2.png"}));
}

} // namespace
