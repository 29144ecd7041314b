/*
 * Tests named pictures, the lists of shapes they hold, and the objects that place them on a
 * surface or in one another. The helpers put pictures into the run's list and build chains of
 * placing objects. A placing object knows its picture only by name until it is bound, which
 * check() does for a whole chain. For the records, the order is then to mark the objects as used
 * and to emit them, since unused pictures are skipped. Tables of expected bytes, messages, pixels
 * and Java rows cover sharing, circles, zoom and rotation, decoding and the pictures that are
 * exported without being placed.
 */
#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/codegen/JavaExportFiles.h"
#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisSize.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using visobjtest::Canvas;
using visobjtest::hex;
using visobjtest::RecordingJava;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

class Pictures : public RunTest {};

// A picture of the run's list holding the objects, in this order.
VisPict& picture(const std::string& name, std::vector<std::unique_ptr<VisObj>> objects = {},
                 platform::Point position = {}) {
    // The origin set here is what the messages about the picture start with, and the tests compare
    // it.
    auto made = std::make_unique<VisPict>(name, position, 0);
    made->setOrigin("PICT " + name);
    for (auto& object : objects) {
        made->appendObject(std::move(object));
    }
    // The list takes over the picture. The reference handed back stays good only as long as the
    // list keeps it.
    return *visPictures().append(std::move(made));
}

// An object that shows the picture of this name at the position. It is not bound yet, so a test
// that needs the picture calls check() or bindPicture() first, and the picture itself may be
// defined later.
std::unique_ptr<VisSize> placed(const std::string& name, int32_t x = 0, int32_t y = 0) {
    auto object = std::make_unique<VisSize>();
    object->setAttr("ID", name, false);
    object->xPos = x;
    object->yPos = y;
    object->setOrigin("IPIC " + name);
    return object;
}

// Takes the objects by value and moves them one after the other, because an initializer list would
// have to copy them and a unique_ptr cannot be copied. The comma fold keeps their order.
template <typename... Objects> std::vector<std::unique_ptr<VisObj>> objects(Objects... list) {
    std::vector<std::unique_ptr<VisObj>> out;
    (out.push_back(std::move(list)), ...);
    return out;
}

std::unique_ptr<VisRect> smallRect() {
    return std::make_unique<VisRect>(1, 2, 3, 4, 1, 0, "RED");
}

// A surface's chain of the objects, in this order; answers its first.
std::unique_ptr<VisObj> chain(std::vector<std::unique_ptr<VisObj>> list) {
    // Runs from the end, because linking moves an object into the one before it. Going forwards,
    // the second object would already be gone when the third is to be hung on it. The list must
    // hold at least one object, as size() - 1 would wrap around for an empty one.
    for (std::size_t i = list.size() - 1; i > 0; --i) {
        list[i - 1]->setNext(std::move(list[i]));
    }
    return std::move(list.front());
}

std::string logText() {
    // Opened as binary so that the line ends stay as the two characters that the tests look for.
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- Records ------------------------------------------------------------------------------------------------

TEST_F(Pictures, APicturePlacedTwiceWritesItsRecordOnceAndBothPlacementsLinkToIt) {
    struct Case {
        visobjtest::Layout layout;
        std::string bytes;
    };
    // Links count in units of two bytes, and the two blocks before take up 4 of them. In the short
    // layout the rectangle stands at 4, the picture at 12 (0c) with a link to 4, and the
    // placements at 17 and 22, both with the link 0c. The second placement (30, -40) is written
    // first, and the other links to it with 11 hexadecimal, which is 17. Long links move the
    // blocks to 4, 14, 22 and 30.
    const Case cases[] = {
        {visobjtest::shortLittle, "00 00 02 00 01 00 02 00 03 00 04 00 01 00 04 00 "
                                  "00 00 09 00 04 00 05 00 06 00 "
                                  "00 00 04 00 0c 00 1e 00 d8 ff "
                                  "11 00 04 00 0c 00 0a 00 ec ff"},
        {visobjtest::longLittle, "00 00 00 00 02 00 01 00 02 00 03 00 04 00 01 00 04 00 00 00 "
                                 "00 00 00 00 09 00 00 00 04 00 00 00 05 00 06 00 "
                                 "00 00 00 00 04 00 00 00 0e 00 00 00 1e 00 d8 ff "
                                 "16 00 00 00 04 00 00 00 0e 00 00 00 0a 00 ec ff"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        picture("Pump", objects(smallRect()), {5, 6});
        const std::unique_ptr<VisObj> first = chain(objects(placed("Pump", 10, -20), placed("Pump", 30, -40)));
        // Binding comes from check() and the mark from markUsed(). Both must be done before
        // emitting, or the placements have no picture to link to and the picture is passed over.
        first->check();
        first->markUsed();
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        writer->setBinDataIndex(0);

        // The chain is written from its end, so the first object gets the last name, Root_1, and
        // points to Root_0.
        EXPECT_EQ(emitObjects(*writer, *first), "&Root_1");
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes) << c.layout.name;
        // The rectangle inside the picture writes its record but no line.
        const bool longLinks = c.layout.longLinks != 0;
        EXPECT_EQ(writer->visCode(), std::string("QL_CONST CVisSize QL_MROM Root_0 = {{VTYPE_SIZE, (CVisObj "
                                                 "QL_MROM*)NULL},KSML_BIN_DATA(DVisSize, ") +
                                         (longLinks ? "22" : "17") +
                                         ")};\r\n"
                                         "QL_CONST CVisSize QL_MROM Root_1 = {{VTYPE_SIZE, (CVisObj "
                                         "QL_MROM*)&Root_0},KSML_BIN_DATA(DVisSize, " +
                                         (longLinks ? "30" : "22") + ")};\r\n");
        // Both counters have to be back at zero, or a picture or a link would still be pending for
        // what is written next.
        EXPECT_EQ(writer->pictureEmitDepth, 0);
        EXPECT_EQ(writer->getDataRefDepth(), 0);
    }
}

TEST_F(Pictures, TheDefineOfAPictureNeedsTheFirstDisplayToExportBitmaps) {
    struct Case {
        const char* displays;
        std::vector<int32_t> expBmp; // oldest first
        std::string projectIo;
    };
    // Only the display registered last decides, and any value but 0 counts as exporting: 1 then 0
    // gives no define, 0 then 3 gives one. The 12 is the block of the picture, after two units of
    // blocks and eight of the rectangle, counted as 4 + 8.
    const Case cases[] = {
        {"none", {}, ""},
        {"one exporting", {1}, "#define PICT_Pump\t12\r\n"},
        {"one not exporting", {0}, ""},
        {"the newest not exporting", {1, 0}, ""},
        {"the newest exporting", {0, 3}, "#define PICT_Pump\t12\r\n"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        visobjtest::registerDisplays(c.expBmp);
        picture("Pump", objects(smallRect()), {5, 6});
        const std::unique_ptr<VisObj> first = placed("Pump");
        first->check();
        first->markUsed();
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
        emitObjects(*writer, *first);
        EXPECT_EQ(writer->projectIo(), c.projectIo) << c.displays;
    }
}

TEST_F(Pictures, TheListWritesEveryUsedPictureOnceAndStandingAlone) {
    // PcInfo is one of the controller's own pictures: exported though nothing places it, with the
    // pictures it shows.
    picture("PcInfo", objects(smallRect(), placed("Shown")));
    picture("Unused", objects(smallRect()));
    picture("Shown", objects(smallRect()));
    // Called on the head, the check covers the whole list. It also marks PcInfo as used, and
    // through it Shown, which the loop below relies on.
    visPictures().head()->check();
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        p->emitC(writer.get());
    }
    // PcInfo's chain from its end: the placed picture writes Shown (its rectangle at 4, Shown at
    // 12) and itself (17), then the rectangle (22) links to it, and PcInfo (30) holds the chain.
    // Unused writes nothing, and Shown is not written again.
    EXPECT_EQ(writtenAfterTwoBlocks(*writer), "00 00 02 00 01 00 02 00 03 00 04 00 01 00 04 00 "
                                              "00 00 09 00 04 00 00 00 00 00 "
                                              "00 00 04 00 0c 00 00 00 00 00 "
                                              "11 00 02 00 01 00 02 00 03 00 04 00 01 00 04 00 "
                                              "00 00 09 00 16 00 00 00 00 00");
    EXPECT_TRUE(visPictures().find("Shown")->isUsed());
    EXPECT_FALSE(visPictures().find("Unused")->isUsed());
    EXPECT_EQ(writer->visCode(), "");
    // Asked again, a picture written before leaves its block for the next link.
    visPictures().find("PcInfo")->emitC(writer.get());
    // The 8 bytes of the first two blocks and the 62 listed above: asking again has added nothing.
    EXPECT_EQ(writer->ctrBinData().bytes().size(), 70U);
    EXPECT_EQ(writer->takeDataRef(), 30);

    // The next compilation starts afresh: every picture of the list and the objects they hold.
    visPictures().head()->resetBinDataOffset();
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        EXPECT_EQ(p->getBinDataOffset(), VisObj::noBinData) << p->getName();
        EXPECT_EQ(p->getChain()->getBinDataOffset(), VisObj::noBinData) << p->getName();
    }
}

TEST_F(Pictures, TheListResetsEveryPicturesRecordsForTheNextTarget) {
    // The list is still empty here, and the reset has to cope with that.
    visPictures().resetBinDataOffsets();
    picture("A", objects(smallRect()));
    // Two objects, so that a reset reaching only the first object of a picture would be noticed.
    picture("B", objects(smallRect(), smallRect()));
    visPictures().head()->check();
    visPictures().find("A")->markUsed();
    visPictures().find("B")->markUsed();
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        p->emitC(writer.get());
        ASSERT_NE(p->getBinDataOffset(), VisObj::noBinData) << p->getName();
    }

    visPictures().resetBinDataOffsets();
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        EXPECT_EQ(p->getBinDataOffset(), VisObj::noBinData) << p->getName();
        for (VisObj* o = p->getChain(); o; o = o->getNext()) {
            EXPECT_EQ(o->getBinDataOffset(), VisObj::noBinData) << p->getName();
        }
    }
    // The next target's data holds the same records again.
    const std::unique_ptr<CodeWriter> next = writerAfterTwoBlocks(visobjtest::shortLittle);
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        p->emitC(next.get());
    }
    // Without the reset the pictures would count as written and only leave their old block
    // numbers, and the second writer would stay empty.
    EXPECT_EQ(writtenAfterTwoBlocks(*next), writtenAfterTwoBlocks(*writer));
    // Rules out that the two are equal only because neither holds anything.
    EXPECT_NE(writtenAfterTwoBlocks(*next), "");
}

// --- Checks ---------------------------------------------------------------------------------------------------

TEST_F(Pictures, ChecksReportMissingAndInvalidNamesAndEmptyPictures) {
    struct Case {
        std::string name;
        bool withObjects;
        std::vector<int> messages;
    };
    // An empty name gives 36, a character that is not allowed gives 38 and a picture without
    // objects gives 65. One picture can earn several, and they come in this order, as "x y"
    // without objects shows with 38 and 65.
    const Case cases[] = {
        {"Fine_1", true, {}}, {"", true, {36}}, {"a-b", true, {38}}, {"Empty", false, {65}}, {"x y", false, {38, 65}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        c.withObjects ? picture(c.name, objects(smallRect())) : picture(c.name);
        visPictures().head()->check();
        std::vector<std::string> expected;
        for (const int number : c.messages) {
            // The expected text is taken from the error handler itself, so this test does not
            // depend on the wording or the language.
            expected.push_back("PICT " + c.name + "|" + errHandler().formatMessage(number, "VisPict"));
        }
        EXPECT_EQ(sentMessages(), expected) << c.name;
    }
}

TEST_F(Pictures, CheckingBindsPlacedPicturesAndForcesTheirZoom) {
    picture("Pump", objects(smallRect()));
    const std::unique_ptr<VisObj> first = chain(objects(placed("Pump"), placed("Nowhere")));
    auto* pump = static_cast<VisSize*>(first.get());
    // A zoom of 50 is put in by hand to see that the check sets it back to 100.
    pump->zoom = 50;
    first->check();
    EXPECT_EQ(pump->getPicture(), visPictures().find("Pump"));
    EXPECT_EQ(pump->zoom, 100);
    auto* nowhere = static_cast<VisSize*>(first->getNext());
    EXPECT_EQ(nowhere->getPicture(), nullptr);
    // The check goes on along the chain: it was called on the first object, and the second one is
    // reported for a picture that does not exist.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"IPIC Nowhere|" + errHandler().formatMessage(2, "Nowhere")});
}

TEST_F(Pictures, APictureThatPlacesItselfIsReportedOnceAndNeverEnteredAgain) {
    picture("Self", objects(smallRect(), placed("Self")));
    picture("Ping", objects(placed("Pong")));
    picture("Pong", objects(smallRect(), placed("Ping")));
    // Shows the circle of Ping and Pong without being part of it.
    picture("Viewer", objects(placed("Ping")));
    // One report for each placing object that closes a circle, under the origin of that object and
    // with the name of the picture it sits in. Viewer only leads into the circle and is not
    // blamed.
    visPictures().head()->check();
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{
                                  "IPIC Self|Picture Self places itself",
                                  "IPIC Pong|Picture Ping places itself",
                                  "IPIC Ping|Picture Pong places itself",
                              }));

    const std::unique_ptr<VisObj> first = chain(objects(placed("Self", 50, -50), placed("Viewer", 100, -100)));
    first->check();
    first->markUsed();
    // Viewer leads to Ping and Ping to Pong, so the mark has to travel through the circle and
    // still come to an end.
    EXPECT_TRUE(visPictures().find("Pong")->isUsed());

    Canvas canvas;
    first->drawStatic(testView.on(canvas.dc));
    first->getNext()->drawStatic(testView.on(canvas.dc));
    first->update(testView.on(canvas.dc));
    first->getNext()->update(testView.on(canvas.dc));
    // The rectangle of Self starts 1 right of and 2 above its position (50, -50), is 3 wide and 4
    // high, and so covers about 51 to 54 across and 44 to 48 down. The probe lies inside it.
    EXPECT_TRUE(canvas.near(52, 46, static_cast<platform::Color>(colorNameToRgb("RED")), 1));

    // Joins the rectangle of Self, from (51, -44), with the one that Viewer shows through Ping and
    // Pong at (100, -100), which reaches to (104, -98).
    EXPECT_EQ(first->getAbsRect(testView.state), (platform::Rect{51, -44, 104, -98}));
    Surface surface(Surface::SURFACE_VIS);
    first->checkSurfaceKind(&surface);

    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
    emitObjects(*writer, *first);
    // Each picture once: Self with its rectangle and its placed picture (which refers to nothing),
    // Viewer, Ping and Pong with theirs, and the two placed pictures of the surface.
    const std::string& bytes = writer->ctrBinData().bytes();
    // Two rectangles of 16 bytes and ten records of 10 bytes, namely four pictures, the four
    // placings inside them and the two on the surface: 32 + 100 = 132, which is 46 + 86. The 8 are
    // the two blocks before.
    EXPECT_EQ(bytes.size(), 8U + 46U + 86U);
    for (const char* name : {"Self", "Viewer", "Ping", "Pong"}) {
        const int32_t block = visPictures().find(name)->getBinDataOffset();
        ASSERT_GE(block, 4) << name;
        // A block number counts units of two bytes, so it is doubled to reach the record, and two
        // more bytes skip the link. The 09 there is the type of a picture.
        EXPECT_EQ(hex(bytes.substr(static_cast<std::size_t>(block) * 2 + 2, 2)), "09 00") << name;
    }
    // The first record written is a placing (type 4) whose picture link is 0, since following it
    // would have led back into the circle.
    EXPECT_EQ(hex(bytes.substr(8, 6)), "00 00 04 00 00 00");
    EXPECT_EQ(writer->getDataRefDepth(), 0);
    EXPECT_EQ(writer->pictureEmitDepth, 0);
    int reports = 0;
    for (const std::string& message : sentMessages()) {
        reports += message.find("places itself") != std::string::npos;
    }
    // Still the three from the first check: checking the surface, drawing and emitting have
    // repeated none of them.
    EXPECT_EQ(reports, 3);
}

// --- Drawing --------------------------------------------------------------------------------------------------

TEST_F(Pictures, APlacedPictureIsDrawnAtItsPositionZoomedAndTurned) {
    struct Case {
        const char* label;
        int32_t zoom;
        int16_t rotation;
        bool checked;
        std::vector<platform::Point> inked;
        std::vector<platform::Point> blank;
    };
    // The line is 30 long from (100, -100), so plain ink lies between 100 and 130 in row 100. A
    // zoom of 50 doubles the distances, position included, and the line runs from 200 on in row
    // 200, until the check forces 100 again. A turn by 90 degrees sends it upwards from row 100 to
    // about 70.
    const Case cases[] = {
        {"plain", 100, 0, false, {{101, 100}, {128, 100}}, {{100, 80}, {140, 100}}},
        {"zoom 50 until checked", 50, 0, false, {{210, 200}, {250, 200}}, {{110, 100}}},
        {"zoom 50 checked", 50, 0, true, {{101, 100}, {128, 100}}, {{210, 200}}},
        {"turned by 90", 100, 90, true, {{100, 99}, {100, 72}}, {{115, 100}, {100, 120}}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        auto line = std::make_unique<VisLine>();
        line->endX = 30, line->penSize = 1, line->color = "RED";
        picture("Bar", objects(std::move(line)));
        const std::unique_ptr<VisSize> bar = placed("Bar", 100, -100);
        bar->zoom = c.zoom;
        bar->setRotation(c.rotation);
        // Binds without the check, which would reset the zoom and spoil the row that wants to see
        // 50 at work.
        bar->bindPicture();
        if (c.checked) {
            bar->check();
        }
        Canvas canvas(300, 300);
        bar->drawStatic(testView.on(canvas.dc));
        const auto red = static_cast<platform::Color>(colorNameToRgb("RED"));
        for (const platform::Point p : c.inked) {
            EXPECT_TRUE(canvas.near(p.x, p.y, red, 1)) << c.label << " " << p.x << "," << p.y;
        }
        for (const platform::Point p : c.blank) {
            EXPECT_FALSE(canvas.near(p.x, p.y, red, 1)) << c.label << " " << p.x << "," << p.y;
        }
        // The drawing changes the device context for zoom and rotation and has to put everything
        // back, or whatever is drawn next would be scaled or turned as well.
        EXPECT_EQ(canvas.dc.graphicsMode(), platform::GraphicsMode::Compatible) << c.label;
        EXPECT_EQ(canvas.dc.worldTransform(), platform::XForm{}) << c.label;
        EXPECT_EQ(canvas.dc.windowOrg(), (platform::Point{0, 0})) << c.label;
        EXPECT_EQ(canvas.dc.windowExt(), (platform::Size{100, 100})) << c.label;
    }
}

TEST_F(Pictures, AnUnboundPlacedPictureDrawsAndExportsNothing) {
    const std::unique_ptr<VisSize> nowhere = placed("Nowhere", 10, -20);
    Canvas canvas;
    nowhere->drawStatic(testView.on(canvas.dc));
    nowhere->update(testView.on(canvas.dc));
    nowhere->drawDynamic(testView.on(canvas.dc));
    EXPECT_TRUE(canvas.allWhite());
    // Without a picture the rectangle shrinks to the position itself, with no width and no height.
    EXPECT_EQ(nowhere->getRect(testView.state), (platform::Rect{10, -20, 10, -20}));
}

// --- Rectangles -----------------------------------------------------------------------------------------------

TEST_F(Pictures, ThePictureRectangleIsItsObjectsMovedByItsPosition) {
    auto circle = std::make_unique<VisCirc>();
    circle->cenX = 30, circle->cenY = -30, circle->radX = 10, circle->radY = 5;
    VisPict& pump =
        picture("Pump", objects(std::make_unique<VisRect>(0, -10, 20, 10, 1, 0, "RED"), std::move(circle)), {5, 6});
    // The rectangle covers 0 to 20 and -10 to 0, the circle 20 to 40 and -35 to -25, together (0,
    // 0, 40, -35). Moved by (5, 6) that is (5, 6, 45, -29), and the placement below adds its (100,
    // -100) on top.
    EXPECT_EQ(pump.getRect(testView.state), (platform::Rect{5, 6, 45, -29}));
    const std::unique_ptr<VisSize> placedPump = placed("Pump", 100, -100);
    placedPump->bindPicture();
    EXPECT_EQ(placedPump->getRect(testView.state), (platform::Rect{105, -94, 145, -129}));

    VisPict& empty = picture("Hollow");
    // An empty picture answers with a zero rectangle and leaves a note in the log instead of
    // failing.
    EXPECT_EQ(empty.getRect(testView.state), (platform::Rect{0, 0, 0, 0}));
    EXPECT_NE(logText().find("Picture Hollow ist leer\r\n"), std::string::npos);
}

// --- Decoding, attributes, surface kinds and Java -----------------------------------------------------------------

TEST_F(Pictures, PicturesDecodeTheirObjectsOnlyWhereTheyAreShown) {
    struct Case {
        uint16_t mode;
        int32_t lineStart;
    };
    // Decoded, the line's start is 10 after the second picture's position, -3.
    const Case cases[] = {
        {0, 21}, {MODE_EXPORT_CTR, 21}, {MODE_VISUALIZE, 7}, {MODE_EXPORT_JAVA, 7}, {MODE_EXPORT_QHTML, 7}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        auto line = std::make_unique<VisLine>();
        line->staX = 21; // 10 relative
        // The line moves into the picture below, so a plain pointer is kept to look at it later.
        VisLine* inside = line.get();
        VisPict& first = picture("First", {}, {8, -4});
        VisPict& second = picture("Second", objects(std::move(line)), {-6, 2});
        // A left over position that must not be used: a line relative to it would start at 110.
        visState().lastX = 100;
        // Called on the first picture only. The second one is halved too, as the call goes on
        // along the list.
        first.halveCoordinates();
        EXPECT_EQ(first.getPosition(), (platform::Point{4, -2})) << c.mode;
        EXPECT_EQ(second.getPosition(), (platform::Point{-3, 1})) << c.mode;
        EXPECT_EQ(inside->staX, c.lineStart) << c.mode;
    }
}

TEST_F(Pictures, Attributes) {
    VisPict pump;
    pump.setAttr("ID", std::string(150, 'n'));
    pump.setAttr("OffX", "12r");
    pump.setAttr("OffY", "1.5");
    pump.setAttr("BkColor", "LRED");
    pump.setAttr("Other", "1");
    // Of the 150 characters 99 are kept. The offsets are plain numbers here, not doubled
    // coordinates: 12r is read as 12 without a message, 1.5 is cut to 1 and reported. The unknown
    // attribute is passed over silently.
    EXPECT_EQ(pump.getName(), std::string(99, 'n'));
    EXPECT_EQ(pump.getPosition(), (platform::Point{12, 1}));
    EXPECT_EQ(pump.getBkColour(), colorNameToRgb("LRED"));
    const std::vector<std::string> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].substr(sent[0].find('|')), "|VisPict->OffY: only number");
}

// Keeps the context in which it was asked about the surface.
class ContextProbe : public VisObj {
public:
    void checkSurfaceKind(Surface* surface) override {
        // Noted during the call, because the context is put back once the check returns.
        seen.push_back(errHandler().getContextPath());
        VisObj::checkSurfaceKind(surface);
    }
    std::vector<std::string> seen;
};

TEST_F(Pictures, TheObjectsOfAPlacedPictureAreCheckedInThePlacingObjectsContext) {
    auto outerProbe = std::make_unique<ContextProbe>();
    auto innerProbe = std::make_unique<ContextProbe>();
    ContextProbe* outer = outerProbe.get();
    ContextProbe* inner = innerProbe.get();
    picture("Outer", objects(placed("Inner"), std::move(outerProbe)));
    picture("Inner", objects(std::move(innerProbe)));
    std::unique_ptr<VisSize> onSurface = placed("Outer");
    onSurface->setOrigin("model.xml\tSURFACE 1/IPIC 3/");
    errHandler().pushContext("SURFACE 1");
    const std::string before = errHandler().getContextPath();

    // Nothing has been bound before, yet the calls below reach the objects of Outer and Inner.
    // Without a surface they are not asked at all.
    onSurface->checkSurfaceKind(nullptr);
    EXPECT_TRUE(outer->seen.empty());
    Surface surface(Surface::SURFACE_CTR);
    onSurface->checkSurfaceKind(&surface);
    // The context is replaced by the origin of the object that places the picture and not added to
    // the one outside. The inner probe therefore sees just IPIC Inner, and the outer one the
    // origin given to onSurface.
    EXPECT_EQ(inner->seen, std::vector<std::string>{"IPIC Inner"});
    EXPECT_EQ(outer->seen, std::vector<std::string>{"model.xml\tSURFACE 1/IPIC 3/"});
    EXPECT_EQ(errHandler().getContextPath(), before);
    errHandler().popContext();
}

TEST_F(Pictures, APlacedPictureExportsItsPictureAsANestedEntry) {
    picture("Pump", objects(std::make_unique<VisRect>(3, 4, 1, 1, 1, 0, "RED")), {1, 2});
    const std::unique_ptr<VisObj> first = chain(objects(placed("Pump", 10, 20), placed("Nowhere", 5, 5)));
    first->check();
    RecordingJava java;
    java.offsetX = 100;
    java.setLastObject("v_0");
    first->emitJava(&java);
    first->getNext()->emitJava(&java);
    const std::string red = std::to_string(javaRgb(colorNameToRgb("RED")));
    // The rectangle's own corner is added and the positions are taken off the offset: 100 - 10 - 1
    // + 3 = 92 and 0 - 20 - 2 + 4 = -18. Afterwards both offsets are back at their old values.
    EXPECT_EQ(java.entries,
              (std::vector<std::string>{"rect 92 -18 " + red + " 1 1 0", "picture  null", "picture v_1 pict"}));
    EXPECT_EQ(java.offsetX, 100);
    EXPECT_EQ(java.offsetY, 0);
}

TEST_F(Pictures, EachPictureStartsItsOwnListOfParts) {
    // Only the rectangles' and pictures' rows: each entry's name and the part it links to.
    dir.write("java.txt", "###37 part $1 after $2\r\n###25 picture $1 parts from $3\r\n");
    picture("A", objects(smallRect()));
    picture("B", objects(smallRect(), smallRect()));
    const std::unique_ptr<VisObj> first = chain(objects(placed("A"), placed("B")));
    first->check();
    {
        // The exporter lives in a block of its own, so it is finished before the file it writes is
        // read.
        JavaExportFiles java;
        first->emitJava(&java);
        first->getNext()->emitJava(&java);
    }
    // The numbers run on through both pictures, but the links do not: p_2 starts with null again
    // instead of following p_0, and each picture names its own last part.
    EXPECT_EQ(dir.read("visdata.java"), "part p_0 after null\r\npicture pict_1 parts from p_0\r\n"
                                        "part p_2 after null\r\npart p_3 after p_2\r\n"
                                        "picture pict_4 parts from p_3\r\n");
}

// A picture placed in a picture belongs to it: the outer picture keeps its own parts before and
// after it and names the placing, which does not join the objects of the surface around.
TEST_F(Pictures, APicturePlacedInAPictureBelongsToIt) {
    dir.write("java.txt", "###37 part $1 after $2\r\n###25 picture $1 placed $2 parts from $3\r\n"
                          "###29 placing $1 after $2 of $3\r\n");
    picture("Inner", objects(smallRect()));
    picture("Outer", objects(smallRect(), placed("Inner"), placed("Inner"), smallRect()));
    // Binds the placings of Inner inside Outer. The check of the surface chain further down sees
    // to the two outer ones.
    visPictures().head()->check();
    const std::unique_ptr<VisObj> first = chain(objects(placed("Outer"), placed("Inner")));
    first->check();
    {
        JavaExportFiles java;
        first->emitJava(&java);
        first->getNext()->emitJava(&java);
    }
    // Part p_5 follows p_0, so the list of Outer is taken up again after the parts of Inner, p_1
    // and p_3. Outer names v_2, its last placing, and the surface starts afresh with v_3 after
    // null, followed by v_4. Inner is written out anew for each placing.
    EXPECT_EQ(dir.read("visdata.java"), "part p_0 after null\r\n"
                                        "part p_1 after null\r\npicture pict_2 placed null parts from p_1\r\n"
                                        "placing v_1 after null of pict_2\r\n"
                                        "part p_3 after null\r\npicture pict_4 placed null parts from p_3\r\n"
                                        "placing v_2 after v_1 of pict_4\r\n"
                                        "part p_5 after p_0\r\npicture pict_6 placed v_2 parts from p_5\r\n"
                                        "placing v_3 after null of pict_6\r\n"
                                        "part p_7 after null\r\npicture pict_8 placed null parts from p_7\r\n"
                                        "placing v_4 after v_3 of pict_8\r\n");
}

} // namespace

namespace {

// A controller bitmap of the file, at (4, 6) in the controller's encoded form.
std::unique_ptr<VisBitmap> controllerBitmap(const std::string& file) {
    auto bitmap = std::make_unique<VisBitmap>(VisBitmap::controllerKind);
    bitmap->setAttr("Filename", file, true);
    bitmap->setAttr("PosX", "4", true);
    bitmap->setAttr("PosY", "6", true);
    return bitmap;
}

TEST_F(Pictures, ASecondPictureOfANameIsReportedWhereItIsDefined) {
    errHandler().setSystemLanguage(1);
    VisPict first;
    first.setAttr("ID", "Pump");
    errHandler().pushContext("second");
    VisPict second;
    // The report comes while the ID is being set, under the context pushed just before, so it
    // points to the second definition. The name is kept all the same.
    second.setAttr("ID", "Pump");
    VisPict other;
    other.setAttr("ID", "Valve");
    EXPECT_EQ(second.getName(), "Pump");
    const std::vector<std::string> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1U) << testing::PrintToString(sent);
    EXPECT_EQ(sent[0], "???\tSDL/second/|Multiple pict Pump");
}

TEST_F(Pictures, AnUnplacedBuiltInPictureIsWrittenWithItsBitmapsMarkedUsed) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    picture("PcInfo", objects(controllerBitmap("info.bmp"), smallRect()));
    picture("Other", objects(controllerBitmap("other.bmp")));
    visPictures().head()->check();
    // The bitmap was put in first, so the head of the picture's chain is that bitmap and the cast
    // holds.
    const auto* shown = static_cast<const VisBitmap*>(visPictures().find("PcInfo")->getChain());
    const auto* unused = static_cast<const VisBitmap*>(visPictures().find("Other")->getChain());
    EXPECT_TRUE(shown->isUsed());
    EXPECT_FALSE(unused->isUsed());

    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        p->emitC(writer.get());
    }
    EXPECT_GE(visPictures().find("PcInfo")->getBinDataOffset(), 0);
    EXPECT_GE(shown->getBinDataOffset(), 0);
    // A negative block number means that nothing was written for it.
    EXPECT_LT(unused->getBinDataOffset(), 0);

    std::u16string text;
    visPictures().writeUnusedBitmaps(text);
    // The bitmap of PcInfo is marked as used and therefore missing from the list. The other one is
    // named under bmp because the tool folder is unset.
    EXPECT_EQ(text, u"bmp\\other.bmp\r\n");
}

TEST_F(Pictures, WithoutBitmapExportNoDefineIsWrittenAndControllerBitmapsCarryNoData) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    struct Case {
        const char* displays;
        std::vector<int32_t> expBmp;
        bool define;
    };
    // The displays decide about the define alone. The record of the bitmap is the same in all
    // three cases.
    const Case cases[] = {
        {"none", {}, false},
        {"not exporting", {0}, false},
        {"exporting", {1}, true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        visobjtest::registerDisplays(c.expBmp);
        picture("PcBack", objects(controllerBitmap("back.bmp")));
        visPictures().head()->check();
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(visobjtest::shortLittle);
        visPictures().head()->emitC(writer.get());
        // The bitmap's record first, then the picture's holding it.
        const std::string written = writtenAfterTwoBlocks(*writer);
        // Twelve bytes as two digits each with eleven blanks between them make 35 characters, the
        // length of the bitmap's record.
        EXPECT_EQ(written.substr(0, 35), "00 00 07 00 08 00 0c 00 00 00 00 00") << c.displays;
        EXPECT_EQ(writer->projectIo().find("#define PICT_PcBack\t") != std::string::npos, c.define) << c.displays;
    }
}

} // namespace
