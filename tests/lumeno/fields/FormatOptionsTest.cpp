/*
 * Checks that a format text such as "SV=80,20 NL=3" sets the fields its options name and reports
 * the expected messages. Each table row pairs a text with a function that alters a default
 * VisFormat, and the two objects are compared whole, so a field changed by mistake fails the row
 * too. Messages are compared as a list, so an unexpected one or a wrong order also fails. A second
 * test pins the defaults and shows that a later text adds to an earlier one and that a copy takes
 * over the state both left behind.
 */
#include "lumeno/fields/VisFormat.h"

#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

class FormatOptionsTest : public RunTest {};

// The colours hold red in the lowest byte and blue in the highest of the three: RED is 0x00007F,
// and LRED in the cases below is the brighter 0x0000FF.
constexpr int32_t red = 0x00007F;
constexpr int32_t green = 0x007F00;
constexpr int32_t white = 0xFFFFFF;

const std::string unknownToken = "ctx|Unknown token ";
const std::string posDesc = "???\tSDL/|2 arguments necessary for PosDesc (PD)";

struct Case {
    std::string text;
    // Changes a default format into the expected one.
    std::function<void(VisFormat&)> expect;
    // Complete message texts in the order they are sent; an empty list demands silence.
    std::vector<std::string> messages;
};

TEST_F(FormatOptionsTest, OptionTextsSetTheirFields) {
    // Bad values do not all end alike. A BO of 40000 or -1 puts the default back even after a
    // valid BO=7, while an SV beyond 32 bits stops at INT32_MAX. MD reads hexadecimal, so MD=1000
    // gives 0x1000, and nine digits end as -1. JH=r also sets rightAligned, which a later JH=L
    // leaves at 1. YS is stored converted: 2000 becomes 1569.
    const std::vector<Case> cases{
        {"", [](VisFormat&) {}, {}},
        {"    ", [](VisFormat&) {}, {}},
        {"SV=80", [](VisFormat& f) { f.sizeWidth = 80; }, {}},
        {"  SV=80,20  NL=3", [](VisFormat& f) { f.sizeWidth = 80, f.sizeHeight = 20, f.lineCount = 3; }, {}},
        {"SV=abc", [](VisFormat&) {}, {}},
        {"PD=5", [](VisFormat& f) { f.descX = 5; }, {posDesc}},
        {"PD=5,-7", [](VisFormat& f) { f.descX = 5, f.descY = -7; }, {}},
        {"PA=3,4 PS=-5,6 PU=1 NS=7 NG=1,2",
         [](VisFormat& f) {
             f.valueTextX = 3, f.valueTextY = 4, f.scaleX = -5, f.scaleY = 6, f.unitX = 1, f.scaleDivisions1 = 7,
             f.grid1 = 1, f.grid2 = 2;
         },
         {}},
        {"YS=2000", [](VisFormat& f) { f.valueAxisX = 1569; }, {}},
        {"YS=-20", [](VisFormat& f) { f.valueAxisX = -14; }, {}},
        {"BO=7", [](VisFormat& f) { f.rowOffset = 7; }, {}},
        {"BO=7 BO=40000", [](VisFormat&) {}, {}},
        {"BO=7 BO=-1", [](VisFormat&) {}, {}},
        {"JH=r", [](VisFormat& f) { f.anchor = 'r', f.rightAligned = 1; }, {}},
        {"JH=r JH=L", [](VisFormat& f) { f.anchor = 'L', f.rightAligned = 1; }, {}},
        {"JH=M", [](VisFormat& f) { f.anchor = 'M'; }, {}},
        {"DI=x", [](VisFormat&) {}, {}},
        {"DI=h", [](VisFormat& f) { f.direction = 1; }, {}},
        {"DI=V", [](VisFormat& f) { f.direction = 0; }, {}},
        {"MD=1000", [](VisFormat& f) { f.modeBits = 0x1000; }, {}},
        {"MD=0x1F ME=2 MB=ff", [](VisFormat& f) { f.modeBits = 0x1F, f.editMode = 2, f.bitMask = 0xFF; }, {}},
        {"ME=-2 MD=123456789", [](VisFormat& f) { f.editMode = -2, f.modeBits = -1; }, {}},
        {"SV=99999999999,-3", [](VisFormat& f) { f.sizeWidth = INT32_MAX, f.sizeHeight = -3; }, {}},
        {"HD=1 DL=20 PL=3 NC=8 SM=1",
         [](VisFormat& f) {
             f.hexadecimal = 1, f.descLength = 20, f.accessLevel = 3, f.charLimit = 8, f.specialMode = 1;
         },
         {}},
        {"HD= DL=x", [](VisFormat&) {}, {}},
        {"SN=1 CL=;", [](VisFormat& f) { f.showName = 1, f.cutChar = ';'; }, {}},
        {"SN=0", [](VisFormat&) {}, {}},
        {"LG=3", [](VisFormat& f) { f.labelByNumber = 1; }, {}},
        {"LG=3 LG=-1", [](VisFormat&) {}, {}},
        {"BK=LRED", [](VisFormat& f) { f.bkColor = 0x0000FF; }, {}},
        {"BK=NON", [](VisFormat& f) { f.bkColor = -1; }, {}},
        {"CT=RED,GREEN", [](VisFormat& f) { f.colorTable[0] = red, f.colorTable[1] = green; }, {}},
        {"CT=RED,XY", [](VisFormat& f) { f.colorTable[0] = red; }, {}},
        {"CT=RED,7", [](VisFormat& f) { f.colorTable[0] = red; }, {}},
        // Names past the fifteenth are ignored.
        {"CT=WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,WHITE,RED,RED",
         [](VisFormat& f) { f.colorTable.fill(white); },
         {}},
        {"ZZ=1 SV=3", [](VisFormat& f) { f.sizeWidth = 3; }, {unknownToken + "ZZ in formatstring"}},
        {"md=1", [](VisFormat&) {}, {unknownToken + "md in formatstring"}},
        // A key at the very end has no value to read.
        {"MD", [](VisFormat&) {}, {}},
        {"SV=5 MD=", [](VisFormat& f) { f.sizeWidth = 5; }, {}},
        {"JH= CL= BK= CT=", [](VisFormat&) {}, {}},
        {"SV=5 M", [](VisFormat& f) { f.sizeWidth = 5; }, {unknownToken + "M in formatstring"}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, because the message list below must hold this row's messages
        // alone. The language is set after it and before parsing, since the expected texts are
        // English.
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        VisFormat format;
        format.parse(c.text, "ctx");
        VisFormat expected;
        c.expect(expected);
        EXPECT_TRUE(format == expected) << c.text;
        EXPECT_EQ(sentMessages(), c.messages) << c.text;
    }
}

TEST_F(FormatOptionsTest, DefaultsAndCopies) {
    VisFormat format;
    EXPECT_EQ(format.sizeWidth, -1);
    EXPECT_EQ(format.unitX, 5);
    EXPECT_EQ(format.grid2, 10);
    EXPECT_EQ(format.editMode, -1);
    EXPECT_EQ(format.bitMask, -1);
    EXPECT_EQ(format.anchor, 'L');
    EXPECT_EQ(format.valueAxisX, 30);
    EXPECT_EQ(format.bkColor, white);
    EXPECT_EQ(format.colorTable,
              (std::array<int32_t, 15>{0x007F00, 0xFF0000, 0x0000FF, 0x7F7F00, 0xFF00FF, 0x00FFFF, 0x00FF00, 0x00007F,
                                       0x7F007F, 0x7F0000, 0x007F7F, 0xFFFFFF, 0xFFFF00, 0x7F7F7F, 0xC0C0C0}));

    // A second text adds to the first; a copy takes every field, the colour table too.
    format.parse("SV=10,20 CT=LRED", " ");
    // SV and CT are absent here, so the height 20 and the first colour must survive from the first
    // text; the checks on the copy below rely on that.
    format.parse("JH=R MD=1", " ");
    VisFormat copy;
    copy.copyFrom(format);
    EXPECT_TRUE(copy == format);
    EXPECT_EQ(copy.sizeHeight, 20);
    EXPECT_EQ(copy.colorTable[0], 0x0000FF);
    EXPECT_EQ(copy.rightAligned, 1);

    copy.setDefaults();
    EXPECT_TRUE(copy == VisFormat());
    EXPECT_TRUE(sentMessages().empty());
}

} // namespace
