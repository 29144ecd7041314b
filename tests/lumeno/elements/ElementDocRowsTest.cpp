// The documentation rows of numeric, string, time and date elements in the HTML element tables.

#include "interfaces/CLang.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ETimEDatTest.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "tests/lumeno/elements/StringElementTest.h"
#include "tests/support/RecordingHtmlTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The labels of the rows: getNumberedText(n) is the text of key TEXTn+1.
void useLabels(TempFolder& dir) {
    // Each key is followed by a single text, so the file holds one language, the one that
    // setDokuLanguage(1) picks. By the numbering above, getNumberedText(28) reads TEXT29 and gives
    // Std.
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":TEXT29\r\nStd\r\n:TEXT30\r\nRange\r\n:TEXT31\r\nIn\r\n"
                                                      u":TEXT32\r\nOut\r\n:TEXT35\r\nValue\r\n",
                                                      true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    systemSettings().setDokuLanguage(1);
}

std::u16string nameCell(std::u16string_view label) {
    // A label of fewer than three characters counts as none and leaves a tab where the brackets
    // would be. The single blank passed for analogue elements takes that branch, while Num. comes
    // out as (Num.).
    const std::u16string labelled =
        label.size() < 3 ? u"</b> \t <br> " : u"</b> (" + std::u16string(label) + u") <br> ";
    return u"<tr> \n<td width=\"50%\" rowspan=2><b>Druck &lt;max&gt;" + labelled +
           u"<font color=\"red\">P1</font>, Loc: Anlage.M1</td> \n";
}

class ElementDocRows : public NumericElementTest {
protected:
    void SetUp() override { useLabels(dir); }

    // The angle brackets in the description are there to be escaped, which nameCell expects. The
    // standard 2.5 and the unit bar give the text that the row test searches for, so changing
    // either breaks that check.
    ENum& pressure(int16_t assignType) {
        NumShape shape;
        shape.name = "P1";
        shape.assignType = assignType;
        shape.dez = 1;
        shape.digits = 5;
        shape.unit = u"bar";
        shape.defaultValue = 2.5;
        ENum& e = makeNum(shape);
        e.setDesc(u"Druck <max>");
        return e;
    }

    RecordingHtmlTable html;
};

TEST_F(ElementDocRows, NumericRowsByAssignType) {
    struct Case {
        int16_t type;
        int16_t docTable;
        std::u16string rangeLabel;
        bool hardware;
    };
    // Types 8 and 9 list only their range, under In and Out. Types 1 and 10 list the range
    // together with the standard value. The hardware row is expected in the two cases that switch
    // docTableOption on.
    for (const Case& c : {Case{1, 0, u"Range", false}, Case{8, 0, u"In", false}, Case{9, 1, u"Out", true},
                          Case{10, 1, u"Range", true}}) {
        systemSettings().docTableOption = c.docTable;
        // The whole recorded text is compared, so rows of the previous case must be gone before
        // the next element writes.
        html.text.clear();
        ENum& e = pressure(c.type);
        e.writeHtmlDoc("Anlage.M1");
        const bool analogue = c.type == 8 || c.type == 9;
        std::u16string expected = nameCell(analogue ? u" " : u"Num.");
        if (c.hardware) {
            // The name cell spans all rows of its element, so the hardware row raises the span
            // from 2 to 3. The 9 is the length of the replaced text rowspan=2.
            expected.replace(expected.find(u"rowspan=2"), 9, u"rowspan=3");
        }
        // The long form puts a dash into this cell, whereas the short form in the next test leaves
        // it empty.
        expected += u"<td colspan=4>-</td></tr> \n";
        // Range and standard text come from the element itself, so the comparison pins where they
        // stand and not how they are formatted. The getters deliver Windows-1252 and the table
        // holds UTF-16, hence the conversion.
        const std::u16string range = platform::windows1252ToUtf16(e.getRangeText(1));
        const std::u16string standard = platform::windows1252ToUtf16(e.getStdValueDocText());
        if (analogue) {
            expected += u"<tr><td colspan=4>" + c.rangeLabel + u": <font color=\"green\">" + range + u"</font></tr>\n";
        } else {
            expected += u"<tr><td colspan=4>Range: <font color=\"green\">" + range + u"</font><br>\n" +
                        u"Std: <font color=\"blue\">" + standard + u"</font> \n</td></tr> \n";
        }
        if (c.hardware) {
            expected += u"<tr><td colspan=4>Hardware: <font color=\"green\"></font></tr>\n";
        }
        EXPECT_EQ(html.text, expected) << c.type;
        // An empty standard text would match on both sides of the comparison above. This check
        // rules that out, also for the analogue types, whose rows don't show the standard.
        EXPECT_NE(standard.find(u"2.5 bar"), std::u16string::npos);
    }
}

TEST_F(ElementDocRows, ConstantsShowTheirValueWhateverTheirLevel) {
    // Type 25 is the constant: its second row is labelled Value instead of Std and carries no
    // range.
    ENum& e = pressure(25);
    e.writeHtmlDocShort("Anlage.M1");
    EXPECT_EQ(html.text, nameCell(u"Num.") +
                             u"<td colspan=4></td></tr> \n<tr><td colspan=4>Value: <font color=\"blue\">" +
                             platform::windows1252ToUtf16(e.getStdValueDocText()) + u"</font> \n</td></tr> \n");
}

// The documentation's pictures show what the table lists: the standard value where the table has
// one, no value for an analogue input or output, whose row lists only its range; before that, as
// before any value came, they show none but a constant, which holds its own value.
TEST_F(ElementDocRows, ThePicturesShowTheStandardValueTheTableLists) {
    for (const int16_t type : {1, 8, 9, 10, 25}) {
        ENum& e = pressure(type);
        EXPECT_EQ(e.getShownValue(), type == 25 ? e.getStdValue() : noFloatValue) << type;
        e.showStandardValue();
        // For type 1 the shown value goes from noFloatValue to the standard, for 8 and 9 it stays
        // noFloatValue, and for 25 it is the same before and after.
        const bool listed = type != 8 && type != 9;
        EXPECT_EQ(e.getShownValue(), listed ? e.getStdValue() : noFloatValue) << type;
    }
}

class ElementDocRowsText : public StringElementTest {
protected:
    void SetUp() override { useLabels(dir); }
    RecordingHtmlTable html;
};

TEST_F(ElementDocRowsText, ThePicturesShowTheStandardText) {
    StrShape shape;
    shape.maxChar = 5;
    shape.defaultText = u"abcdefg";
    EStr& e = makeStr(shape);
    // Before a text is set, the field shows blanks over its full width of maxChar, here five.
    // Afterwards the seven characters of the default are cut to the first five.
    EXPECT_EQ(e.getShownValueText(0), u"     ");
    e.showStandardValue();
    EXPECT_EQ(e.getShownValueText(0), u"abcde");
}

TEST_F(ElementDocRowsText, StringsShowTheirLengthAndText) {
    StrShape shape;
    shape.maxChar = 20;
    shape.defaultText = u"abc";
    EStr& e = makeStr(shape);
    e.setInfo(u"Line 1\nLine 2");
    e.writeHtmlDoc("Anlage");
    const std::string name = e.getDisplayName();
    // The shape has no description, so the bold part is empty. The 20 is maxChar, not the length
    // of abc, and the line break in the information becomes a break tag. Zeichen isn't among the
    // labels that useLabels writes.
    EXPECT_EQ(html.text, u"<tr> \n<td width=\"50%\" rowspan=2><b></b> (Text) <br> <font color=\"red\">" +
                             platform::windows1252ToUtf16(name) +
                             u"</font>, Loc: Anlage</td> \n<td colspan=4>Line 1<br>Line 2</td></tr> \n"
                             u"<tr><td colspan=4>Std: <font color=\"blue\">20 Zeichen: abc</font>\n</td></tr> \n");
}

class ElementDocRowsTime : public TimeDateElementTest {
protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the base has to be called by hand before the
        // labels are installed.
        TimeDateElementTest::SetUp();
        useLabels(dir);
    }
    RecordingHtmlTable html;
};

TEST_F(ElementDocRowsTime, TimesAndDatesAreLabelledAndHiddenAboveTheLevel) {
    ETim& time = makeTim({});
    time.writeHtmlDoc("Anlage");
    EXPECT_NE(html.text.find(u"</b> (Zeit) <br> "), std::u16string::npos) << platform::utf16ToUtf8(html.text);
    EXPECT_NE(html.text.find(u"Std: <font color=\"blue\">" + time.getStdValueText() + u"</font>\n</td></tr> \n"),
              std::u16string::npos);
    html.text.clear();
    EDat& date = makeDat({});
    date.writeHtmlDoc("Anlage");
    EXPECT_NE(html.text.find(u" (Dat.) <br> "), std::u16string::npos) << platform::utf16ToUtf8(html.text);
    // An element above the documentation level is left out.
    html.text.clear();
    // The elements above were written with an empty shape under the same settings, so the format
    // DL=1 alone makes the difference. Empty text means that not even a row was opened.
    TimeDateShape hidden;
    hidden.format = u"DL=1";
    makeDat(hidden).writeHtmlDoc("Anlage");
    makeTim(hidden).writeHtmlDoc("Anlage");
    EXPECT_TRUE(html.text.empty()) << platform::utf16ToUtf8(html.text);
}

} // namespace
