/*
 * Checks the definitions that show an element through pictures: icons picked by state, radio
 * buttons, and pictures that slide or turn with a value. Cases put pictures into the run's list,
 * hand them to a definition and tie a FakeElement to it through a VisElem. They then draw on a
 * Canvas and probe pixels, send clicks and read what the element recorded, or compare the written
 * records and Java entries with expected text. Assign type 0 keeps a click's result in the
 * element, while type 1 puts the value.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisState.h"
#include "platform/Dc.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using visobjtest::Canvas;
using visobjtest::hex;
using visobjtest::writerAfterTwoBlocks;

// An element whose selection count, state and range the test sets; it keeps what it is given.
class FakeElement : public Element {
public:
    explicit FakeElement(int16_t assignType, int elemType = 1)
        : Element("Lamp", 4, std::make_unique<Assign>(assignType)), elemType(elemType) {}

    int getNumSel() override { return numSel; }
    int getState() override { return state; }
    int getShownState() override { return shownState; }
    double getValue() override { return value; }
    double getLow() override { return low; }
    double getHigh() override { return high; }
    // Neither clamped nor guarded: it needs high above low, which holds because no case changes
    // the range of 0..100.
    double normalize(double x) override { return (x - low) / (high - low); }
    int getElemType() const override { return elemType; }
    // The selection also becomes the state, so a second click steps on from the first; shownState
    // stays as the test set it.
    void setSelection(int index) override {
        selections.push_back(index);
        state = index;
    }
    // Recorded without changing `value`, whereas setValue below does both, so a check can tell
    // putting from setting.
    void putValue(double x) override { puts.push_back(x); }
    void setValue(double x) override {
        sets.push_back(x);
        value = x;
    }

    int numSel = 0;
    // Kept apart from shownState so that a case can give the two different values and show which
    // one is read.
    int state = 0;
    int shownState = 0;
    double value = 0.0;
    double low = 0.0;
    double high = 100.0;
    int elemType;
    std::vector<int> selections;
    std::vector<double> puts;
    std::vector<double> sets;
};

class PictureDisplays : public RunTest {};

// A picture of the run's list holding a filled square of the colour at (x, y).
VisPict* square(const std::string& name, const char* colour, int32_t x = 0, int32_t y = 0, int32_t size = 10) {
    auto picture = std::make_unique<VisPict>(name, platform::Point{0, 0}, 0);
    picture->setOrigin("PICT " + name);
    // With the origin at pixel (100, 100) the default square covers pixels 100 to 109 across and
    // 90 to 99 down, which is why many cases probe (105, 95).
    picture->appendObject(std::make_unique<VisRect>(x, y, size, size, 1, 1, colour));
    // The list takes ownership; the pointer returned is only borrowed, and the definitions are
    // given that same pointer.
    return visPictures().append(std::move(picture));
}

// A picture without objects: enough for the records.
VisPict* emptyPicture(const std::string& name) {
    auto picture = std::make_unique<VisPict>(name, platform::Point{0, 0}, 0);
    picture->setOrigin("PICT " + name);
    return visPictures().append(std::move(picture));
}

platform::Color colourOf(const char* keyword) {
    return static_cast<platform::Color>(VisObj::resolveColor(ViewState{}, keyword));
}

// A field whose origin lies at pixel (100, 100) of the canvas.
void centreOrigin(Canvas& canvas) {
    // Logical (x, y) lands on pixel (100 + x, 100 - y), since y grows upwards.
    canvas.dc.setWindowOrg(-100, 100);
}

// The ctr record written last, `size` bytes.
std::string lastRecord(const CodeWriter& writer, std::size_t size) {
    const std::string& bytes = writer.ctrBinData().bytes();
    // Counts back from the end, so the wanted record has to be the last thing written and at least
    // `size` bytes have to be there.
    return hex(bytes.substr(bytes.size() - size));
}

// Numbers the pictures it is given and keeps the binary-picture entries.
class PictureJava : public visobjtest::RecordingJava {
public:
    void addPicture(std::string_view name, std::string_view lastObject) override {
        RecordingJava::addPicture(name, lastObject);
        // Set after the base call, so that this numbered name is the one left in `last`; the
        // expected Java entries refer to pictures by it.
        last = "pict_" + std::to_string(++pictures);
    }
    void addBinaryPicture(std::string_view key, const std::optional<std::u16string>& description, int32_t x, int32_t y,
                          std::string_view background, std::string_view deletion,
                          std::string_view firstState) override {
        entries.push_back("binary " + std::string(key) + " " + (description ? "desc" : "null") + " " +
                          std::to_string(x) + " " + std::to_string(y) + " " + std::string(background) + " " +
                          std::string(deletion) + " " + std::string(firstState));
    }

    int pictures = 0;
};

std::string repeated(const std::string& item, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

// --- Picture list ----------------------------------------------------------------------------------------

TEST_F(PictureDisplays, PictureIndexFollowsStateAndMask) {
    // The sign of numSel decides how the mask is read. At -8 mask 3 means the third bit from the
    // right, worth 4: state 4 gives 1, while 3 and 0xFB, where that bit is clear, give 0. At 8
    // mask 4 gives 1 for states 4 and 7 and 0 for 3 and 0. In the last case the result is
    // shownState 5 and not state 1.
    struct Case {
        int numSel;
        int32_t mask;
        int shownState;
        int state;
        int32_t index;
    };
    const Case cases[] = {
        {3, -1, 2, 2, 2},
        {3, -1, 7, 7, 7}, // no mask: the shown state
        // No selection (the source sent none) is no picture, with a mask too.
        {3, -1, 255, 255, VisBinDefIcon::noPicture},
        {8, 4, 255, 255, VisBinDefIcon::noPicture},
        {8, 4, 4, 4, 1},
        {8, 4, 7, 7, 1},
        {8, 4, 3, 3, 0},
        {8, 4, 0, 0, 0},
        {-8, 3, 4, 4, 1},
        {-8, 3, 3, 3, 0},
        {-8, 3, 0xFB, 0xFB, 0}, // bit 3 from the right
        {3, 9, 5, 1, 5},        // a mask above the selection count is not applied
    };
    for (const Case& c : cases) {
        FakeElement element(0);
        element.numSel = c.numSel;
        element.shownState = c.shownState;
        element.state = c.state;
        VisElem field;
        field.setElement(&element);
        field.bitMask = c.mask;
        EXPECT_EQ(VisBinDefIcon::pictureIndex(&field), c.index)
            << "NumSel " << c.numSel << " MB " << c.mask << " state " << c.state;
    }
}

// A lamp whose "on" picture reaches past its deletion picture: once the selection loses its value
// (the line lost), the field shows what it showed before any value came, no rest of the "on".
TEST_F(PictureDisplays, ASelectionThatLosesItsValueKeepsNoPartOfItsLastPicture) {
    VisBinDefIcon definition;
    definition.delImage = square("Clear", "YELLOW", 0, 0, 20);
    definition.images[0] = square("Off", "BLUE", 0, 0, 20);
    definition.images[1] = square("On", "RED", 0, 0, 40);
    definition.imageCount = 2;
    FakeElement element(1);
    element.numSel = 2;
    const auto showState = [&](int state) {
        element.state = state;
        element.shownState = state;
    };
    const auto drawn = [&](const std::vector<int>& states) {
        VisElem field("Lamp", &definition, 100, -100, "");
        field.setElement(&element);
        Canvas canvas;
        showState(states.front());
        // The first state goes through the full drawing and the later ones through update(), the
        // path that has to remove the old picture. Each run has a fresh field and canvas, so only
        // its own states can leave a trace.
        field.drawStatic(testView.on(canvas.dc));
        for (std::size_t i = 1; i < states.size(); ++i) {
            showState(states[i]);
            field.update(testView.on(canvas.dc));
        }
        return canvas.bitmap;
    };
    const auto same = [](const platform::Bitmap& a, const platform::Bitmap& b) {
        // The sizes are compared first because std::equal reads as many pixels from b as a has.
        return a.width() == b.width() && a.height() == b.height() &&
               std::equal(a.data(), a.data() + std::size_t(a.width()) * std::size_t(a.height()), b.data());
    };
    const platform::Bitmap firstPaint = drawn({255});
    // Guards the two checks after it: if state 1 drew nothing, they would pass without anything
    // having been removed.
    ASSERT_FALSE(same(drawn({255, 1}), firstPaint)) << "the lamp does not show its state";
    EXPECT_TRUE(same(drawn({255, 1, 255}), firstPaint));
    EXPECT_TRUE(same(drawn({255, 1, 0}), drawn({255, 0})));
}

TEST_F(PictureDisplays, TheShownPictureIsLimitedToTheLastOfTheList) {
    // Three pictures make 2 the last index, so state 7 shows C again. 255 is not treated as a
    // large state but as no selection, and the canvas stays white. Each case appends A, B and C
    // anew and so runs under a CaseRun of its own.
    struct Case {
        int state;
        const char* colour;
    };
    // No selection draws no state picture, not the first.
    const Case cases[] = {{0, "RED"}, {1, "BLUE"}, {2, "YELLOW"}, {7, "YELLOW"}, {255, "WHITE"}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        VisBinDefIcon definition;
        definition.imageCount = 3;
        definition.images[0] = square("A", "RED");
        definition.images[1] = square("B", "BLUE");
        definition.images[2] = square("C", "YELLOW");
        FakeElement element(0);
        element.numSel = 3;
        element.shownState = c.state;
        VisElem field;
        field.setElement(&element);
        Canvas canvas;
        centreOrigin(canvas);
        definition.drawValue(testView.on(canvas.dc), &field, 1);
        EXPECT_EQ(canvas.at(105, 95), colourOf(c.colour)) << "state " << c.state;
    }
}

TEST_F(PictureDisplays, MissingPicturesAreSkippedAndTheRestIsDrawn) {
    VisBinDefIcon definition;
    definition.imageCount = 3;
    // Placed 20 to the right of the state pictures so that the two can be probed apart. Blue at x
    // 125 shows that the drawing goes on although images[2], which state 2 asks for, is not set.
    definition.delImage = square("Del", "BLUE", 20, 0);
    definition.images[0] = square("A", "RED");
    FakeElement element(0);
    element.numSel = 3;
    element.shownState = 2;
    VisElem field;
    field.setElement(&element);
    Canvas canvas;
    centreOrigin(canvas);
    definition.drawValue(testView.on(canvas.dc), &field, 1);
    EXPECT_EQ(canvas.at(125, 95), colourOf("BLUE"));
    EXPECT_EQ(canvas.at(105, 95), platform::rgb(255, 255, 255));
}

TEST_F(PictureDisplays, ASinglePictureTurnsWithTheValue) {
    struct Case {
        double value;
        int probeX;
    };
    // A line to the right turns half round at the top of the range.
    const Case cases[] = {{0.0, 115}, {100.0, 85}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        auto picture = std::make_unique<VisPict>("Needle", platform::Point{0, 0}, 0);
        auto line = std::make_unique<VisLine>();
        line->endX = 20;
        line->color = "RED";
        picture->appendObject(std::move(line));
        VisBinDefIcon definition;
        definition.imageCount = 1;
        definition.images[0] = visPictures().append(std::move(picture));
        FakeElement element(0);
        element.value = c.value;
        VisElem field;
        field.setElement(&element);
        Canvas canvas;
        centreOrigin(canvas);
        definition.drawValue(testView.on(canvas.dc), &field, 1);
        EXPECT_TRUE(canvas.near(c.probeX, 100, colourOf("RED"), 1)) << c.value;
        EXPECT_FALSE(canvas.near(200 - c.probeX, 100, colourOf("RED"), 1)) << c.value;
        // The angle may sit in the shared view state only while the picture is drawn; left there,
        // it would turn whatever is drawn next with testView.
        EXPECT_EQ(testView.state.drawingAngle, 0.0);
    }
}

TEST_F(PictureDisplays, ClicksStepToTheNextAllowedState) {
    FakeElement element(0);
    element.numSel = 3;
    VisElem field;
    field.setElement(&element);
    VisBinDefIcon definition;
    // Mask 5 allows states 0 and 2. The first click passes over 1 to reach 2 and the second wraps
    // round to 0, which works because setSelection has moved the state on in between.
    definition.onClick(testView.state, &field, 0, 0, 1, 5);
    definition.onClick(testView.state, &field, 0, 0, 1, 5);
    EXPECT_EQ(element.selections, (std::vector<int>{2, 0}));
    EXPECT_TRUE(element.puts.empty());
}

TEST_F(PictureDisplays, AClickWithAMaskAllowingNoStateChangesNothing) {
    for (const int16_t assignType : {int16_t{0}, int16_t{1}}) {
        FakeElement element(assignType);
        element.numSel = 3;
        element.state = 1;
        VisElem field;
        field.setElement(&element);
        VisBinDefIcon definition;
        // Only bit 4 is set, and three selections have no state 4, so the search for a next state
        // has to end without finding one and leave the state at 1.
        definition.onClick(testView.state, &field, 0, 0, 1, 0x10);
        EXPECT_TRUE(element.selections.empty());
        EXPECT_TRUE(element.puts.empty());
        EXPECT_EQ(element.state, 1);
    }
}

TEST_F(PictureDisplays, ClicksToggleTheMaskedBitAndSendForNonLocalElements) {
    // At numSel -8 the mask names a single bit, the third, worth 4: 0 becomes 4, and 5, binary
    // 101, becomes 1. At numSel 4 with every state allowed the click steps on, 1 to 2 and 3 round
    // to 0. Assign type 0 receives the result as a selection and type 1 as a put value, not both.
    struct Case {
        int16_t assignType;
        int numSel;
        int state;
        int32_t mask;
        int expected;
    };
    const Case cases[] = {
        {0, -8, 0, 3, 4}, {0, -8, 5, 3, 1}, {1, -8, 0, 3, 4}, {1, 4, 1, 0xF, 2}, {1, 4, 3, 0xF, 0},
    };
    for (const Case& c : cases) {
        FakeElement element(c.assignType);
        element.numSel = c.numSel;
        element.state = c.state;
        VisElem field;
        field.setElement(&element);
        VisBinDefIcon definition;
        definition.onClick(testView.state, &field, 0, 0, 1, c.mask);
        if (c.assignType == 0) {
            EXPECT_EQ(element.selections, std::vector<int>{c.expected}) << c.state;
            EXPECT_TRUE(element.puts.empty());
        } else {
            EXPECT_EQ(element.puts, std::vector<double>{static_cast<double>(c.expected)}) << c.state;
            EXPECT_TRUE(element.selections.empty());
        }
    }
}

TEST_F(PictureDisplays, TheIconCheckNamesWhatIsMissing) {
    VisBinDefIcon definition;
    definition.origin = "VISBINICON Lamp";
    // Two more than the 40 allowed, while only the first picture is set and background and
    // deletion picture are missing, so a single check has several things to report. Message 63 is
    // the one that must not come.
    definition.imageCount = 42;
    definition.images[0] = emptyPicture("A");
    definition.check();
    EXPECT_TRUE(reported(ErrHandler::freeText, "VisualDef(Darstellungsart) darf max. 40 Images enthalten"));
    EXPECT_TRUE(reported(61, "VisBinDefIcon"));
    EXPECT_TRUE(reported(62, "VisBinDefIcon"));
    EXPECT_TRUE(reported(64, "VisBinDefIcon"));
    EXPECT_FALSE(reported(63, "VisBinDefIcon"));
}

TEST_F(PictureDisplays, IconRecordsReferToThePicturesOwnRecords) {
    // A record has 43 words, 86 bytes at two each or 172 at four: the tag 0x15, background,
    // deletion picture and 40 state places. The short references 4, 9, 14 and 19 step by 5, so the
    // record itself follows at 24; the long ones 4, 12, 20 and 28 step by 8, which leads to 36.
    // The third picture is counted but not set and is written as 0, and the 37 places past the
    // count are filled with ff.
    struct Case {
        visobjtest::Layout layout;
        std::size_t size;
        int32_t index;
        std::string bytes;
    };
    const Case cases[] = {
        {visobjtest::shortLittle, 86, 24, "15 00 04 00 09 00 0e 00 13 00 00 00 " + repeated("ff ff", 37)},
        {visobjtest::longBig, 172, 36,
         "00 15 00 00 00 00 00 04 00 00 00 0c 00 00 00 14 00 00 00 1c 00 00 00 00 " + repeated("ff ff ff ff", 37)},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        VisBinDefIcon definition;
        definition.bkImage = emptyPicture("Bk");
        definition.delImage = emptyPicture("Del");
        definition.images[0] = emptyPicture("A");
        definition.images[1] = emptyPicture("B");
        definition.imageCount = 3;
        definition.markUsed();
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        EXPECT_EQ(definition.emitC(writer.get()), c.index) << c.layout.name;
        EXPECT_EQ(lastRecord(*writer, c.size), c.bytes) << c.layout.name;
        // Writing the icon's pictures nests inside writing the icon, so both depths have to be
        // back at 0 once emitC returns.
        EXPECT_EQ(writer->pictureEmitDepth, 0);
        EXPECT_EQ(writer->getDataRefDepth(), 0);
    }
}

TEST_F(PictureDisplays, IconAreaIsTheBackgroundGrownAndWiderForTheDocumentation) {
    // Three characters of "Oil" at 11 each plus the offset of 4 widen the area by 37 in the two
    // documentation modes. With descX -40 the sum is 33 - 40 = -7, and as the area must not
    // shrink, nothing is added.
    struct Case {
        uint16_t mode;
        int32_t descX;
        int32_t widening;
    };
    const Case cases[] = {
        {0, 4, 0},
        {MODE_EXPORT_HTML, 4, 3 * 11 + 4},
        {MODE_EXPORT_QHTML, 4, 3 * 11 + 4},
        {MODE_EXPORT_HTML, -40, 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        VisBinDefIcon definition;
        definition.bkImage = square("Bk", "RED", 2, 3, 10);
        FakeElement element(0);
        element.setDesc(u"Oil");
        VisElem field;
        field.setElement(&element);
        field.descX = c.descX;
        const platform::Rect picture = definition.bkImage->getRect(testView.state);
        const platform::Rect rect = definition.getRect(testView.state, &field);
        // The picture's rectangle grows by 5 on every side, and the widening for the description
        // goes to the right edge alone.
        EXPECT_EQ(rect, (platform::Rect{picture.left - 5, picture.top + 5, picture.right + 5 + c.widening,
                                        picture.bottom - 5}))
            << c.mode << " " << c.descX;
    }
}

TEST_F(PictureDisplays, StaticPartShowsTheBackgroundAndTheDescriptionAtItsPlace) {
    // The background shows in every case. With descX 0 and no descY set, the description has no
    // place and stays unwritten; an empty one leaves no ink even with a place of 20.
    struct Case {
        std::u16string description;
        int32_t descX;
        bool written;
    };
    const Case cases[] = {{u"Oil", 20, true}, {u"Oil", 0, false}, {u"", 20, false}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        VisBinDefIcon definition;
        definition.bkImage = square("Bk", "RED");
        FakeElement element(0);
        element.setDesc(c.description);
        VisElem field;
        field.setElement(&element);
        field.descX = c.descX;
        Canvas canvas;
        centreOrigin(canvas);
        definition.drawStatic(testView.on(canvas.dc), &field, 1);
        EXPECT_EQ(canvas.at(105, 95), colourOf("RED"));
        // The text hangs from 11 above the place.
        const int ink = pixelart::countColor(canvas.bitmap, {118, 86, 160, 104}, platform::rgb(0, 0, 0));
        EXPECT_EQ(ink > 0, c.written) << c.descX;
    }
}

TEST_F(PictureDisplays, IconJavaEntryNamesItsPictures) {
    VisBinDefIcon definition;
    definition.bkImage = square("Bk", "RED");
    definition.delImage = square("Del", "RED");
    definition.images[0] = square("A", "RED");
    definition.images[1] = square("B", "RED");
    definition.imageCount = 2;
    FakeElement element(0);
    element.setVisNumber(7);
    VisElem field;
    field.setElement(&element);
    // The description's place is taken off the entry's position: x is 100 - 3 = 97 and y is 30 - 4
    // = 26, where 30 is the y the second entry gets without such a place.
    field.descX = 3;
    field.descY = 4;
    PictureJava java;
    java.offsetX = 100;
    java.offsetY = 50;
    definition.emitJava(&java, &field);
    ASSERT_FALSE(java.entries.empty());
    // Background 1, deletion 2, then the state pictures from the last: B 3, A 4.
    EXPECT_EQ(java.entries.back(), "binary v_1, e_7 desc 97 26 pict_1 pict_2 pict_4");
    EXPECT_EQ(java.pictures, 4);

    // With both parts of the place at 0 the description goes out as null. The numbering runs on,
    // deletion picture 5, B 6 and A 7, and the missing background is written as null without using
    // up a number.
    field.descX = 0;
    field.descY = 0;
    definition.bkImage = nullptr;
    definition.emitJava(&java, &field);
    EXPECT_EQ(java.entries.back(), "binary v_2, e_7 null 100 30 null pict_5 pict_7");
}

// --- Radio buttons ---------------------------------------------------------------------------------------

TEST_F(PictureDisplays, RadioGridOfFiveEntriesInTwoColumns) {
    VisBinDefRadio definition("VBRadio", 6);
    FakeElement element(0);
    element.numSel = 5;
    element.state = 4;
    VisElem field;
    field.setElement(&element);
    // Here charLimit gives the columns: five entries in two columns need three rows. Entry i
    // stands in column i % 2 and row i / 2 counted from the top, so at a pitch of 40 by 20 entry 3
    // lies at (40, 20) and entry 4, in the bottom row, at (0, 0).
    field.charLimit = 2;
    field.sizeWidth = 40;
    field.sizeHeight = 20;
    // getRect has to come first, as it stores the columns and rows in the field, and buttonCentre
    // is given nothing but the field and an index. The rectangle reaches 9 beyond the outermost
    // centres at (0, 0) and (40, 40).
    const platform::Rect rect = definition.getRect(testView.state, &field);
    EXPECT_EQ(field.radioColumns, 2);
    EXPECT_EQ(field.radioRows, 3);
    EXPECT_EQ(rect, (platform::Rect{-9, 49, 49, -9}));
    EXPECT_EQ(VisBinDefRadio::buttonCentre(field, 4), (platform::Point{0, 0}));
    EXPECT_EQ(VisBinDefRadio::buttonCentre(field, 0), (platform::Point{0, 40}));
    EXPECT_EQ(VisBinDefRadio::buttonCentre(field, 3), (platform::Point{40, 20}));

    Canvas canvas;
    centreOrigin(canvas);
    definition.drawValue(testView.on(canvas.dc), &field, 1);
    EXPECT_EQ(canvas.at(100, 100), platform::rgb(0, 0, 0));
    EXPECT_NE(canvas.at(100, 60), platform::rgb(0, 0, 0));

    // A click near entry 3 selects it when the mask allows it; entry 5 lies past the entries.
    definition.onClick(testView.state, &field, 42, 19, 1, 0x08);
    // Near entry 0, whose bit is missing from mask 0x08. The click after it allows every entry but
    // hits the sixth place of the grid, index 5, which five entries leave empty.
    definition.onClick(testView.state, &field, 1, 39, 1, 0x08);
    definition.onClick(testView.state, &field, 40, 0, 1, -1);
    EXPECT_EQ(element.selections, std::vector<int>{3});
}

TEST_F(PictureDisplays, RadioGridByLinesTreatsNoLinesAsOne) {
    // Five entries on two lines need three columns, 5 / 2 rounded up. Zero and negative counts
    // become one line, so the division by the line count stays possible.
    struct Case {
        int32_t lines;
        int32_t columns;
        int32_t rows;
    };
    const Case cases[] = {{2, 3, 2}, {0, 5, 1}, {-3, 5, 1}};
    for (const Case& c : cases) {
        VisBinDefRadio definition("VBRadio", 6);
        FakeElement element(0);
        element.numSel = 5;
        VisElem field;
        field.setElement(&element);
        field.lineCount = c.lines;
        definition.getRect(testView.state, &field);
        EXPECT_EQ(field.radioColumns, c.columns) << c.lines;
        EXPECT_EQ(field.radioRows, c.rows) << c.lines;
    }
}

// --- Moving and turning pictures -----------------------------------------------------------------------

TEST_F(PictureDisplays, AMovedPictureLeavesTheBackgroundAsItWas) {
    VisDefLine definition;
    definition.movingImage = square("Slider", "RED");
    FakeElement element(0);
    VisElem field;
    field.setElement(&element);
    field.sizeWidth = 100;
    field.sizeHeight = 0;
    Canvas canvas;
    for (int y = 0; y < canvas.bitmap.height(); ++y) {
        for (int x = 0; x < canvas.bitmap.width(); ++x) {
            // The origin still lies in the top left corner, so pixel row y is logical -y. In a
            // pattern of 3-pixel cells a strip put back a pixel off can be seen, which a plain
            // background would hide.
            canvas.dc.setPixel(x, -y, ((x / 3 + y / 3) % 2) != 0 ? platform::rgb(0, 0, 255) : platform::rgb(0, 255, 0));
        }
    }
    const platform::Bitmap original = canvas.bitmap;
    centreOrigin(canvas);
    // One definition draws all three places without a repaint in between, so at 50 it has to put
    // back what it covered at 10, and at 80 what it covered at 50.
    for (const double value : {10.0, 50.0, 80.0}) {
        element.value = value;
        definition.drawValue(testView.on(canvas.dc), &field, 1);
    }
    // The last place: x 80..90 from the field, y 0..10 up.
    const auto inLastPlace = [](int x, int y) { return x >= 180 && x < 190 && y >= 90 && y < 100; };
    int changed = 0;
    for (int y = 0; y < canvas.bitmap.height(); ++y) {
        for (int x = 0; x < canvas.bitmap.width(); ++x) {
            if (!inLastPlace(x, y) && canvas.bitmap.pixel(x, y) != original.pixel(x, y)) {
                ++changed;
            }
        }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(canvas.at(185, 95), colourOf("RED"));
}

TEST_F(PictureDisplays, AChangedViewSizeRedrawsTheWholeWindowOncePerKind) {
    struct RedrawHost : TestHost {
        void invalidateSurface(Surface* surface) override { redrawn.push_back(surface); }
        std::vector<Surface*> redrawn;
    } host;
    const std::vector<Surface*>& redrawn = host.redrawn;
    VisDefLine line;
    VisDefRot rot;
    FakeElement element(0);
    VisElem field;
    field.setElement(&element);
    Canvas canvas;
    Canvas larger(300, 300);
    line.drawStatic(testView.on(canvas.dc), &field, 1);
    line.drawStatic(testView.on(canvas.dc), &field, 1);
    EXPECT_EQ(redrawn.size(), 1U);
    // VisDefRot derives from VisDefLine, yet its first drawing asks for a redraw of its own
    // although the line has already seen this canvas. The view size is therefore remembered per
    // kind, not in common.
    rot.drawStatic(testView.on(canvas.dc), &field, 1);
    EXPECT_EQ(redrawn.size(), 2U);
    line.drawStatic(testView.on(larger.dc), &field, 1);
    line.drawStatic(testView.on(larger.dc), &field, 1);
    EXPECT_EQ(redrawn.size(), 3U);
}

TEST_F(PictureDisplays, AVerticalTravelStartsBelowTheBackground) {
    VisDefLine definition;
    definition.bkImage = square("Scale", "BLUE", 0, 0, 40);
    definition.movingImage = square("Slider", "RED");
    FakeElement element(0);
    element.value = 50.0;
    VisElem field;
    field.setElement(&element);
    field.sizeWidth = 0;
    field.sizeHeight = 40;
    Canvas canvas;
    centreOrigin(canvas);
    // The slider's lower edge comes to 20 - 40 = -20, which is pixel row 120; it reaches up to
    // 110, so the probe at 115 lies inside.
    definition.drawValue(testView.on(canvas.dc), &field, 1);
    // 20 up for half the travel, 40 down for the background's height.
    EXPECT_EQ(canvas.at(105, 115), colourOf("RED"));
}

TEST_F(PictureDisplays, ClicksSetTheValueAlongTheTravel) {
    // A level travel takes x / width. A vertical one starts 40 down, at the background's height,
    // so y -20 is 20 of 40, or 50. Turning takes the click's angle: (0, 10) is 90 of 360 degrees,
    // 25, and (0, -10) is 270, 75. For 0 to 180 an angle of 270 is equally far from both ends, and
    // the current value decides: 60 goes to 100 and 40 to 0. Equal limits, 45 and 45, set 0.
    struct Case {
        bool turning;
        int32_t width;
        int32_t height;
        int32_t x;
        int32_t y;
        double current;
        double expected;
    };
    const Case cases[] = {
        {false, 100, 0, 25, 0, 0.0, 25.0},   {false, 100, 0, 150, 0, 0.0, 100.0}, {false, 0, 40, 0, -20, 0.0, 50.0},
        {false, 0, 40, 0, -50, 0.0, 0.0},    {true, 0, 360, 0, 10, 0.0, 25.0},    {true, 0, 360, 0, -10, 0.0, 75.0},
        {true, 0, 180, 0, -10, 60.0, 100.0}, {true, 0, 180, 0, -10, 40.0, 0.0},   {true, 45, 45, 10, 10, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        std::unique_ptr<VisDefLine> definition =
            c.turning ? std::make_unique<VisDefRot>() : std::make_unique<VisDefLine>();
        definition->bkImage = square("Scale", "BLUE", 0, -40, 40);
        FakeElement element(1);
        element.value = c.current;
        VisElem field;
        field.setElement(&element);
        field.sizeWidth = c.width;
        field.sizeHeight = c.height;
        definition->onClick(testView.state, &field, c.x, c.y, 1, 0);
        ASSERT_EQ(element.sets.size(), 1U) << c.x << "," << c.y;
        EXPECT_NEAR(element.sets[0], c.expected, 1e-6) << c.x << "," << c.y;
        EXPECT_EQ(element.puts, element.sets);
    }
}

TEST_F(PictureDisplays, AClickWithoutTravelDoesNothing) {
    VisDefLine definition;
    FakeElement element(0);
    VisElem field;
    field.setElement(&element);
    field.sizeWidth = 0;
    field.sizeHeight = 0;
    // With both sizes at 0 there is no travel to divide the click by. A rotation from 45 to 45 in
    // the test above differs, as it does set a value.
    definition.onClick(testView.state, &field, 10, 10, 1, 0);
    EXPECT_TRUE(element.sets.empty());
}

TEST_F(PictureDisplays, SizeChecksOfLineAndRotation) {
    // `number` is the message expected, with 0 for none. For a rotation the pair -1, -1 is
    // replaced by 0 and 360 without a report; the other sizes stay as they were given, also when
    // they are reported.
    struct Case {
        bool turning;
        int32_t width;
        int32_t height;
        int number;
        int32_t checkedWidth;
        int32_t checkedHeight;
    };
    // Broken before the e, since a hex escape would take that letter in as a further digit.
    const char* rotRange = "Vis_Rot: Gr\xf6\xdf"
                           "e Visualisierer soll zw. 0 bis 360\xb0 oder 180\xb0 bis -180\xb0";
    const Case cases[] = {
        {false, 0, 0, 221, 0, 0},  {false, -5, 10, 154, -5, 10},    {false, 0, 100, 0, 0, 100},
        {true, -1, -1, 0, 0, 360}, {true, -180, 180, 0, -180, 180}, {true, 0, 400, ErrHandler::freeText, 0, 400},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        std::unique_ptr<VisDefLine> definition =
            c.turning ? std::make_unique<VisDefRot>() : std::make_unique<VisDefLine>();
        lineSink->toolLines.clear();
        FakeElement element(0);
        VisElem field;
        field.setElement(&element);
        field.setOrigin("ELEM Lamp");
        field.sizeWidth = c.width;
        field.sizeHeight = c.height;
        definition->checkElemField(&field);
        // Each case asks for all three messages, so an extra one fails the test as surely as a
        // missing one.
        EXPECT_EQ(reported(221, "Vis_Line"), c.number == 221) << c.width << "," << c.height;
        EXPECT_EQ(reported(154, "Vis_Line"), c.number == 154) << c.width << "," << c.height;
        EXPECT_EQ(reported(ErrHandler::freeText, rotRange), c.number == ErrHandler::freeText)
            << c.width << "," << c.height;
        EXPECT_EQ(field.sizeWidth, c.checkedWidth);
        EXPECT_EQ(field.sizeHeight, c.checkedHeight);
    }
}

TEST_F(PictureDisplays, LineAndRotationWantANumericElementAndTheirPictures) {
    // Type 2 in place of the default 1 makes this an element that neither kind accepts. The
    // definitions have no pictures either, which is for check() to report, as it is given no
    // field.
    FakeElement element(0, 2);
    VisElem field;
    field.setElement(&element);
    field.sizeWidth = 10;
    field.sizeHeight = 10;
    VisDefLine line;
    line.origin = "VISLINE Level";
    line.checkElemField(&field);
    line.check();
    VisDefRot rot;
    rot.checkElemField(&field);
    EXPECT_TRUE(reported(30, "Lamp"));
    EXPECT_TRUE(reported(61, "VisDefLine"));
    EXPECT_TRUE(reported(136, "VisDefLine"));
    EXPECT_TRUE(reported(ErrHandler::freeText, "VisDefRot: kein ENUM-Element"));
}

TEST_F(PictureDisplays, LineAndRotationRecords) {
    // A record has three words: the tag, 0x24 for the line and 0x25 for the rotation, then the
    // references to the background and the moving picture. The tag keeps two bytes in the long
    // layouts too and is filled up with two zero bytes, so longBig begins 00 25 00 00 and not 00
    // 00 00 25.
    struct Case {
        bool turning;
        visobjtest::Layout layout;
        std::size_t size;
        std::string bytes;
    };
    const Case cases[] = {
        {false, visobjtest::shortLittle, 6, "24 00 04 00 09 00"},
        {true, visobjtest::shortBig, 6, "00 25 00 04 00 09"},
        {false, visobjtest::longLittle, 12, "24 00 00 00 04 00 00 00 0c 00 00 00"},
        {true, visobjtest::longBig, 12, "00 25 00 00 00 00 00 04 00 00 00 0c"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        std::unique_ptr<VisDefLine> definition =
            c.turning ? std::make_unique<VisDefRot>() : std::make_unique<VisDefLine>();
        definition->bkImage = emptyPicture("Scale");
        definition->movingImage = emptyPicture("Needle");
        definition->markUsed();
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        definition->emitC(writer.get());
        EXPECT_EQ(lastRecord(*writer, c.size), c.bytes) << c.layout.name;
    }
}

TEST_F(PictureDisplays, ATurnedPictureIsPutBackBeforeItTurnsAgain) {
    VisDefRot definition;
    definition.movingImage = square("Needle", "RED", 0, 0, 20);
    // Makes the 20 by 20 square a needle 20 long and 4 high, so that its direction can be told.
    // The cast holds because square() appends a VisRect as the picture's only object.
    static_cast<VisRect*>(definition.movingImage->getChain())->sizeY = 4;
    FakeElement element(0);
    VisElem field;
    field.setElement(&element);
    field.sizeWidth = 0;
    field.sizeHeight = 360;
    Canvas canvas;
    centreOrigin(canvas);
    definition.drawValue(testView.on(canvas.dc), &field, 1);
    EXPECT_EQ(canvas.at(115, 98), colourOf("RED"));
    // 25 of 100 over 360 degrees is a turn of 90, which takes the point (15, 2) probed above to
    // (-2, 15), pixel (98, 85).
    element.value = 25.0;
    definition.drawValue(testView.on(canvas.dc), &field, 1);
    // A quarter turn counter-clockwise: the needle points up, its old place is clear again.
    EXPECT_EQ(canvas.at(98, 85), colourOf("RED"));
    EXPECT_EQ(canvas.at(115, 98), platform::rgb(255, 255, 255));
}

} // namespace
