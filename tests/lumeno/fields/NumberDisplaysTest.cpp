/*
 * Checks how the number definitions for text, bar and pointer lay out, draw, click, check and
 * export a field. A case builds a FakeNumber with a mask, value and limit state, ties it to a
 * named definition through a VisElem, then either calls the definition directly or draws on a View
 * and reads the pixels back. The static part is drawn before the value and leaves the value's
 * rectangle in the field, where several cases take their probe areas from. Definitions are looked
 * up by name and shared between fields, so some cases also check that a drawing leaves their
 * colours unchanged.
 */
#include "interfaces/PagoraHtml.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisNumDefs.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/DrawToolkit.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "support/PlugInRunTest.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::Rect;
using visobjtest::Canvas;

// Equals 2 to the power 63, which a double holds exactly, so comparing with == is reliable. It
// lies far above the ranges used here and has to be caught before clamping or scaling.
constexpr double noValue = 9223372036854775808.0;

// A numeric element whose mask, value, range and limit state the test sets; it records what the
// displays change.
class FakeNumber : public Element {
public:
    explicit FakeNumber(int16_t assignType = 0) : Element("Speed", 4, std::make_unique<Assign>(assignType)) {
        setDesc(u"Speed of the belt");
    }

    std::string getInputMask() override { return mask; }
    std::string getHexMask() override { return hexMask; }
    // Maps x into 0..1 over low..high: with 0..100, 50 gives 0.5, and 250 gives 2.5, which is held
    // at 1. The early return covers noValue, which would otherwise come out as a full 1, and an
    // empty range, which would divide by zero.
    double normalize(double x) override {
        if (x == noValue || high == low) {
            return 0.0;
        }
        return std::clamp((x - low) / (high - low), 0.0, 1.0);
    }
    double getAlarm1Min() override { return low; }
    double getAlarm1Max() override { return high; }
    double getAlarm2Min() override { return low; }
    double getAlarm2Max() override { return high; }
    double getLow() override { return low; }
    double getHigh() override { return high; }
    double getShownValue() override { return shown; }
    // noValue passes through as it is; clamped, it would turn into 100 and look like a full
    // reading.
    double getShownValueClamped() override { return shown == noValue ? shown : std::clamp(shown, low, high); }
    int getLimitState() override { return limitState; }
    std::u16string getShownValueText(int) override { return text; }
    std::u16string getUnit(int) override { return unit; }
    int getElemType() const override { return 1; }
    std::string getLowText() override { return "0"; }
    std::string getHighText() override { return "100"; }
    // Clicks are recorded and nothing more: toggles, set values and put values leave `shown` as
    // the test set it.
    void toggleBit(int index, int mask) override { toggled.push_back({index, mask}); }
    void setValue(double value) override { setValues.push_back(value); }
    void putValue(double value) override { putValues.push_back(value); }

    std::string mask = "000000";
    std::string hexMask = "0000";
    double low = 0.0;
    double high = 100.0;
    double shown = 50.0;
    // With 1 the cases below get the field's own colours; they use 6 on a text and 2 on a bar to
    // get the alarm colours.
    int limitState = 1;
    std::u16string text = u"123456";
    std::u16string unit = u"mm";
    std::vector<std::pair<int, int>> toggled;
    std::vector<double> setValues;
    std::vector<double> putValues;
};

class NumberDisplays : public RunTest {
protected:
    // A field on `definition` showing `element` with the options and colours given.
    std::unique_ptr<VisElem> field(const char* definition, Element* element, const std::string& option,
                                   const char* colour = "BLACK", const char* background = "WHITE") {
        // The element is handed over as a raw pointer and stays the caller's, so it has to live as
        // long as the field is used. It may be null for the system variables, which go by the
        // target name. Callers may still change rotation, target name or widths before they draw.
        auto made = std::make_unique<VisElem>();
        made->setDefinition(findVisDef(definition));
        made->setElement(element);
        made->setTargetName("Speed");
        made->setAttr("Option", option, false);
        made->setAttr("Color", colour, false);
        made->setAttr("ColorBk", background, false);
        return made;
    }

    std::unique_ptr<VisElem> turnedText(Element* element, const std::string& option, int16_t rotation) {
        auto made = field("VNText1", element, option);
        made->setRotation(rotation);
        return made;
    }

    // Returns the definition itself, not a copy, so a change made to it is seen by the next field
    // using that name. The name has to be that of a VisNumDefText.
    VisNumDefText& text(const char* name = "VNText1") { return *dynamic_cast<VisNumDefText*>(findVisDef(name)); }
    VisNumDefBar& bar() { return *dynamic_cast<VisNumDefBar*>(findVisDef("VNBar1")); }
};

// The value drawn with the origin at pixel (20, 130): the point (x, y) is the pixel (x + 20, 130 - y).
struct View : Canvas {
    // Logical (-20, 130) lands on pixel (0, 0) and y grows upwards, so the canvas covers x from
    // -20 to 239 and y from -69 to 130. That leaves space for markers and margins left of and
    // below the origin.
    View() : Canvas(260, 200) { dc.setWindowOrg(-20, 130); }
    DrawContext ctx() { return {state, dc}; }
    ViewState state;
    Color atPoint(int x, int y) const { return at(x + 20, 130 - y); }
    bool nearPoint(int x, int y, Color colour, int reach = 2) const { return near(x + 20, 130 - y, colour, reach); }
    // Whether any pixel of the points x0..x1, y0..y1 differs from white.
    bool inked(int x0, int y0, int x1, int y1) const {
        // Bounds are inclusive and have to be given low before high. With y0 above y1 no pixel is
        // looked at and the answer is false, which an EXPECT_FALSE would take for a blank area.
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (atPoint(x, y) != platform::rgb(255, 255, 255)) {
                    return true;
                }
            }
        }
        return false;
    }
    bool samePixels(const View& other) const {
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (at(x, y) != other.at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool has(Color colour, const Rect& area) const {
        // Runs from bottom to top because a Rect here carries its larger y in `top`; both edges
        // count as inside.
        for (int y = area.bottom; y <= area.top; ++y) {
            for (int x = area.left; x <= area.right; ++x) {
                if (atPoint(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
};

// The order matters: drawStatic stores the value rectangle in the field, and the cases read it
// there once both parts are drawn.
void drawField(View& view, VisElemDef& definition, VisElem& field, int operable = 0) {
    definition.drawStatic(view.ctx(), &field, operable);
    definition.drawValue(view.ctx(), &field, operable);
}

Color colourOf(const char* keyword) {
    return static_cast<Color>(colorNameToRgb(keyword));
}

// --- Text layout ---------------------------------------------------------------------------------

TEST_F(NumberDisplays, TextRectanglesFollowTheAnchorAndTheRotation) {
    // The expected rectangles are formulas over the measured widths, since those depend on the
    // font, and add a margin of 2 on each side. With w 60, u 20 and d 100, JH=B shifts by the
    // whole s = 180, giving left 100 - 180 - 2 = -82 and right 160 - 180 + 2 = -18. JH=C shifts by
    // half of it, 90, giving 8 and 72.
    struct Case {
        const char* option;
        int16_t rotation;
        // From the measures: value width, line height, total width, unit and description widths.
        std::function<Rect(int w, int h, int t, int u, int d)> expected;
    };
    const Case cases[] = {
        {"JH=A PU=5,0", 0,
         [](int w, int h, int, int, int d) {
             return Rect{d - 2, h + 2, d + w + 2, -2};
         }},
        {"JH=B PU=5,0", 0,
         [](int w, int h, int, int u, int d) {
             const int s = d + w + u;
             return Rect{d - s - 2, h + 2, d + w - s + 2, -2};
         }},
        {"JH=C PU=5,0", 0,
         [](int w, int h, int, int u, int d) {
             const int s = d + w + u;
             return Rect{d - s / 2 - 2, h + 2, d + w - s / 2 + 2, -2};
         }},
        {"JH=L PU=5,0", 0,
         [](int w, int h, int, int u, int) {
             return Rect{-2, h + 2, w + u + 2, -2};
         }},
        {"JH=M PU=5,0", 0,
         [](int w, int h, int, int u, int) {
             // The value alone is centred and the unit follows on its right. Both halves are
             // whole-number divisions, so a width of 61 gives 30 on either side.
             return Rect{-w / 2 - 2, h + 2, w / 2 + u + 2, -2};
         }},
        {"JH=R MD=1 PU=5,0", 0,
         [](int w, int h, int, int u, int) {
             // With MD=1 the right edge lies at the unit's width past the anchor; in the next
             // case, without MD, the value's width is added there as well.
             return Rect{-w - 2, h + 2, u + 2, -2};
         }},
        {"JH=R PU=5,0", 0,
         [](int w, int h, int, int u, int) {
             return Rect{-w - 2, h + 2, w + u + 2, -2};
         }},
        {"JH=L NL=2 PU=5,0", 0,
         [](int w, int h, int, int u, int) {
             return Rect{-2, 2 * h + 2, w + u + 2, -2};
         }},
        {"JH=L PU=5,0", 90,
         [](int, int h, int t, int, int) {
             // Turned by 90, the length t runs along y and the line height along x. The top lies
             // one line height beyond t because the turned text starts at y = h, as the value
             // rectangle in the next test shows.
             return Rect{-2, t + h + 2, h + 2, -2};
         }},
        {"JH=L PU=5,0", 180,
         [](int, int h, int t, int, int) {
             return Rect{-t - 2, 2 * h + 2, 2, h - 2};
         }},
        {"JH=L PU=5,0", 270,
         [](int, int h, int t, int, int) {
             return Rect{-h - 2, h + 2, 2, -t - 2};
         }},
    };
    FakeNumber element;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " rotation " + std::to_string(c.rotation));
        auto f = turnedText(&element, c.option, c.rotation);
        View view;
        const VisNumDefText::Layout l = text().layout(view.state, view.dc, f.get());
        // Widths of zero would make several anchors give the same rectangle, so they are ruled out
        // before the formulas are compared.
        ASSERT_GT(l.valueWidth, 0);
        ASSERT_GT(l.unitWidth, 0);
        ASSERT_GT(l.descWidth, 0);
        // The sample is the six-character mask, the total adds the description, the unit and its gap.
        EXPECT_EQ(l.totalWidth, l.valueWidth * l.lines + l.descWidth + 5 + l.unitWidth + 10);
        // getRect is given no device context, so it has to arrive by itself at the measures that
        // the layout above took from the view's.
        EXPECT_EQ(text().getRect(testView.state, f.get()),
                  c.expected(l.valueWidth, l.lineHeight, l.totalWidth, l.unitWidth, l.descWidth));
    }
}

TEST_F(NumberDisplays, ValueRectangleFollowsTheAnchorAndTheRotation) {
    // This rectangle is the value's alone, without margin or unit. With w 60, v 14, u 20 and d
    // 100, JH=B puts it at x from -80 to -20 and moves the description from 7 to 7 - 180 = -173.
    struct Case {
        const char* option;
        int16_t rotation;
        std::function<Rect(int w, int v, int u, int d)> expected;
        // The description's x offset after the layout, from PD x.
        std::function<int(int w, int u, int d)> descOffset;
    };
    const Case cases[] = {
        {"JH=A PD=7,3", 0,
         [](int w, int v, int, int d) {
             return Rect{d, v, d + w, 0};
         },
         [](int, int, int) { return 7; }},
        {"JH=B PD=7,3", 0,
         [](int w, int v, int u, int d) {
             return Rect{d - (d + w + u), v, d + w - (d + w + u), 0};
         },
         [](int w, int u, int d) { return 7 - (d + w + u); }},
        {"JH=M PD=7,3", 0,
         [](int w, int v, int, int) {
             return Rect{-w / 2, v, w / 2, 0};
         },
         [](int, int, int) { return 7; }},
        {"JH=L PD=7,3", 90,
         [](int w, int v, int, int) {
             // With w 60 and v 14 the turned rectangles are {0, 74, 14, 14} at 90, {-60, 28, 0,
             // 14} at 180 and {-14, 14, 0, -46} at 270. The text starts at height v each time and
             // only its direction changes.
             return Rect{0, w + v, v, v};
         },
         [](int, int, int) { return 0; }},
        {"JH=L PD=7,3", 180,
         [](int w, int v, int, int) {
             return Rect{-w, 2 * v, 0, v};
         },
         [](int, int, int) { return -7; }},
        {"JH=L PD=7,3", 270,
         [](int w, int v, int, int) {
             return Rect{-v, v, 0, v - w};
         },
         [](int, int, int) { return 0; }},
    };
    FakeNumber element;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " rotation " + std::to_string(c.rotation));
        auto f = turnedText(&element, c.option, c.rotation);
        View view;
        const VisNumDefText::Layout l = text().layout(view.state, view.dc, f.get());
        EXPECT_EQ(l.value, c.expected(l.valueWidth, l.lineHeight, l.unitWidth, l.descWidth));
        EXPECT_EQ(l.descOffset, c.descOffset(l.valueWidth, l.unitWidth, l.descWidth));
        text().drawStatic(testView.on(view.dc), f.get(), 0);
        EXPECT_EQ(f->valueRect, l.value);
        // The turned descriptions move PD y: to PD x at 90, to minus the anchored offset at 270.
        EXPECT_EQ(f->descY, c.rotation == 90 ? 7 : c.rotation == 270 ? -7 : 3);
    }
}

TEST_F(NumberDisplays, SmallSizeHeightsFallBackToTheDefinitionsFontSize) {
    // A height of 8 gives way to 11, while 14 is kept; the limit lies somewhere between, and the
    // cases don't pin it down. MD=1000 triples the height, 14 to 42.
    struct Case {
        const char* option;
        int expectedHeight;
    };
    const Case cases[] = {{"SV=0,8", 11}, {"SV=0,14", 14}, {"SV=0,14 MD=1000", 42}};
    FakeNumber element;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto f = field("VNText1", &element, c.option);
        View view;
        EXPECT_EQ(text().layout(view.state, view.dc, f.get()).fontHeight, c.expectedHeight);
    }
    // The fallback has to reach the real measures too: a line at height 11 must come out lower
    // than one at 14, not just report another number.
    View view;
    auto small = field("VNText1", &element, "SV=0,8");
    auto large = field("VNText1", &element, "SV=0,14");
    EXPECT_LT(text().layout(view.state, view.dc, small.get()).lineHeight,
              text().layout(view.state, view.dc, large.get()).lineHeight);
}

// Taken literally, NL=0 would leave a text without any line to measure. The layout and the drawn
// pixels are both compared, and each drawing has a View of its own so that neither sees the
// other's ink.
TEST_F(NumberDisplays, ZeroLinesCountAsOne) {
    FakeNumber element;
    auto one = field("VNText1", &element, "NL=1 MD=1");
    auto none = field("VNText1", &element, "NL=0 MD=1");
    View a;
    View b;
    EXPECT_EQ(text().layout(a.state, a.dc, none.get()).value, text().layout(a.state, a.dc, one.get()).value);
    drawField(a, text(), *one);
    drawField(b, text(), *none);
    EXPECT_TRUE(a.samePixels(b));
}

TEST_F(NumberDisplays, SystemVariablesMeasureTheirTimeAndDateSamples) {
    // There is no element at all: the target name, which replaces the one field() set, makes the
    // field show the PC's time or date.
    auto time = field("VNText1", nullptr, "SV=0,14");
    time->setTargetName("PC_SYSTIME");
    auto date = field("VNText1", nullptr, "SV=0,14");
    date->setTargetName("PC_SYSDATE");
    View view;
    const int timeWidth = text().layout(view.state, view.dc, time.get()).valueWidth;
    // Dividing before multiplying in the next check loses nothing, because eight equal characters
    // make a multiple of 8: a time 64 wide gives 8 per character and 80 for the ten of the date.
    ASSERT_GT(timeWidth, 0);
    // "00:00:00" and "00.00.0000" in a fixed-pitch font.
    EXPECT_EQ(text().layout(view.state, view.dc, date.get()).valueWidth, timeWidth / 8 * 10);
}

// The PC's date reads as the documentation language writes dates: the field draws what an element
// showing that text draws.
TEST_F(NumberDisplays, ThePcsDateReadsAsTheDocumentationLanguageWritesDates) {
    // The documentation library keeps a clock of its own, the machine's: the texts expected are
    // today's, written as each language writes dates.
    platform::setClock(nullptr);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    char german[32];
    std::strftime(german, sizeof german, "%d.%m.%Y", &today);
    char english[64];
    std::strftime(english, sizeof english, "%A, %B ", &today);
    // Day and year are added by hand because the day is expected without a leading zero, where %d
    // would write 05 for 5; tm_year counts from 1900.
    const std::string englishText =
        english + std::to_string(today.tm_mday) + ", " + std::to_string(today.tm_year + 1900);
    struct Case {
        int16_t language;
        std::u16string shown;
    };
    const Case cases[] = {{1, platform::windows1252ToUtf16(german)}, {2, platform::windows1252ToUtf16(englishText)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        html_setDokuLang(c.language);
        auto date = field("VNText1", nullptr, "SV=0,14");
        date->setTargetName("PC_SYSDATE");
        View drawn;
        drawField(drawn, text(), *date);
        FakeNumber element;
        // Has the shape of the date sample, so both fields are measured alike, even when the
        // English text is longer than these ten characters.
        element.mask = "00.00.0000";
        element.text = c.shown;
        auto same = field("VNText1", &element, "SV=0,14");
        View expected;
        drawField(expected, text(), *same);
        EXPECT_TRUE(drawn.samePixels(expected));
    }
    platform::setClock(nullptr);
}

// --- Text drawing --------------------------------------------------------------------------------

TEST_F(NumberDisplays, CharacterLimitShowsTheFirstCharactersAndACutMark) {
    FakeNumber element;
    View full;
    auto whole = field("VNText1", &element, "SV=0,14");
    drawField(full, text(), *whole);
    View cut;
    auto limited = field("VNText1", &element, "SV=0,14 NC=4");
    drawField(cut, text(), *limited);

    const VisNumDefText::Layout l = text().layout(cut.state, cut.dc, limited.get());
    ASSERT_TRUE(l.cut);
    const int w = l.valueWidth;
    // For a character 8 wide the full six take 48, so w is 48 * 4 / 6 = 32 and c is 8. The mark
    // then fills x 37 to 44, and 46 to 64 has to stay blank. The checks ask for ink only, not for
    // the characters it forms.
    const int c = w / 4;
    const int h = l.lineHeight;
    EXPECT_EQ(w, text().layout(full.state, full.dc, whole.get()).valueWidth * 4 / 6);
    // Four characters, then the cut mark at the unit gap (PU x 5), and nothing after it.
    EXPECT_TRUE(cut.inked(0, 0, w - 1, h));
    EXPECT_FALSE(cut.inked(w + 1, 0, w + 4, h));
    EXPECT_TRUE(cut.inked(w + 5, 0, w + 5 + c - 1, h));
    EXPECT_FALSE(cut.inked(w + 5 + c + 1, 0, 8 * c, h));
    // Without the limit the sixth character stands there.
    EXPECT_TRUE(full.inked(5 * c, 0, 6 * c - 1, h));
}

TEST_F(NumberDisplays, UnitAndDescriptionOnlyWithTheirModeBits) {
    // MD=7 holds the bit of MD=1 and two more, so the value is drawn both times and the pair shows
    // what the added bits bring. PU and PD are equal in both, which rules out the place as the
    // reason for a missing text.
    struct Case {
        const char* option;
        bool shown;
    };
    const Case cases[] = {{"MD=1 PU=5,0 PD=0,30", false}, {"MD=7 PU=5,0 PD=0,30", true}};
    FakeNumber element;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto f = field("VNText1", &element, c.option);
        View view;
        drawField(view, text(), *f);
        const Rect v = f->valueRect;
        EXPECT_TRUE(view.inked(v.left + 1, v.bottom + 1, v.right - 1, v.top - 1));
        // The unit right of the value's frame, the description above the value.
        EXPECT_EQ(view.inked(v.right + 5, v.bottom + 1, v.right + 5 + f->unitWidth, v.top - 1), c.shown);
        EXPECT_EQ(view.inked(0, v.top + 8, f->descWidth, v.top + 30 + f->valueHeight), c.shown);
    }
}

TEST_F(NumberDisplays, AlarmIsWhiteOnRed) {
    FakeNumber element;
    element.limitState = 6;
    auto f = field("VNText1", &element, "MD=1 SV=0,14");
    View view;
    drawField(view, text(), *f);
    const Rect v = f->valueRect;
    // Inset by one on each side, so that the frame around the value cannot supply a colour the
    // checks ask about.
    const Rect inner{v.left + 1, v.top - 1, v.right - 1, v.bottom + 1};
    EXPECT_TRUE(view.has(platform::rgb(255, 0, 0), inner));
    EXPECT_TRUE(view.has(platform::rgb(255, 255, 255), inner));
    EXPECT_FALSE(view.has(platform::rgb(0, 0, 0), inner));

    // The same field is drawn again in the normal state: alarm colours left behind in the field or
    // the shared definition would show up here as red.
    element.limitState = 1;
    View normal;
    drawField(normal, text(), *f);
    EXPECT_FALSE(normal.has(platform::rgb(255, 0, 0), inner));
    EXPECT_TRUE(normal.has(platform::rgb(0, 0, 0), inner));
}

TEST_F(NumberDisplays, AValueOutOfRangeKeepsItsNumberWholeAndItsMarkWhereThereIsRoom) {
    // Mark and digits have to share the four places of the mask "0000". The mark and "150" make
    // four, so the mark takes the blank's place. The mark and "5396" make five, so the mark gives
    // way and the picture equals that of the bare number.
    struct Case {
        std::u16string marked;
        std::u16string number;
        bool markShown;
    } cases[] = {
        // The mark in place of a leading blank.
        {std::u16string(1, ENum::aboveRangeMark) + u"150", u" 150", true},
        {std::u16string(1, ENum::belowRangeMark) + u"-15", u" -15", true},
        // The number fills the field: it stays whole, in the alarm colours alone.
        {std::u16string(1, ENum::aboveRangeMark) + u"5396", u"5396", false},
    };
    for (const Case& c : cases) {
        FakeNumber element;
        element.mask = "0000";
        element.limitState = 6;
        auto f = field("VNText1", &element, "MD=1 SV=0,14");
        // On grey, so that the white of the alarm text shows wherever it lands.
        const auto drawnOnGrey = [&](const std::u16string& shown, View& view) {
            // Written straight into the bitmap, past the drawing origin, so that the canvas turns
            // grey outside the field as well.
            for (int y = 0; y < view.bitmap.height(); ++y) {
                for (int x = 0; x < view.bitmap.width(); ++x) {
                    view.bitmap.setPixel(x, y, 0xFF808080U);
                }
            }
            element.text = shown;
            drawField(view, text(), *f);
        };
        View marked;
        drawnOnGrey(c.marked, marked);
        View plain;
        drawnOnGrey(c.number, plain);
        EXPECT_EQ(!marked.samePixels(plain), c.markShown) << platform::utf16ToUtf8(c.marked);
    }
}

// A number cut to its field's character limit would read as another number: it shows a run of '#'
// as wide as the field instead, in the colours of its limit state, never its last or first digits.
// A number within the limit shows as it is.
TEST_F(NumberDisplays, ANumberBeyondItsCharacterLimitShowsTheOverflowFormNeverFewerDigits) {
    // The limit counts characters, the decimal point included: "1234.5" has six and overflows
    // NC=4, while "12.5" has exactly four and is shown as it is.
    struct Case {
        const char* mask;
        const char* option;
        std::u16string value;
        // What the field shows instead: the value itself when it fits.
        std::u16string shown;
    } cases[] = {
        {"000000", "MD=1 SV=0,14 NC=4", u"123456", u"####"},
        {"000000", "MD=1 SV=0,14 NC=4", u"1234.5", u"####"},
        {"000000", "MD=1 SV=0,14 NC=4", u"12.5", u"12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToUtf8(c.value) + " in " + c.mask + " " + c.option);
        const auto drawn = [&](const std::u16string& text, View& view) {
            FakeNumber element;
            element.mask = c.mask;
            element.limitState = 6;
            element.text = text;
            auto f = field("VNText1", &element, c.option);
            // `this->` is needed because the lambda's parameter `text` hides the fixture's method
            // of that name.
            drawField(view, this->text(), *f);
            return f->valueRect;
        };
        View value;
        const Rect v = drawn(c.value, value);
        View expected;
        drawn(c.shown, expected);
        EXPECT_TRUE(value.samePixels(expected));
        // In the alarm colours: white on red.
        const Rect inner{v.left + 1, v.top - 1, v.right - 1, v.bottom + 1};
        EXPECT_TRUE(value.has(platform::rgb(255, 0, 0), inner));
        EXPECT_TRUE(value.has(platform::rgb(255, 255, 255), inner));
        // For "123456" the parts are "3456" and "1234", for "1234.5" they are "34.5" and "1234":
        // the readings a plain cut would leave.
        if (c.shown != c.value) {
            // Not the digits the field could hold, from either end.
            for (const std::u16string& part :
                 {c.value.substr(c.value.size() - c.shown.size()), c.value.substr(0, c.shown.size())}) {
                View cut;
                drawn(part, cut);
                EXPECT_FALSE(value.samePixels(cut)) << platform::utf16ToUtf8(part);
            }
        }
    }
}

TEST_F(NumberDisplays, FieldColoursAreLentForOneDrawingOnly) {
    FakeNumber element;
    // A reference to the shared definition, whose colours are noted before the drawing and
    // compared after it. If BLUE and YELLOW stayed in it, the next field on VNText1 would start
    // from them.
    VisNumDefText& definition = text();
    const int32_t ownText = definition.textColor;
    const int32_t ownBk = definition.operableBkColor;
    auto f = field("VNText1", &element, "MD=1 SV=0,14", "BLUE", "YELLOW");
    View view;
    drawField(view, definition, *f, 1);
    const Rect v = f->valueRect;
    const Rect inner{v.left + 1, v.top - 1, v.right - 1, v.bottom + 1};
    EXPECT_TRUE(view.has(colourOf("BLUE"), inner));
    EXPECT_TRUE(view.has(colourOf("YELLOW"), inner));
    EXPECT_EQ(definition.textColor, ownText);
    EXPECT_EQ(definition.operableBkColor, ownBk);
}

TEST_F(NumberDisplays, AssignMarkerColourFollowsTheAssignType) {
    // 1 and 17 share one colour, as do 6 and 21. The force flag outranks the type: 6 is yellow
    // without it and lred with it.
    struct Case {
        int16_t assignType;
        int16_t forced;
        Color colour;
    };
    const Case cases[] = {{1, 0, stdcolour::lblue},  {17, 0, stdcolour::lblue}, {24, 0, stdcolour::magenta},
                          {6, 0, stdcolour::yellow}, {6, 1, stdcolour::lred},   {21, 0, stdcolour::yellow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignType);
        FakeNumber element(c.assignType);
        element.setForceFlag(c.forced);
        auto f = field("VNText1", &element, "MD=1 SV=0,14");
        View view;
        drawField(view, text(), *f);
        const Rect v = f->valueRect;
        EXPECT_TRUE(view.nearPoint(v.left - 6, (v.top + v.bottom) / 2, c.colour, 1));
    }
}

// --- Text operation, checks and Java -------------------------------------------------------------

TEST_F(NumberDisplays, ClickTogglesTheBitUnderTheCharacter) {
    // The bit index is the click's x divided by the width of a character: 60 over six characters
    // is 10, so x 25 falls on index 2. A width of 3 over six gives 0 in whole numbers, which must
    // not become a divisor. Event 2 toggles nothing.
    struct Case {
        std::string mask;
        int32_t valueWidth;
        int32_t x;
        int event;
        std::vector<std::pair<int, int>> toggled;
    };
    const Case cases[] = {
        {"000000", 60, 25, 1, {{2, 0x3F}}},
        {"000000", 60, 0, 1, {{0, 0x3F}}},
        {"000000", 60, 25, 2, {}},
        // No width per character, or no characters: the click finds no bit.
        {"000000", 3, 25, 1, {}},
        {"", 60, 25, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask + " width " + std::to_string(c.valueWidth));
        FakeNumber element;
        element.mask = c.mask;
        auto f = field("VNText1", &element, "");
        // Set by hand, as nothing is drawn here that would measure it.
        f->valueWidth = c.valueWidth;
        text().onClick(testView.state, f.get(), c.x, 0, c.event, 0x3F);
        EXPECT_EQ(element.toggled, c.toggled);
    }
}

TEST_F(NumberDisplays, NegativeSizeIsReported) {
    FakeNumber element;
    auto negative = field("VNText1", &element, "SV=-5,12");
    text().checkElemField(negative.get());
    auto positive = field("VNText1", &element, "SV=5,12");
    text().checkElemField(positive.get());
    const std::string message = errHandler().formatMessage(154, "VisNumDefText");
    // Exactly one line may carry the message: the field with -5 yields it, the one with 5 does
    // not. It is searched for within each line, which may hold more text around it.
    EXPECT_EQ(std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [&](const std::string& line) { return line.find(message) != std::string::npos; }),
              1);
}

class RecordingTextFields : public visobjtest::RecordingJava {
public:
    void addTextField(const JavaTextField& field) override { fields.push_back(field); }
    std::vector<JavaTextField> fields;
};

TEST_F(NumberDisplays, JavaTextFieldUsesFixedMetrics) {
    FakeNumber element;
    element.setVisNumber(4);
    RecordingTextFields java;
    java.offsetX = 100;
    java.offsetY = 50;
    // Six characters over two lines make three of 10, so the field is 30 wide, and two lines of 14
    // make 28. The description goes to 100 + 6 = 106 and 50 + 8 + 14 = 72, the unit to 100 + 30 +
    // 3 = 133 and 50 + 1 = 51. In the plain field the unit stands 5 past the width of 60, at 165.
    auto described = field("VNText1", &element, "MD=5 NL=2 PD=6,8 PU=3,1");
    text().emitJava(&java, described.get());
    auto plain = field("VNText1", &element, "MD=0");
    text().emitJava(&java, plain.get());
    // Without PD the description stands 3 left of and 17 above the value; the unit needs MD 0x1.
    const std::vector<JavaTextField> expected{
        {"v_1, e_4", 100, 50, 30, 28, 106, 72, 133, 51, "Speed of the belt", "mm"},
        {"v_2, e_4", 100, 50, 60, 14, 97, 67, 165, 50, "null", "null"},
    };
    EXPECT_EQ(java.fields, expected);
}

// --- Bar -----------------------------------------------------------------------------------------

TEST_F(NumberDisplays, HorizontalBarFillsToTheValue) {
    // The bar is 100 long over a range of 0 to 100, so the value is also the x where the fill
    // ends: 50 covers x 10 but not 98. 250 is held at the bar's end, which keeps x 110 white, and
    // noValue leaves the background alone.
    struct Case {
        double shown;
        // Points inside the bar and whether they show the bar colour (else the background).
        bool leftFilled;
        bool rightFilled;
    };
    const Case cases[] = {{100.0, true, true}, {50.0, true, false}, {noValue, false, false}, {250.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        FakeNumber element;
        element.shown = c.shown;
        auto f = field("VNBar1", &element, "SV=100,20 DI=H", "BLUE", "YELLOW");
        View view;
        drawField(view, bar(), *f);
        const Color blue = colourOf("BLUE");
        const Color yellow = colourOf("YELLOW");
        EXPECT_EQ(view.atPoint(10, 10), c.leftFilled ? blue : yellow);
        EXPECT_EQ(view.atPoint(98, 10), c.rightFilled ? blue : yellow);
        EXPECT_EQ(view.atPoint(110, 10), platform::rgb(255, 255, 255));
    }
    // BLUE and YELLOW belonged to the fields drawn above; the shared definition has to hold its
    // own colours again.
    EXPECT_EQ(bar().barColor, 0x007F00);
    EXPECT_EQ(bar().bkColor, 0xFFFFFF);
}

TEST_F(NumberDisplays, BarAlarmUsesTheAlarmColours) {
    FakeNumber element;
    element.shown = 100.0;
    // State 2 is enough for the alarm colour, which outranks the field's BLUE. The value is at the
    // top of the range, so the probe at x 50 lies well inside the filled part.
    element.limitState = 2;
    auto f = field("VNBar1", &element, "SV=100,20 DI=H", "BLUE", "YELLOW");
    View view;
    drawField(view, bar(), *f);
    EXPECT_EQ(view.atPoint(50, 10), static_cast<Color>(bar().alarmBarColor));
}

TEST_F(NumberDisplays, BarClickSetsTheValueWithinTheGraphicRange) {
    // The click's place along the bar becomes a share of the range: y 25 of 100 and x 50 of 200
    // both give 25. Clicks past an end are held there, 140 at 100 and -10 at 0. Assign type 0 only
    // sets the value, type 1 puts it as well.
    struct Case {
        const char* option;
        int16_t assignType;
        int32_t x;
        int32_t y;
        std::vector<double> set;
        std::vector<double> put;
    };
    const Case cases[] = {
        {"SV=20,100 DI=V", 0, 5, 100, {100.0}, {}},
        {"SV=20,100 DI=V", 0, 5, 140, {100.0}, {}},
        {"SV=20,100 DI=V", 1, 5, 25, {25.0}, {25.0}},
        {"SV=200,20 DI=H", 1, 50, 5, {25.0}, {25.0}},
        {"SV=200,20 DI=H", 1, -10, 5, {0.0}, {0.0}},
        // A bar of no length has nowhere to click.
        {"SV=0,20 DI=H", 1, 50, 5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " y " + std::to_string(c.y));
        FakeNumber element(c.assignType);
        auto f = field("VNBar1", &element, c.option);
        bar().onClick(testView.state, f.get(), c.x, c.y, 1, 0);
        EXPECT_EQ(element.setValues, c.set);
        EXPECT_EQ(element.putValues, c.put);
    }
}

TEST_F(NumberDisplays, BarOfNoSizeIsWarnedAbout) {
    FakeNumber element;
    auto empty = field("VNBar1", &element, "SV=0,20 DI=H");
    empty->setOrigin("SURFACE/0/ELEM/7");
    bar().checkElemField(empty.get());
    auto sized = field("VNBar1", &element, "SV=10,20 DI=H");
    bar().checkElemField(sized.get());
    ASSERT_EQ(lineSink->toolLines.size(), 1u);
    // The literal is broken before the e because a hex escape takes in every hex digit that
    // follows, and the e would be read as part of it.
    EXPECT_NE(lineSink->toolLines[0].find("VnBar : Gr\xF6\xDF"
                                          "e Visualisierer 0 !!"),
              std::string::npos);
    // The area of a 10 by 20 bar is grown by 5 on every side: -5 to 15 across and -5 to 25 up.
    EXPECT_EQ(bar().getRect(testView.state, sized.get()), (Rect{-5, 25, 15, -5}));
}

// --- Pointer -------------------------------------------------------------------------------------

// No value draws no pointer, as a bar draws only its background.
TEST_F(NumberDisplays, PointerRunsFromLeftToRight) {
    // The probes at x 15 and 85 mirror each other about the centre at 50, so each end of the range
    // has to show blue on its own side and none on the other.
    struct Case {
        double shown;
        bool left;
        bool right;
    };
    const Case cases[] = {{0.0, true, false}, {100.0, false, true}, {noValue, false, false}};
    VisDef* pointer = findVisDef("VNRotation01");
    ASSERT_NE(pointer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        FakeNumber element;
        element.shown = c.shown;
        auto f = field("VNRotation01", &element, "SV=100,100", "BLUE", "YELLOW");
        View view;
        drawField(view, *dynamic_cast<VisElemDef*>(pointer), *f);
        const Color blue = colourOf("BLUE");
        EXPECT_EQ(view.nearPoint(15, 50, blue, 1), c.left);
        EXPECT_EQ(view.nearPoint(85, 50, blue, 1), c.right);
        // Nothing points up or down at the ends of the range.
        EXPECT_FALSE(view.nearPoint(50, 85, blue, 1));
        EXPECT_EQ(view.atPoint(50, 20), colourOf("YELLOW"));
        EXPECT_EQ(dynamic_cast<VisElemDef*>(pointer)->getRect(testView.state, f.get()), (Rect{0, 100, 100, 0}));
    }
}

} // namespace
