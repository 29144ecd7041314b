/*
 * Exercises the drawable shapes end to end: attribute text to stored numbers, copies, pixels on a
 * canvas, bounding rectangles, binary target records with their C declarations, and Java entries.
 * Attribute parsing leaves many coordinates in an encoded form, and halveCoordinates later turns
 * them into real positions through the shared last position in visState(), so a shape's result
 * depends on what was decoded before it. Most tests are tables of cases run in a loop, with
 * expected values worked out by hand and a label to identify the failing row. Where messages or
 * written bytes are compared per row, a CaseRun is opened for that row. Logical y grows upwards,
 * so with the default mapping a shape at y = -100 appears in pixel row 100.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/shapes/VisArc.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/fields/VisMElemArray.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisSetPos.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/surface/VisState.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using visobjtest::Canvas;
using visobjtest::hex;
using visobjtest::longBig;
using visobjtest::longLittle;
using visobjtest::RecordingJava;
using visobjtest::shortBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

// Adds nothing to RunTest; it gives the fixture tests below a suite name of their own.
class BasicShapes : public RunTest {};

// Looks the keyword up with the same table the colour names belong to, so the pixel tests check
// which colour is used where and not the RGB value behind the name. The Java test at the end pins
// one value as a number.
Color colourOf(const char* keyword) {
    return static_cast<Color>(colorNameToRgb(keyword));
}

// --- Attributes ----------------------------------------------------------------------------------------

TEST_F(BasicShapes, RelativeCoordinatesCountFromTheLastDecodedPosition) {
    // The encoding packs a flag into the lowest bit: an absolute n is stored as 2 * n and a
    // relative one, with the suffix r, as 2 * n + 1. So "10r" becomes 21, "5r" becomes 11 and "-7"
    // becomes -14.
    VisLine line;
    line.setAttr("StaX", "10r", false);
    line.setAttr("StaY", "-7", false);
    line.setAttr("EndX", "5r", false);
    line.setAttr("EndY", "3r", false);
    EXPECT_EQ(line.staX, 21);
    EXPECT_EQ(line.endX, 11);
    EXPECT_EQ(line.staY, -14);

    // Only the x start needs a base here, because staY is absolute and so replaces the last y by
    // itself.
    visState().lastX = 40;
    // Decoding goes start first, then end, and moves the last position along. In x: 21 is odd, so
    // 10 + 40 = 50, then 11 gives 5 + 50 = 55. In y: -14 is even and gives -7, then 7 gives 3 + -7
    // = -4. Swapping the two points would change both results.
    line.halveCoordinates();
    EXPECT_EQ(line.staX, 50);
    EXPECT_EQ(line.endX, 55);
    EXPECT_EQ(line.staY, -7);
    EXPECT_EQ(line.endY, -4);
    // The end point is left behind as the base for whatever is decoded next.
    EXPECT_EQ(visState().lastX, 55);
    EXPECT_EQ(visState().lastY, -4);
}

// Checks for several kinds which fields are decoded and whether the shared last position moves.
// The sizes and radii of 9 must come back as 9 although they are odd, since only positions carry
// the relative flag.
TEST_F(BasicShapes, EachKindDecodesItsPositionsInOrder) {
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<VisObj>()> make;
        std::function<std::vector<int32_t>(VisObj&)> positions;
        std::vector<int32_t> decoded;
    };
    // Encoded: 2 * 6 + 1 (6 relative) and -2 * 3 (-3 absolute).
    const Case cases[] = {
        {"rect",
         [] {
             auto o = std::make_unique<VisRect>();
             o->posX = 13, o->posY = -6, o->sizeX = 9;
             return o;
         },
         [](VisObj& o) {
             auto& r = static_cast<VisRect&>(o);
             return std::vector<int32_t>{r.posX, r.posY, r.sizeX};
         },
         {46, -3, 9}},
        {"circle",
         [] {
             auto o = std::make_unique<VisCirc>();
             o->cenX = 13, o->cenY = -6, o->radX = 9;
             return o;
         },
         [](VisObj& o) {
             auto& c = static_cast<VisCirc&>(o);
             return std::vector<int32_t>{c.cenX, c.cenY, c.radX};
         },
         {46, -3, 9}},
        {"placed picture",
         [] {
             auto o = std::make_unique<VisSize>();
             o->xPos = 13, o->yPos = -6;
             return o;
         },
         [](VisObj& o) {
             auto& s = static_cast<VisSize&>(o);
             return std::vector<int32_t>{s.xPos, s.yPos};
         },
         {46, -3}},
        {"cursor setter",
         [] {
             auto o = std::make_unique<VisSetPos>();
             o->posX = 13, o->posY = -6;
             return o;
         },
         [](VisObj& o) {
             auto& s = static_cast<VisSetPos&>(o);
             return std::vector<int32_t>{s.posX, s.posY};
         },
         {46, -3}},
        {"arc (never decoded)",
         [] {
             // Arcs and fills keep their raw numbers through halveCoordinates, so 13 stays 13 and
             // the last position stays at 40 for the object behind them.
             auto o = std::make_unique<VisArc>();
             o->cenX = 13, o->cenY = -6;
             return o;
         },
         [](VisObj& o) {
             auto& a = static_cast<VisArc&>(o);
             return std::vector<int32_t>{a.cenX, a.cenY};
         },
         {13, -6}},
        {"fill (never decoded)",
         [] {
             auto o = std::make_unique<VisFill>();
             o->posX = 13, o->posY = -6;
             return o;
         },
         [](VisObj& o) {
             auto& f = static_cast<VisFill&>(o);
             return std::vector<int32_t>{f.posX, f.posY};
         },
         {13, -6}},
    };
    for (const Case& c : cases) {
        // The last position is shared state that the previous row has moved, so it is set again
        // before each decode. With 40 as the base, the encoded 13 becomes 6 + 40 = 46.
        visState().lastX = 40;
        visState().lastY = 0;
        // The object is decoded, then the line behind it continues from its last position.
        std::unique_ptr<VisObj> object = c.make();
        auto line = std::make_unique<VisLine>();
        line->staX = 1; // 0 relative
        // The raw pointer is taken before the line is moved into the chain; the object owns it
        // from then on, and the pointer stays valid as long as the object lives.
        VisLine* follower = line.get();
        object->setNext(std::move(line));
        // One call on the head decodes the whole chain, which is why the follower can be checked
        // without a call of its own.
        object->halveCoordinates();
        EXPECT_EQ(c.positions(*object), c.decoded) << c.kind;
        // A start of "0 relative" simply reads out the last x: 46 behind a kind that decodes its
        // position, 40 behind an arc or a fill. The size test and the 46 test both pick out the
        // decoding kinds.
        EXPECT_EQ(follower->staX, c.decoded.size() == 3 || c.decoded[0] == 46 ? 46 : 40) << c.kind;
    }
}

// Text with the suffix s is stored as 32770 whether or not the surface admits it; the flag only
// decides if a message goes out. Ordinary numbers are unaffected: "12" gives 24, "-3" gives -6 and
// "4r" gives 2 * 4 + 1 = 9. Note that the digits in "12s" do not influence the stored value.
TEST_F(BasicShapes, ThePositionOfTheControllerIsAdmittedOnlyOnControllerSurfaces) {
    struct Case {
        const char* text;
        bool controllerForm;
        int32_t stored;
        bool reported;
    };
    const Case cases[] = {
        {"-s", false, 32770, true}, {"-s", true, 32770, false}, {"12s", false, 32770, true},
        {"12", false, 24, false},   {"-3", false, -6, false},   {"4r", false, 9, false},
    };
    for (const Case& c : cases) {
        // Messages are counted per row, so the run has to be opened inside the loop, before the
        // attribute is set.
        const CaseRun caseRun(lineSink);
        VisRect rect;
        rect.setAttr("PosX", c.text, c.controllerForm);
        EXPECT_EQ(rect.posX, c.stored) << c.text;
        const std::vector<std::string> sent = sentMessages();
        if (c.reported) {
            // This must be an assertion that stops the test, because the next lines index the
            // first message.
            ASSERT_EQ(sent.size(), 1U) << c.text;
            const std::string text = errHandler().formatMessage(142, "No -s in Vis");
            // Only the end of the message is compared, so whatever is put in front of the
            // formatted text does not matter here.
            EXPECT_EQ(sent[0].substr(sent[0].size() - text.size()), text) << c.text;
        } else {
            EXPECT_TRUE(sent.empty()) << c.text;
        }
    }
}

// Uses plain TEST and a separate suite name because the function needs no fixture, and GoogleTest
// does not allow TEST and TEST_F in one suite. The rows fix the edges: a lone sign counts as a
// number, trailing blanks are accepted, blanks alone or no text are not, a sign inside the digits
// is refused, and one suffix at most is allowed, and only when the caller asks for coordinates.
TEST(BasicShapesNumberText, SignsDigitsAndTheCoordinateSuffixes) {
    const struct {
        const char* text;
        bool coordinate;
        bool number;
    } cases[] = {
        {"-", false, true},    {"-s", true, true},    {"-s", false, false},  {"12r", true, true},
        {"12r", false, false}, {"+7  ", false, true}, {"   ", false, false}, {"", true, false},
        {"1-2", false, false}, {"12rs", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isIntegerText(c.text, c.coordinate), c.number) << c.text << " " << c.coordinate;
    }
}

// A malformed number is reported but never dropped: the leading digits are kept, and text without
// any gives 0. Each helper below builds a fresh object, sets one attribute and returns the field
// it should have changed, so rows cannot influence one another.
TEST_F(BasicShapes, NumberChecksReportTheirTextAndKeepTheLeadingNumber) {
    struct Case {
        const char* kind;
        const char* attribute;
        const char* value;
        std::function<int32_t(const char*, const char*)> set;
        int32_t stored;
        const char* message; // empty: nothing reported
    };
    // The field to return is chosen by the first letter of the attribute name, so a new row with
    // another attribute needs this choice extended, or it would read staX.
    const auto line = [](const char* name, const char* value) {
        VisLine o;
        o.setAttr(name, value, false);
        return name[0] == 'P' ? o.penSize : o.staX;
    };
    const auto rect = [](const char* name, const char* value) {
        VisRect o;
        o.setAttr(name, value, false);
        return name[0] == 'S' ? o.sizeY : o.penSize;
    };
    // Reads the raw fields, which hold the number as written, and not xPos and yPos, which hold
    // the encoded form. That is why "12q" is expected as 12 and not as 24.
    const auto placed = [](const char* name, const char* value) {
        VisSize o;
        o.setAttr(name, value, false);
        return name[0] == 'X' ? o.rawX : o.rawY;
    };
    const auto setPos = [](const char* name, const char* value) {
        VisSetPos o;
        o.setAttr(name, value, false);
        return o.posY;
    };
    const auto fill = [](const char* name, const char* value) {
        VisFill o;
        o.setAttr(name, value, false);
        return o.posX;
    };
    const auto circle = [](const char* name, const char* value) {
        VisCirc o;
        o.setAttr(name, value, false);
        return o.cenX;
    };
    // This kind keeps its positions as text, so the length stands in for a number: "zz" is stored
    // whole, giving 2, even though it is reported.
    const auto array = [](const char* name, const char* value) {
        VisMElemArray o;
        o.setAttr(name, value);
        return static_cast<int32_t>(o.xpos.size());
    };
    // The suffix r is allowed for coordinates and for the rectangle's size but not for PenSize,
    // where "3r" is reported and 3 is kept. A coordinate is still doubled after a report, so "1x"
    // in StaX gives 2. The circle stands apart: "abc" gives 0 without a message. The name inside a
    // message can differ from the attribute, as xpos for XPos and VisElemArray for the array show.
    const Case cases[] = {
        {"line", "PenSize", "3a", line, 3, "VisLine->PenSize: only number"},
        {"line", "PenSize", "3r", line, 3, "VisLine->PenSize: only number"},
        {"line", "StaX", "1x", line, 2, "VisLine->StaX: only number"},
        {"line", "StaX", "7r", line, 15, ""},
        {"rect", "SizeY", "-20r", rect, -20, ""},
        {"rect", "SizeY", "q", rect, 0, "VisRect->SizeY: only number"},
        {"rect", "PenSize", "2r", rect, 2, "VisRect->PenSize: only number"},
        {"placed picture", "XPos", "12q", placed, 12, "VisSize->xpos: only number"},
        {"placed picture", "YPos", "-4 ", placed, -4, ""},
        {"cursor setter", "PosY", "a", setPos, 0, "VisSetPos->PosY: only number"},
        {"fill", "PosX", "5b", fill, 5, "VisFill->PosX: only number"},
        {"fill", "PosX", "5s", fill, 5, ""},
        {"circle", "CenX", "abc", circle, 0, ""},
        {"element array", "xpos", "zz", array, 2, "VisElemArray->xpos: only number"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const std::string label = std::string(c.kind) + " " + c.attribute + "=" + c.value;
        EXPECT_EQ(c.set(c.attribute, c.value), c.stored) << label;
        const std::vector<std::string> sent = sentMessages();
        // An empty expectation means silence, so the row ends here, before the code that needs a
        // first message.
        if (*c.message == '\0') {
            EXPECT_TRUE(sent.empty()) << label;
            continue;
        }
        ASSERT_EQ(sent.size(), 1U) << label;
        // The leading bar anchors the comparison at the start of the message's last field, so
        // extra text directly before the kind's name would be noticed.
        const std::string expected = std::string("|") + c.message;
        EXPECT_EQ(sent[0].substr(sent[0].size() - expected.size()), expected) << label;
    }
}

TEST_F(BasicShapes, AttributesAreStoredAsTheKindsRead) {
    VisLine line;
    line.setAttr("Color", "LRED", false);
    line.setAttr("Type", "2", false);
    // Attribute names are case sensitive: this lower-case one is ignored and the 2 set before it
    // survives.
    line.setAttr("type", "1", false);
    EXPECT_EQ(line.color, "LRED");
    EXPECT_EQ(line.lineType, 2);

    VisSize placed;
    // An ID is cut at 99 characters, so 120 go in and 99 come out. A lookup by a longer name would
    // compare against the shortened one.
    placed.setAttr("ID", std::string(120, 'p'), false);
    // One attribute feeds two fields: xPos gets the encoded 2 * 7 + 1 = 15 and rawX the plain 7.
    placed.setAttr("XPos", "7r", false);
    placed.setAttr("Zoom", "50", false);
    placed.setAttr("Rot", "90", false);
    EXPECT_EQ(placed.id, std::string(99, 'p'));
    EXPECT_EQ(placed.xPos, 15);
    EXPECT_EQ(placed.rawX, 7);
    EXPECT_EQ(placed.zoom, 50);
    EXPECT_EQ(placed.getRotation(), 90);

    VisFill fill;
    // The fill encodes the relative form, 5r to 11, yet keeps the plain -5 of the next line as -5
    // where a line or rectangle would store -10. This fits with halveCoordinates leaving fills
    // alone.
    fill.setAttr("PosX", "5r", true);
    fill.setAttr("PosY", "-5", false);
    EXPECT_EQ(fill.posX, 11);
    EXPECT_EQ(fill.posY, -5);

    VisSetPos setPos;
    setPos.setAttr("DID", "d17", false);
    // The identifier lands in the kind's own field; the one returned by getDid belongs elsewhere
    // and stays unset.
    EXPECT_EQ(setPos.debugId, "d17");
    EXPECT_EQ(setPos.getDid(), "");

    VisArc arc;
    // Each value is the length of its own attribute name, so "CenX" gets "4r" and "StaGrad" gets
    // "7r". The arc reads the number, ignores the suffix and does not double, hence plain fours
    // and sevens.
    for (const char* name : {"CenX", "CenY", "RadX", "RadY", "StaGrad", "EndGrad", "PenSize"}) {
        arc.setAttr(name, std::to_string(std::string_view(name).size()) + "r");
    }
    EXPECT_EQ((std::vector<int32_t>{arc.cenX, arc.cenY, arc.radX, arc.radY, arc.staGrad, arc.endGrad, arc.penSize}),
              (std::vector<int32_t>{4, 4, 4, 4, 7, 7, 7}));
    EXPECT_EQ(arc.fill, 0);
}

// --- Copies ---------------------------------------------------------------------------------------------

TEST_F(BasicShapes, CopiesHaveAFreshBasePartAndEveryField) {
    // Created out here and captured by reference below, because std::function needs a copyable
    // callable and a lambda owning a unique_ptr is not one. The picture is moved away on first
    // use, so that row's make may run only once.
    auto picture = std::make_unique<VisPict>("Pump", platform::Point{}, 0);
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<VisObj>()> make;
        std::function<bool(const VisObj&, const VisObj&)> sameFields;
    };
    const Case cases[] = {
        {"line",
         [] {
             auto o = std::make_unique<VisLine>();
             o->staX = 1, o->staY = 2, o->endX = 3, o->endY = 4, o->penSize = 5, o->color = "RED", o->lineType = 2;
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisLine&>(a);
             auto& y = static_cast<const VisLine&>(b);
             return x.staX == y.staX && x.staY == y.staY && x.endX == y.endX && x.endY == y.endY &&
                    x.penSize == y.penSize && x.color == y.color && x.lineType == y.lineType;
         }},
        {"rect", [] { return std::make_unique<VisRect>(1, 2, 3, 4, 5, 6, "BLUE"); },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisRect&>(a);
             auto& y = static_cast<const VisRect&>(b);
             return x.posX == y.posX && x.posY == y.posY && x.sizeX == y.sizeX && x.sizeY == y.sizeY &&
                    x.penSize == y.penSize && x.fillMode == y.fillMode && x.color == y.color;
         }},
        {"circle",
         [] {
             auto o = std::make_unique<VisCirc>();
             o->cenX = 1, o->cenY = 2, o->radX = 3, o->radY = 4, o->penSize = 5, o->fillMode = 1, o->color = "RED";
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisCirc&>(a);
             auto& y = static_cast<const VisCirc&>(b);
             return x.cenX == y.cenX && x.cenY == y.cenY && x.radX == y.radX && x.radY == y.radY &&
                    x.penSize == y.penSize && x.fillMode == y.fillMode && x.color == y.color;
         }},
        {"arc",
         [] {
             auto o = std::make_unique<VisArc>();
             o->cenX = 1, o->radY = 4, o->staGrad = 5, o->endGrad = 6, o->penSize = 7, o->color = "RED";
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisArc&>(a);
             auto& y = static_cast<const VisArc&>(b);
             return x.cenX == y.cenX && x.radY == y.radY && x.staGrad == y.staGrad && x.endGrad == y.endGrad &&
                    x.penSize == y.penSize && x.color == y.color;
         }},
        {"fill",
         [] {
             auto o = std::make_unique<VisFill>();
             o->posX = 1, o->posY = 2, o->color = "RED";
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisFill&>(a);
             auto& y = static_cast<const VisFill&>(b);
             return x.posX == y.posX && x.posY == y.posY && x.color == y.color;
         }},
        {"placed picture",
         [&] {
             auto o = std::make_unique<VisSize>();
             o->setAttr("ID", "Pump", false);
             o->xPos = 1, o->yPos = 2, o->rawX = 3, o->rawY = 4, o->zoom = 50;
             o->setRotation(90);
             // The picture has to be in the list before bindPicture is called, since binding finds
             // it there by the ID "Pump". In the other order the pointer would stay null and the
             // comparison below would fail.
             visPictures().append(std::move(picture));
             o->bindPicture();
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisSize&>(a);
             auto& y = static_cast<const VisSize&>(b);
             // The copy points to the same picture and does not get one of its own. The null check
             // at the end keeps two unbound objects from passing as equal.
             return x.id == y.id && x.xPos == y.xPos && x.yPos == y.yPos && x.rawX == y.rawX && x.rawY == y.rawY &&
                    x.zoom == y.zoom && x.getRotation() == y.getRotation() && x.getPicture() == y.getPicture() &&
                    y.getPicture() != nullptr;
         }},
        {"cursor setter",
         [] {
             auto o = std::make_unique<VisSetPos>();
             o->debugId = "d1", o->posX = 1, o->posY = 2;
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisSetPos&>(a);
             auto& y = static_cast<const VisSetPos&>(b);
             return x.debugId == y.debugId && x.posX == y.posX && x.posY == y.posY;
         }},
        {"element array",
         [] {
             auto o = std::make_unique<VisMElemArray>();
             const char* names[] = {"ID",      "DID",      "xpos",      "ypos",      "Option",
                                    "ActLine", "ElemList", "FreigElem", "ModulList", "Darstellungsart"};
             // Each attribute gets its own name plus "1", so ten different texts are stored and a
             // copy that mixes up two fields is detected.
             for (const char* name : names) {
                 o->setAttr(name, std::string(name) + "1");
             }
             return o;
         },
         [](const VisObj& a, const VisObj& b) {
             auto& x = static_cast<const VisMElemArray&>(a);
             auto& y = static_cast<const VisMElemArray&>(b);
             const std::vector<std::string> xs{x.id,      x.debugId,  x.xpos,      x.ypos,      x.option,
                                               x.actLine, x.elemList, x.freigElem, x.modulList, x.darstellungsart};
             const std::vector<std::string> ys{y.id,      y.debugId,  y.xpos,      y.ypos,      y.option,
                                               y.actLine, y.elemList, y.freigElem, y.modulList, y.darstellungsart};
             // Two sets of unset fields would be equal as well, so one value is checked to show
             // that the attributes really arrived.
             return xs == ys && xs[9] == "Darstellungsart1";
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VisObj> source = c.make();
        // Sets the base part to values a new object would not have. Of these only the origin may
        // reach the copy; the offset, the visibility and the successor must fall back to those of
        // a fresh object.
        source->setOrigin(std::string("origin of ") + c.kind);
        source->setBinDataOffset(12);
        source->setVisible(0);
        source->setNext(std::make_unique<VisFill>());
        const std::unique_ptr<VisObj> copy = cloneVisObj(*source, nullptr);
        ASSERT_NE(copy, nullptr) << c.kind;
        EXPECT_EQ(copy->getType(), source->getType()) << c.kind;
        EXPECT_TRUE(c.sameFields(*source, *copy)) << c.kind;
        EXPECT_EQ(copy->getOrigin(), source->getOrigin()) << c.kind;
        // The successor is not cloned along with the object, so copying a chain means linking the
        // copies separately.
        EXPECT_EQ(copy->getNext(), nullptr) << c.kind;
        EXPECT_EQ(copy->getVisible(), 1) << c.kind;
        EXPECT_EQ(copy->getEnabled(), 1) << c.kind;
        // A carried-over offset of 12 would make the copy pass for already written, and its own
        // record would then be missing from the output.
        EXPECT_EQ(copy->getBinDataOffset(), VisObj::noBinData) << c.kind;
    }
}

// --- Drawing ----------------------------------------------------------------------------------------------

TEST_F(BasicShapes, AFramedRectangleIsFilledInsetByTwo) {
    Canvas canvas;
    // The arguments are position, size, pen size, fill mode and colour. The rectangle covers x 20
    // to 80 and y -100 to -60, which is rows 60 to 100.
    VisRect rect(20, -100, 60, 40, 1, 3, "RED");
    rect.drawStatic(testView.on(canvas.dc));
    const Color red = colourOf("RED");
    EXPECT_EQ(canvas.at(50, 80), red);
    // Three pixels in from the lower left corner, just inside the inset of two.
    EXPECT_EQ(canvas.at(23, 97), red);
    // Outside the inset fill: the corner pixels of the rectangle are not filled.
    EXPECT_NE(canvas.at(20, 99), red);
    EXPECT_NE(canvas.at(79, 61), red);
    EXPECT_NE(canvas.at(50, 101), red);

    Canvas outlined;
    // Mode 0 draws the outline alone, so the left edge is red and the middle is not.
    VisRect plain(20, -100, 60, 40, 1, 0, "RED");
    plain.drawStatic(testView.on(outlined.dc));
    EXPECT_EQ(outlined.at(20, 80), red);
    EXPECT_NE(outlined.at(50, 80), red);

    Canvas filled;
    // Mode 1 fills right up to the edge: the corner pixel that stayed free in mode 3 is now red.
    VisRect full(20, -100, 60, 40, 1, 1, "RED");
    full.drawStatic(testView.on(filled.dc));
    EXPECT_EQ(filled.at(20, 99), red);
    EXPECT_EQ(filled.at(50, 80), red);
}

// Drawing changes the object: a negative size is turned positive and the position moves to the
// other side. For example, y 100 with height -20 becomes y 80 with height 20. The covered area
// must not change, so getRect has to give the same answer before and after.
TEST_F(BasicShapes, ANegativeSizeIsNormalisedAndKept) {
    struct Case {
        int32_t posX, posY, sizeX, sizeY;
        int32_t drawnX, drawnY, width, height;
    };
    const Case cases[] = {
        {20, 100, 40, -20, 20, 80, 40, 20},
        {100, 60, -20, 30, 80, 60, 20, 30},
        {20, 60, 40, 30, 20, 60, 40, 30},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        // Logical y 150 is the top row.
        canvas.dc.setWindowOrg(0, 150);
        VisRect rect(c.posX, c.posY, c.sizeX, c.sizeY, 1, 1, "BLUE");
        const platform::Rect before = rect.getRect(testView.state);
        rect.drawStatic(testView.on(canvas.dc));
        EXPECT_EQ((std::vector<int32_t>{rect.posX, rect.posY, rect.sizeX, rect.sizeY}),
                  (std::vector<int32_t>{c.drawnX, c.drawnY, c.width, c.height}));
        EXPECT_EQ(rect.getRect(testView.state), before);
        const Color blue = colourOf("BLUE");
        // Rows: logical y maps to 150 - y.
        EXPECT_EQ(canvas.at(c.drawnX + 1, 150 - c.drawnY - 1), blue) << c.posX << " " << c.posY;
        EXPECT_NE(canvas.at(c.drawnX + 1, 150 - c.drawnY + 1), blue) << c.posX << " " << c.posY;
        EXPECT_NE(canvas.at(c.drawnX - 2, 150 - c.drawnY - 1), blue) << c.posX << " " << c.posY;
        EXPECT_EQ(canvas.at(c.drawnX + c.width - 1, 150 - (c.drawnY + c.height) + 1), blue);
    }
}

TEST_F(BasicShapes, LineTypes) {
    const Color blue = colourOf("BLUE");
    const Color grey = 0x808080;
    {
        Canvas canvas;
        VisLine line;
        // Line type 2 adds a grey shadow. The pen is three wide, so the shadow is looked for at
        // row 150 - 3 = 147, and the opposite side at 153 must stay free of it.
        line.staX = 10, line.staY = -150, line.endX = 190, line.endY = -150, line.penSize = 3, line.lineType = 2;
        line.color = "BLUE";
        line.drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(canvas.at(100, 150), blue);
        // The shadow lies PenSize above a line that is not vertical.
        EXPECT_EQ(canvas.at(100, 147), grey);
        EXPECT_NE(canvas.at(100, 153), grey);
    }
    {
        Canvas canvas;
        VisLine line;
        line.staX = 100, line.staY = -20, line.endX = 100, line.endY = -200, line.penSize = 3, line.lineType = 2;
        line.color = "BLUE";
        line.drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(canvas.at(100, 100), blue);
        // A vertical line's shadow lies PenSize to the left.
        EXPECT_EQ(canvas.at(97, 100), grey);
    }
    {
        Canvas canvas;
        VisLine line;
        // Type 1 is a broken line without a shadow. The dash pattern itself is not fixed; the scan
        // stays two pixels clear of both ends and only demands a fair amount of both ink and gaps.
        line.staX = 10, line.staY = -20, line.endX = 190, line.endY = -20, line.penSize = 1, line.lineType = 1;
        line.color = "BLUE";
        line.drawStatic(testView.on(canvas.dc));
        int inked = 0;
        int gaps = 0;
        for (int x = 12; x < 188; ++x) {
            (canvas.at(x, 20) == blue ? inked : gaps) += 1;
        }
        EXPECT_GT(inked, 20);
        EXPECT_GT(gaps, 10);
        EXPECT_FALSE(canvas.near(100, 25, grey, 3));
    }
}

TEST_F(BasicShapes, AnArcRunsCounterClockwiseFromItsStartToItsEnd) {
    Canvas canvas;
    VisArc arc;
    // Angles are in degrees with 0 on the right. The centre is pixel (120, 130), so 0 degrees is
    // at (220, 130) and 90 at (120, 30). For 45 degrees both offsets are 100 * 0.707, about 71,
    // which gives (191, 59).
    arc.cenX = 120, arc.cenY = -130, arc.radX = 100, arc.radY = 100, arc.staGrad = 0, arc.endGrad = 90;
    arc.penSize = 1;
    arc.color = "RED";
    arc.drawStatic(testView.on(canvas.dc));
    const Color red = colourOf("RED");
    EXPECT_TRUE(canvas.near(220, 130, red));
    EXPECT_TRUE(canvas.near(120, 30, red));
    // 45 degrees lies on the arc; 135 and 270 do not.
    EXPECT_TRUE(canvas.near(191, 59, red));
    EXPECT_FALSE(canvas.near(49, 59, red));
    EXPECT_FALSE(canvas.near(120, 230, red));
}

TEST_F(BasicShapes, CirclesAndFills) {
    const Color green = colourOf("GREEN");
    const Color yellow = colourOf("YELLOW");
    const Color black = colourOf("BLACK");
    Canvas canvas;
    VisCirc circle;
    circle.cenX = 50, circle.cenY = -50, circle.radX = 20, circle.radY = 20, circle.penSize = 1, circle.fillMode = 1;
    circle.color = "GREEN";
    circle.drawStatic(testView.on(canvas.dc));
    // Copied after the circle has been drawn, so only centre and fill mode differ. The ring's left
    // rim is at 150 - 20 = 130 and its middle must stay empty.
    VisCirc ring = circle;
    ring.cenX = 150, ring.fillMode = 0;
    ring.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(canvas.at(50, 50), green);
    EXPECT_EQ(canvas.at(50, 35), green);
    EXPECT_NE(canvas.at(75, 50), green);
    EXPECT_NE(canvas.at(150, 50), green);
    EXPECT_TRUE(canvas.near(130, 50, green));

    // The frame must be drawn before the fill, because it is the boundary that stops the fill from
    // spreading. It encloses columns 20 to 80 and rows 160 to 220, and the fill starts in the
    // middle at (50, 190).
    VisRect frame(20, -220, 60, 60, 1, 0, "BLACK");
    frame.drawStatic(testView.on(canvas.dc));
    VisFill fill;
    fill.posX = 50, fill.posY = -190, fill.color = "YELLOW";
    fill.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(canvas.at(30, 170), yellow);
    EXPECT_EQ(canvas.at(70, 210), yellow);
    EXPECT_EQ(canvas.at(20, 190), black);
    EXPECT_NE(canvas.at(10, 190), yellow);
    EXPECT_NE(canvas.at(150, 190), yellow);
}

// Colour names that stand for no drawing colour, here NON, UNKNOWN and BACKGRND, must leave the
// canvas untouched. Filled and shadowed variants are used on purpose, so that the fill and the
// grey shadow are suppressed along with the outline.
TEST_F(BasicShapes, TheColourNoneDrawsNothing) {
    std::vector<std::unique_ptr<VisObj>> shapes;
    shapes.push_back(std::make_unique<VisRect>(20, -100, 60, 40, 1, 3, "NON"));
    auto line = std::make_unique<VisLine>();
    line->staX = 10, line->staY = -50, line->endX = 100, line->penSize = 3, line->lineType = 2, line->color = "NON";
    shapes.push_back(std::move(line));
    auto circle = std::make_unique<VisCirc>();
    circle->cenX = 50, circle->cenY = -50, circle->radX = 10, circle->radY = 10, circle->fillMode = 1;
    circle->color = "UNKNOWN";
    shapes.push_back(std::move(circle));
    auto arc = std::make_unique<VisArc>();
    arc->cenX = 50, arc->cenY = -50, arc->radX = 10, arc->radY = 10, arc->endGrad = 180, arc->color = "BACKGRND";
    shapes.push_back(std::move(arc));
    auto fill = std::make_unique<VisFill>();
    fill->posX = 5, fill->posY = -5, fill->color = "NON";
    shapes.push_back(std::move(fill));
    for (const auto& shape : shapes) {
        Canvas canvas;
        // Pen and brush are noted first, since leaving early must not leave a changed selection in
        // the device context.
        const platform::Pen pen = canvas.dc.pen();
        const platform::Brush brush = canvas.dc.brush();
        shape->drawStatic(testView.on(canvas.dc));
        EXPECT_TRUE(canvas.allWhite()) << shape->getType();
        EXPECT_EQ(canvas.dc.pen(), pen);
        EXPECT_EQ(canvas.dc.brush(), brush);
    }
}

TEST_F(BasicShapes, DrawingPutsBackPenBrushAndMapping) {
    Canvas canvas;
    // Unusual colours and an origin of (3, 4) are chosen so that resetting to defaults cannot pass
    // for restoring the previous state.
    const platform::Pen pen = platform::Pen::solid(0x123456, 2);
    const platform::Brush brush = platform::Brush::solid(0x654321);
    canvas.dc.selectPen(pen);
    canvas.dc.selectBrush(brush);
    canvas.dc.setWindowOrg(3, 4);
    VisRect rect(20, -100, 60, 40, 1, 1, "RED");
    VisCirc circle;
    circle.cenX = 50, circle.cenY = -50, circle.radX = 10, circle.radY = 10, circle.color = "RED";
    VisLine line;
    line.endX = 40, line.penSize = 2, line.lineType = 2, line.color = "RED";
    VisArc arc;
    arc.radX = 5, arc.radY = 5, arc.endGrad = 90, arc.color = "RED";
    VisFill fill;
    fill.posX = 100, fill.posY = -100, fill.color = "RED";
    // The element type is spelled out because pointers to different classes give no common type to
    // deduce. All shapes share one canvas, and the checks follow each draw, so a leak is charged
    // to the shape that caused it.
    for (VisObj* shape : std::initializer_list<VisObj*>{&rect, &circle, &line, &arc, &fill}) {
        shape->drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(canvas.dc.pen(), pen) << shape->getType();
        EXPECT_EQ(canvas.dc.brush(), brush) << shape->getType();
        EXPECT_EQ(canvas.dc.windowOrg(), (platform::Point{3, 4})) << shape->getType();
        EXPECT_EQ(canvas.dc.windowExt(), (platform::Size{100, 100})) << shape->getType();
    }
}

// --- Rectangles -----------------------------------------------------------------------------------------

TEST_F(BasicShapes, BoundingRectangles) {
    // The end points are given right to left; the expected rectangle is sorted, with the smaller x
    // on the left and the larger y on top.
    VisLine line;
    line.staX = 30, line.staY = -5, line.endX = 10, line.endY = -40;
    // Mode 2 enlarges the rectangle by two on each side. The height of -10 puts y between -30 and
    // -20, so the result runs from 8 to 42 and from -18 down to -32. The mode 1 rectangle after it
    // gets no margin.
    VisRect framed(10, -20, 30, -10, 1, 2, "RED");
    VisRect filled(10, -20, 30, 10, 1, 1, "RED");
    VisCirc circle;
    circle.cenX = 50, circle.cenY = -50, circle.radX = 20, circle.radY = 10;
    VisArc arc;
    arc.cenX = 5, arc.cenY = 6, arc.radX = 7, arc.radY = 8;
    VisFill fill;
    fill.posX = 4, fill.posY = -4;
    VisSize unbound;
    unbound.xPos = 12, unbound.yPos = -13;
    const struct {
        VisObj* object;
        platform::Rect rect;
    } cases[] = {
        {&line, {10, -5, 30, -40}},     {&framed, {8, -18, 42, -32}}, {&filled, {10, -10, 40, -20}},
        {&circle, {30, -40, 70, -60}},  {&arc, {-2, 14, 12, -2}},     {&fill, {4, -4, 5, -5}},
        {&unbound, {12, -13, 12, -13}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->getRect(testView.state), c.rect) << c.object->getType();
    }
}

// --- Target records ---------------------------------------------------------------------------------------

TEST_F(BasicShapes, RecordsOfEveryKindInBothLinkWidthsAndByteOrders) {
    struct Case {
        visobjtest::Layout layout;
        std::function<std::unique_ptr<VisObj>()> make;
        std::string bytes;
    };
    const auto line = [] {
        auto o = std::make_unique<VisLine>();
        o->staX = 10, o->staY = -20, o->endX = 300, o->endY = 4, o->penSize = 3, o->lineType = 2, o->color = "RED";
        return o;
    };
    // Takes the colour NON to show that its byte, ff, is written where RED gives 04.
    const auto rect = [] { return std::make_unique<VisRect>(10, -20, 300, 4, 3, 5, "NON"); };
    const auto circle = [] {
        auto o = std::make_unique<VisCirc>();
        o->cenX = 10, o->cenY = -20, o->radX = 300, o->radY = 4, o->penSize = 3, o->fillMode = 1, o->color = "RED";
        return o;
    };
    const auto arc = [] {
        auto o = std::make_unique<VisArc>();
        o->cenX = 10, o->cenY = -20, o->radX = 300, o->radY = 4, o->endGrad = 90, o->penSize = 3, o->color = "RED";
        return o;
    };
    const auto placed = [] {
        auto o = std::make_unique<VisSize>();
        o->xPos = 10, o->yPos = -20;
        return o;
    };
    const auto setPos = [] {
        auto o = std::make_unique<VisSetPos>();
        o->posX = 10, o->posY = -20;
        return o;
    };
    const auto fill = [] { return std::make_unique<VisFill>(); };
    const auto array = [] { return std::make_unique<VisMElemArray>(); };
    // A record starts with the link, two or four bytes wide, then the kind number (the cursor
    // setter has none), then the 16-bit values: 300 is 0x012c, or 2c 01 in little endian, and -20
    // is ec ff. Long records are padded to a multiple of four, so the line grows from 16 to 20
    // bytes. In big endian the pen and mode bytes trade places for line and circle but not for the
    // rectangle, while the colour byte stays ahead of its padding.
    const Case cases[] = {
        {shortLittle, line, "02 00 01 00 0a 00 ec ff 2c 01 04 00 03 02 04 00"},
        {longLittle, line, "02 00 00 00 01 00 0a 00 ec ff 2c 01 04 00 03 02 04 00 00 00"},
        {shortBig, line, "00 02 00 01 00 0a ff ec 01 2c 00 04 02 03 04 00"},
        {longBig, line, "00 00 00 02 00 01 00 0a ff ec 01 2c 00 04 02 03 04 00 00 00"},
        {shortLittle, rect, "02 00 02 00 0a 00 ec ff 2c 01 04 00 03 05 ff 00"},
        {longLittle, rect, "02 00 00 00 02 00 0a 00 ec ff 2c 01 04 00 03 05 ff 00 00 00"},
        {shortBig, rect, "00 02 00 02 00 0a ff ec 01 2c 00 04 03 05 ff 00"},
        {shortLittle, circle, "02 00 03 00 0a 00 ec ff 2c 01 04 00 03 01 04 00"},
        {longLittle, circle, "02 00 00 00 03 00 0a 00 ec ff 2c 01 04 00 03 01 04 00 00 00"},
        {shortBig, circle, "00 02 00 03 00 0a ff ec 01 2c 00 04 01 03 04 00"},
        {shortLittle, arc, "02 00 06 00 0a 00 ec ff 2c 01 04 00 00 00 5a 00 03 00 04 00"},
        {longLittle, arc, "02 00 00 00 06 00 0a 00 ec ff 2c 01 04 00 00 00 5a 00 03 00 04 00 00 00"},
        {shortBig, arc, "00 02 00 06 00 0a ff ec 01 2c 00 04 00 00 00 5a 00 03 04 00"},
        {shortLittle, placed, "02 00 04 00 00 00 0a 00 ec ff"},
        {longLittle, placed, "02 00 00 00 04 00 00 00 00 00 00 00 0a 00 ec ff"},
        {shortBig, placed, "00 02 00 04 00 00 00 0a ff ec"},
        {shortLittle, setPos, "02 00 0a 00 ec ff"},
        {longLittle, setPos, "02 00 00 00 0a 00 ec ff"},
        {shortBig, setPos, "00 02 00 0a ff ec"},
        {longLittle, fill, ""},
        {shortBig, array, ""},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        const std::unique_ptr<VisObj> object = c.make();
        object->emitC(writer.get());
        const std::string label = std::to_string(object->getType()) + " " + c.layout.name;
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes) << label;
        // Stops the test before the pointer is used. The two binary data sets must receive
        // identical bytes.
        ASSERT_NE(writer->docBinData(), nullptr);
        EXPECT_EQ(writer->docBinData()->bytes(), writer->ctrBinData().bytes()) << label;
    }
}

// The rectangle remembers the offset of its record and skips a second write; the line writes each
// time it is asked.
TEST_F(BasicShapes, CachedKindsWriteTheirRecordOncePerCompilation) {
    for (const bool cached : {true, false}) {
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
        std::unique_ptr<VisObj> object;
        if (cached) {
            object = std::make_unique<VisRect>(1, 2, 3, 4, 1, 0, "RED");
        } else {
            object = std::make_unique<VisLine>();
        }
        object->emitC(writer.get());
        object->emitC(writer.get());
        // The two blocks already present take 8 bytes and either record takes 16. Two calls
        // therefore give 8 + 16 for the rectangle and 8 + 32 for the line; after the reset both
        // grow by one more record.
        EXPECT_EQ(writer->ctrBinData().bytes().size(), 8U + (cached ? 16U : 32U));
        // A new compilation writes it again.
        object->resetBinDataOffset();
        object->emitC(writer.get());
        EXPECT_EQ(writer->ctrBinData().bytes().size(), 8U + (cached ? 32U : 48U));
    }
}

TEST_F(BasicShapes, AChainWritesItsLinesFromItsEndAndTheLastOneEndsInNull) {
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    auto line = std::make_unique<VisLine>();
    auto rect = std::make_unique<VisRect>(1, 2, 3, 4, 1, 0, "RED");
    auto fill = std::make_unique<VisFill>();
    auto circle = std::make_unique<VisCirc>();
    auto placed = std::make_unique<VisSize>();
    auto setPos = std::make_unique<VisSetPos>();
    // The chain is linked from its tail, because setNext takes ownership and the moved-from
    // pointer can no longer be used. The order from the head is line, rectangle, fill, circle,
    // placed picture, cursor setter.
    placed->setNext(std::move(setPos));
    circle->setNext(std::move(placed));
    fill->setNext(std::move(circle));
    rect->setNext(std::move(fill));
    line->setNext(std::move(rect));
    writer->setModulPath("Root_Pump");
    // The surface's last object is nobody's predecessor: nothing was written before it.
    writer->setBinDataIndex(0);

    // Returns the address of the chain's head. Names are numbered in writing order, which starts
    // at the tail, so the setter is 0 and the line, written last, is 4. The fill uses up no
    // number.
    const std::string first = emitObjects(*writer, *line);
    EXPECT_EQ(first, "&Root_Pump_4");
    // Blocks: setter at 4, placed picture at 7, circle at 12, rectangle at 20, line at 28; the
    // fill writes nothing and the line links to the rectangle.
    EXPECT_EQ(writer->visCode(),
              "QL_CONST CVisSetPos QL_MROM Root_Pump_0 = {{VTYPE_SETPOS, (CVisObj QL_MROM*)NULL}, "
              "KSML_BIN_DATA(DVisSetPos, 4)};\r\n"
              "QL_CONST CVisSize QL_MROM Root_Pump_1 = {{VTYPE_SIZE, (CVisObj "
              "QL_MROM*)&Root_Pump_0},KSML_BIN_DATA(DVisSize, 7)};\r\n"
              "QL_CONST CVisCirc QL_MROM Root_Pump_2 = {{VTYPE_CIRC, (CVisObj QL_MROM*)&Root_Pump_1}, "
              "KSML_BIN_DATA(DVisCirc, 12)};\r\n"
              "QL_CONST CVisRect QL_MROM Root_Pump_3 = {{VTYPE_RECT, (CVisObj QL_MROM*)&Root_Pump_2}, "
              "KSML_BIN_DATA(DVisRect, 20)};\r\n"
              "QL_CONST CVisLine QL_MROM Root_Pump_4 = {{VTYPE_LINE, (CVisObj QL_MROM*)&Root_Pump_3}, "
              "KSML_BIN_DATA(DVisLine, 28)};\r\n");
    const std::string& bytes = writer->ctrBinData().bytes();
    // Offsets count units of two bytes: the 8 bytes already there put the setter at 4, its 6 bytes
    // put the picture at 7, and so on. The line's record at 28 thus starts at byte 56, and its
    // link 14 00 is 20, the rectangle's offset.
    EXPECT_EQ(hex(bytes.substr(56, 2)), "14 00");
}

// --- Java ---------------------------------------------------------------------------------------------------

TEST_F(BasicShapes, JavaEntriesAddTheEmissionOffset) {
    // The offset is added to positions only: 10 + 100 = 110 and -20 - 50 = -70, while sizes and
    // radii go out unchanged.
    RecordingJava java;
    java.offsetX = 100;
    java.offsetY = -50;
    VisRect rect(10, -20, 30, 40, 1, 3, "RED");
    VisCirc circle;
    circle.cenX = 5, circle.cenY = 6, circle.radX = 7, circle.radY = 8, circle.color = "BLUE";
    VisArc arc;
    arc.cenX = 1, arc.cenY = 2, arc.radX = 3, arc.radY = 4, arc.staGrad = 10, arc.endGrad = 80, arc.color = "0";
    VisLine line;
    VisFill fill;
    VisSetPos setPos;
    VisMElemArray array;
    VisSize unbound;
    // The five objects from the line onwards must add no entry. They stay in the list so that an
    // unexpected entry would make the comparison fail.
    for (VisObj* object :
         std::initializer_list<VisObj*>{&rect, &circle, &arc, &line, &fill, &setPos, &array, &unbound}) {
        object->emitJava(&java);
    }
    const int32_t red = javaRgb(colorNameToRgb("RED"));
    const int32_t blue = javaRgb(colorNameToRgb("BLUE"));
    const int32_t zero = javaRgb(colorNameToRgb("0"));
    // A circle is written with the fixed angles 0 and 360, in the same places where the arc puts
    // its start and end.
    EXPECT_EQ(java.entries, (std::vector<std::string>{
                                "rect 110 -70 " + std::to_string(red) + " 30 40 3",
                                "circle 105 -44 " + std::to_string(blue) + " 7 8 0 360",
                                "arc 101 -48 " + std::to_string(zero) + " 3 4 10 80",
                            }));
    // Fixes one colour as a number, since the expected entries are built with the same conversion
    // and would not reveal a change in it.
    EXPECT_EQ(red, 0x7F0000);
    // Emission only reads the offset; had the cursor setter or another object shifted it, later
    // objects would land elsewhere.
    EXPECT_EQ(java.offsetX, 100);
    EXPECT_EQ(java.offsetY, -50);
}

} // namespace
