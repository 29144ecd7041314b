/*
 * Saves a module's surface as a PNG and checks the picture, the HTML that links to it and the
 * errors counted. The fixture builds a small module tree with one drawn and one empty surface, and
 * the tests go through save(), which writes below the test's own folder. They then load the file
 * back as a bitmap or read its raw bytes, so what is judged is the file on disk and not an image
 * in memory. Where nothing may be written, the tests look at the missing return value, the growth
 * of the error count and the folder's contents.
 */
#include "lumeno/model/SurfacePicture.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Bitmap.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// The compression level class (0 fastest ... 3 smallest) of the zlib stream of a PNG's first
// IDAT chunk.
int zlibLevelClass(const std::string& png) {
    // The zlib stream starts right behind the four letters of the chunk type: its first header
    // byte is at idat + 4, the second at idat + 5. The top two bits of the second hold the level
    // class, hence the shift by 6. A result of -1 matches no class, so a cut-off file fails the
    // comparison.
    const std::size_t idat = png.find("IDAT");
    if (idat == std::string::npos || idat + 6 > png.size()) {
        return -1;
    }
    return static_cast<unsigned char>(png[idat + 5]) >> 6;
}

class SurfacePictureTest : public RunTest {
protected:
    SurfacePictureTest() {
        pump = root.appendChild(std::make_unique<Modul>("Pump", u"Pumpe", u"", &root, nullptr));
        // The rectangles below are given by their lower left corner, width and height, with y
        // growing upwards: (10, -30, 20, 20) reaches up to y = -10.
        auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
        surface->setAttr("Nr", u"0");
        surface->setAttr("Desc", u"Bild von $DM");
        surface->setAttr("BKCOL", u"00FF00");
        // Red from (10, -10) to (30, -30), blue from (40, 0) to (60, -20): the box is 50 x 30.
        surface->appendVisObj(std::make_unique<VisRect>(10, -30, 20, 20, 1, 1, "RED"));
        surface->appendVisObj(std::make_unique<VisRect>(40, -20, 20, 20, 1, 1, "LBLUE"));
        pump->appendSurface(std::move(surface));
        // Has a number but no objects, for the case where the surface is found and there is still
        // nothing to draw.
        auto empty = std::make_unique<Surface>(Surface::SURFACE_VIS);
        empty->setAttr("Nr", u"1");
        pump->appendSurface(std::move(empty));
    }

    std::optional<std::u16string> save(std::string_view surface, std::string_view name) {
        // The name is passed with its trailing dot and only the extension is added to it:
        // "Pump_0." becomes Pump_0.png, in a folder that is called jpg all the same.
        return saveSurfacePicture(*pump, surface, Surface::SURFACE_VIS, name, dir / "jpg");
    }

    Modul root{"Root", nullptr};
    // Points into the tree that root owns, so it must not be used after root is gone.
    Modul* pump = nullptr;
};

TEST_F(SurfacePictureTest, ThePictureIsTheBoxAroundTheObjectsOnTheSurfacesBackground) {
    const std::optional<std::u16string> html = save("0", "Pump_0.");
    ASSERT_TRUE(html.has_value());
    EXPECT_EQ(*html, u"<br><H4>Oberfl\u00E4che: Bild von Pumpe (0)</H4><img src=\"jpg\\Pump_0.png\" border=\"2\">");
    const platform::BitmapResult picture = platform::Bitmap::load(dir / "jpg" / "Pump_0.png");
    ASSERT_TRUE(picture.ok()) << picture.error;
    // The box, 50 x 30, with 30 below it as the window has, and 2 pixels of background around
    // what is drawn, which touches the box's left, top and right.
    EXPECT_EQ(picture.bitmap.width(), 2 + 50 + 2);
    // The strip of 30 below the box is background already, so no further 2 pixels are added at the
    // bottom: 2 + 30 + 30 = 62 rows.
    EXPECT_EQ(picture.bitmap.height(), 2 + 30 + 30);
    ViewState view;
    view.modul = pump;
    view.surface = pump->findSurface(Surface::SURFACE_VIS, "0");
    struct Probe {
        int x, y;
        const char* colour;
    };
    // Picture coordinates run downwards from the box's corner at surface point (10, 0), shifted by
    // the 2 pixel margin. The red probe at 10, 20 is thus surface point (20, -20), the middle of
    // the red rectangle. The last three lie above red, below blue and in the strip under the box.
    for (const Probe& p :
         {Probe{2 + 10, 2 + 20, "RED"}, Probe{2 + 40, 2 + 10, "LBLUE"}, Probe{2 + 5, 2 + 5, "GLOBALBK"},
          Probe{2 + 45, 2 + 25, "GLOBALBK"}, Probe{2 + 25, 2 + 45, "GLOBALBK"}}) {
        EXPECT_EQ(platform::colorOf(picture.bitmap.pixel(p.x, p.y)),
                  static_cast<platform::Color>(VisObj::resolveColor(view, p.colour)))
            << p.x << "," << p.y;
    }
    // The probes take their expected colours from the same resolver, so this ties the background
    // to the surface's BKCOL independently.
    EXPECT_EQ(VisObj::resolveColor(view, "GLOBALBK"), 0x00FF00);
}

// What is drawn past the objects' boxes (a text longer than its box, on any side) is in the picture
// whole, with background between it and every edge.
TEST_F(SurfacePictureTest, NothingDrawnTouchesThePicturesEdge) {
    Surface* surface = pump->findSurface(Surface::SURFACE_VIS, "0");
    auto wide = std::make_unique<VisText>();
    for (const auto& [name, value] : {std::pair<const char*, const char16_t*>{"PosX", u"-4"},
                                      {"PosY", u"6"},
                                      {"Text", u"Pumpe ein und aus"},
                                      {"FontSize", u"20"},
                                      {"Color", u"BLACK"}}) {
        wide->setAttr(name, value, false);
    }
    surface->appendVisObj(std::move(wide));
    ASSERT_TRUE(save("0", "Edge.").has_value());
    const platform::BitmapResult picture = platform::Bitmap::load(dir / "jpg" / "Edge.png");
    ASSERT_TRUE(picture.ok()) << picture.error;
    const platform::Bitmap& p = picture.bitmap;
    // The corner serves as the reference. Were it drawn on itself, background pixels elsewhere on
    // the edge would differ from it and fail.
    const uint32_t background = p.pixel(0, 0);
    int inked = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == p.width() - 1 || y == p.height() - 1;
            if (p.pixel(x, y) != background) {
                ++inked;
                EXPECT_FALSE(edge) << x << "," << y;
            }
        }
    }
    // A blank picture would pass the loop, so something must have been drawn, and the picture must
    // be wider than the 54 pixels the two rectangles alone need.
    EXPECT_GT(inked, 0);
    EXPECT_GT(p.width(), 2 + 50 + 2);
}

TEST_F(SurfacePictureTest, TheCompressionFollowsPcl) {
    struct Case {
        int16_t level;
        int levelClass;
    };
    // zlib groups its levels into four classes, and one level is taken from each. The same file
    // name is used throughout, so a save that did not replace the earlier file would fail from the
    // second case on.
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{6, 2}, Case{9, 3}}) {
        systemSettings().compressionLevel = c.level;
        ASSERT_TRUE(save("0", "Level.").has_value());
        EXPECT_EQ(zlibLevelClass(dir.read("jpg/Level.png")), c.levelClass) << c.level;
    }
}

TEST_F(SurfacePictureTest, TheDescriptionAndNumberAreHtmlText) {
    Surface* surface = pump->findSurface(Surface::SURFACE_VIS, "0");
    surface->setAttr("Desc", u"<b>Stopp</b> & $DM");
    surface->setAttr("Nr", u"0<");
    // The surface is looked up by its raw number "0<"; only the HTML carries the escaped form. The
    // file name comes from the name argument and not from the number.
    const std::optional<std::u16string> html = save("0<", "Pump_0.");
    ASSERT_TRUE(html.has_value());
    EXPECT_EQ(*html,
              u"<br><H4>Oberfl\u00E4che: &lt;b&gt;Stopp&lt;/b&gt; &amp; Pumpe (0&lt;)</H4><img src=\"jpg\\Pump_0.png\" "
              u"border=\"2\">");
}

TEST_F(SurfacePictureTest, NothingIsWrittenWithoutAPictureToMake) {
    // Nothing to draw is no fault; a name that would leave the folder is one.
    struct Case {
        const char* surface;
        const char* name;
        int errors;
    };
    for (const Case& c : {Case{"1", "Empty.", 0}, Case{"7", "Missing.", 0}, Case{"0", "../Out.", 1},
                          Case{"0", "a\\b.", 1}, Case{"0", "", 1}}) {
        // The counter keeps growing over the cases, so only the difference belongs to one save.
        const int before = errHandler().getErrorCount();
        EXPECT_FALSE(save(c.surface, c.name).has_value()) << c.surface << " " << c.name;
        EXPECT_EQ(errHandler().getErrorCount() - before, c.errors) << c.surface << " " << c.name;
    }
    // With the module set as the about box, even surface 0 under a valid name gives no picture.
    runModel().aboutBox = pump;
    EXPECT_FALSE(save("0", "About.").has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "jpg") && !std::filesystem::is_empty(dir / "jpg"));
    // This is where "../Out." would have landed, one level above the jpg folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "Out.png"));
}

TEST_F(SurfacePictureTest, AnUnwritableFolderLeavesNoPicture) {
    // A plain file of that name keeps the folder from being created, so the save fails at writing
    // and not at drawing.
    dir.write("jpg", "a file where the folder should be");
    EXPECT_FALSE(save("0", "Pump_0.").has_value());
    EXPECT_EQ(errHandler().getErrorCount(), 1);
    ASSERT_EQ(lineSink->toolLines.size(), 1U);
    EXPECT_NE(lineSink->toolLines.front().find("saveWindow: the picture Pump_0.png was not written"),
              std::string::npos);
}

} // namespace
