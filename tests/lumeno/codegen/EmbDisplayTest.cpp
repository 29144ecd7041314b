#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"

#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

namespace {

// The text store of a run reads the text length of the system's own display, which chooses the
// short language block, and the character width of the newest display.
TEST(EmbDisplayMetrics, TheRunsTextStoreFollowsTheModelsDisplays) {
    const PlugInRun run;
    LanguageTexts& texts = *languageTexts();
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 2) << "no display: the language stays as chosen";
    EXPECT_EQ(runEmbDisplays().charWidth(), std::nullopt);

    ModulDef pump("Pump", u"");
    EmbDisplay owned;
    owned.setOwner(&pump);
    owned.setAttribute("TEXTLEN", "1");
    owned.setAttribute("CX", "5");
    registerEmbDisplay(owned);
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 2) << "a module's display does not choose the block";
    EXPECT_EQ(runEmbDisplays().charWidth(), 5);

    EmbDisplay system;
    system.setAttribute("TEXTLEN", "1");
    system.setAttribute("CX", "8");
    registerEmbDisplay(system);
    EXPECT_EQ(runEmbDisplays().textLength(), 1);
    EXPECT_EQ(runEmbDisplays().charWidth(), 8);
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 102);
}

class EmbeddedDisplay : public RunTest {};

// A definition without attributes: 128 x 64 pixels in cells of 6 x 8, its lines of qlnum.h and
// its constants of project.tio, which only an embedded HMI gets.
TEST_F(EmbeddedDisplay, ADefaultDefinitionWritesItsLinesAndConstants) {
    const EmbDisplay display;
    std::string header;
    display.writeDefines(header);
    EXPECT_EQ(header, "\r\n#define CHARSIZE_Y\t8\r\n#define MAXLINES8\t1\r\n#define MAXCOLUMNS21\t1\r\n"
                      "#define NUMCURKEYS\t4\r\n#define NUMFKEYS\t1\r\n");
    std::string constants;
    display.writeConstants(constants, true);
    EXPECT_EQ(constants, "\r\nQL_CONST short QL_MROM DispSizeX = 128;\r\nQL_CONST short QL_MROM DispSizeY = 64;\r\n"
                         "QL_CONST short QL_MROM dis_zero_x = 1;\r\nQL_CONST short QL_MROM dis_zero_y = 1;\r\n"
                         "QL_CONST short QL_MROM CharSizeX = 6;\r\nQL_CONST short QL_MROM CharSizeY = 8;\r\n"
                         "QL_CONST short QL_MROM maxlines = 8;\r\nQL_CONST short QL_MROM maxcolumns = 21;\r\n\r\n");
    std::string none;
    display.writeConstants(none, false);
    EXPECT_EQ(none, "");
    EXPECT_TRUE(display.checkSize());
}

// Keys are exact; colours are hexadecimal only with an "x"; fonts are kept in lower case.
TEST_F(EmbeddedDisplay, AttributesAreReadAsWritten) {
    struct Case {
        const char* key;
        const char* value;
        int32_t EmbDisplay::*member;
        int32_t expected;
    };
    const Case cases[] = {
        {"BKCOL", "0xFF00", &EmbDisplay::bkCol, 65280}, {"BKCOL", "255", &EmbDisplay::bkCol, 255},
        {"FGCOL", "0X10", &EmbDisplay::fgCol, 16},      {"SX", "abc", &EmbDisplay::sx, 0},
        {"sx", "64", &EmbDisplay::sx, 128},             {"CURKEYS", "2", &EmbDisplay::curkeys, 2},
    };
    for (const Case& c : cases) {
        EmbDisplay display;
        display.setAttribute(c.key, c.value);
        EXPECT_EQ(display.*c.member, c.expected) << c.key << "=" << c.value;
    }
    EmbDisplay display;
    display.setAttribute("FontAssigns", "A=Arial, C=Courier,,G=Nothing");
    EXPECT_EQ(fontAssignNames(display.fontAssigns),
              (std::vector<std::string>{"arial", "", "courier", "", "", ""}));
}

// A numbered copy takes the definition's settings but no fonts and no model place.
TEST_F(EmbeddedDisplay, ACopyKeepsTheCellButNotTheFonts) {
    EmbDisplay definition;
    definition.setAttribute("SY", "48");
    definition.setAttribute("CY", "12");
    definition.setAttribute("FontAssigns", "B=Mono");
    definition.context = "place";
    definition.number = 3;
    const EmbDisplay copy = definition.numberedCopy();
    EXPECT_EQ(copy.sy / copy.cy, 4);
    EXPECT_EQ(copy.number, -1);
    EXPECT_EQ(copy.fontAssigns, "");
    EXPECT_EQ(copy.context, "");

    EXPECT_EQ(runEmbDisplays().maxNumber(), -1);
    for (int32_t number : {1, 3, 2}) {
        runEmbDisplays().addDisplay(copy).number = number;
    }
    EXPECT_EQ(runEmbDisplays().maxNumber(), 3);
    EXPECT_EQ(runEmbDisplays().displays.front().number, 2);
}

// A height that is no multiple of the cell, and a cell of no size, are reported for each
// definition; the lines that would divide by 0 are left out.
TEST_F(EmbeddedDisplay, BadCellsAreReportedAndNothingDividesByZero) {
    EmbDisplay uneven;
    uneven.setAttribute("SY", "60");
    uneven.context = "first";
    registerEmbDisplay(uneven);
    uneven.context = "second";
    registerEmbDisplay(uneven);
    EXPECT_FALSE(runEmbDisplays().checkAll());
    int reports = 0;
    for (const std::string& line : lineSink->toolLines) {
        reports += line.find(errHandler().formatMessage(114, "EMB_HMI")) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(reports, 2);

    EmbDisplay empty;
    empty.setAttribute("CX", "0");
    empty.setAttribute("CY", "0");
    EXPECT_FALSE(empty.checkSize());
    std::string header;
    empty.writeDefines(header);
    EXPECT_EQ(header, "\r\n#define CHARSIZE_Y\t0\r\n#define NUMCURKEYS\t4\r\n#define NUMFKEYS\t1\r\n");
    std::string constants;
    empty.writeConstants(constants, true);
    EXPECT_NE(constants.find("maxlines = 0;\r\nQL_CONST short QL_MROM maxcolumns = 0;"), std::string::npos);
}

} // namespace
