/*
 * Checks the texts that binary elements give for a value, a selection, a range and a summary. The
 * tests describe an element with a BinShape, let makeBin build it, and compare its texts with the
 * expected ones. Value and shown value are kept apart, so the shown text follows setValue after
 * updateShownValue has run. The language is not part of the element: it is selected in
 * languageTexts, dlgTexts or systemSettings, and the same element answers differently after a
 * switch.
 */
#include "tests/lumeno/elements/EBinTest.h"

#include "lumeno/run/SystemSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BinaryTexts : public BinaryElementTest {};

BinShape offOn() {
    BinShape shape;
    shape.selections = {u"Off", u"On"};
    return shape;
}

} // namespace

TEST_F(BinaryTexts, ValueTextsShowTheSelectionOrADash) {
    struct Case {
        uint32_t value;
        std::u16string text;
    };
    // Two selections cover 0 and 1. 2 is the first value past the end, and 255 is the byte's
    // no-value marker; both end in the same dash.
    const Case cases[] = {{0, u"Off"}, {1, u"On"}, {2, u"-"}, {7, u"-"}, {255, u"-"}};
    for (const Case& c : cases) {
        EBin& e = makeBin(offOn());
        e.setValue(c.value);
        EXPECT_EQ(e.getValueText(1), c.text) << c.value;
        e.updateShownValue();
        EXPECT_EQ(e.getShownValueText(0), c.text) << c.value;
    }
    BinShape withStd = offOn();
    withStd.format = u"SV=1";
    EBin& e = makeBin(withStd);
    e.setStdVal();
    EXPECT_EQ(e.getStdValueText(), u"On");
    BinShape bits = bitsShape(6);
    // 0x2D is 101101 in binary. The six bits are written from the highest down and grouped in
    // fours from the right, which gives 10-1101.
    bits.format = u"SV=0x2D";
    EBin& b = makeBin(bits);
    b.setStdVal();
    EXPECT_EQ(b.getStdValueText(), u"10-1101");
}

TEST_F(BinaryTexts, SelectionTextsComeInTheSelectedLanguage) {
    BinShape shape;
    shape.selections = {u"AUS", u"AN"};
    EBin& e = makeBin(shape);
    e.setValue(1);
    languageTexts()->setLanguage(1);
    EXPECT_EQ(e.getValueText(0), u"Ein");
    std::u16string text;
    e.getSelText(text, 1);
    EXPECT_EQ(text, u"Ein");
    languageTexts()->setLanguage(2);
    e.copySelTextBuf(text, 1);
    EXPECT_EQ(text, u"On");
    EXPECT_EQ(e.getValueText(0), u"On");
    // The first argument is a language, and the call leaves it selected: it was 2 before and is 1
    // afterwards. Code that calls this must not count on the earlier language.
    EXPECT_EQ(e.copySelTextLang(1, 1), u"Ein");
    EXPECT_EQ(languageTexts()->getLanguage(), 1);
    // The text still holds "On" here, so the empty result shows that an index past the end clears
    // the caller's string.
    e.getSelText(text, 5);
    EXPECT_EQ(text, u"");
    // The last argument is appended to the selection's key: selection 1 is AN, so AN_2 is looked
    // up in language 2. AUS_2 below is no key and comes back unchanged.
    EXPECT_EQ(e.copySelSubtextLang(2, 1, 2), u"On two");
    EXPECT_EQ(languageTexts()->getLanguage(), 2);
    EXPECT_EQ(e.copySelSubtextLang(1, 0, 2), u"AUS_2");
}

TEST_F(BinaryTexts, CountingKindsShowTheNumberOrAStarForNoSelection) {
    struct Case {
        int16_t assignType;
        int32_t shown;
        std::u16string text;
        double value;
    };
    // -1 is the byte's no-value marker: no selection, 255.
    const Case cases[] = {
        {27, 255, u"*", 255.0}, {27, 5, u"  5", 5.0},   {30, 1234, u"1234", 1234.0}, {26, 0, u"  0", 0.0},
        {25, 1, u"On", 1.0},    {31, 255, u"-", 255.0}, {1, -1, u"-", 255.0},
    };
    // Kinds 26, 27 and 30 print the number right-aligned to three places; 1234 needs four and is
    // not cut, even though the shape has one byte. Kinds 25, 31 and 1 use the selection texts
    // instead.
    for (const Case& c : cases) {
        BinShape shape = offOn();
        shape.assignType = c.assignType;
        EBin& e = makeBin(shape);
        e.setShownValue(c.shown);
        EXPECT_EQ(e.getShownValueText(0), c.text) << c.assignType << " " << c.shown;
        EXPECT_EQ(e.getShownValue(), c.value) << c.assignType << " " << c.shown;
    }
}

TEST_F(BinaryTexts, RangeTextsListSelectionsOrBitsWithTheirState) {
    EXPECT_EQ(makeBin(offOn()).getRangeText(1), "\n0\t-\tOff\n1\t-\tOn\n");

    BinShape bits = bitsShape(5);
    // A line break inside a text would split its row, so it comes out as two blanks. An empty line
    // closes each group of four bits, and 0b10011 marks bits 0, 1 and 4 as set.
    bits.selections[2] = u"Zwei\nZeilen";
    EBin& e = makeBin(bits);
    e.setValue(0b10011);
    EXPECT_EQ(e.getRangeText(0), "\nZustand\tBit\tBeschreibung\n\n"
                                 "1\tBit 0\tB0\n1\tBit 1\tB1\n0\tBit 2\tZwei  Zeilen\n0\tBit 3\tB3\n\n"
                                 "1\tBit 4\tB4\n");
    dlgTexts().setLanguage(2);
    EXPECT_EQ(e.getRangeText(0).substr(0, 25), "\nStatus\tBit\tDescription\n\n");

    // All eight bits set are a value, not the missing selection.
    EBin& full = makeBin(bitsShape(8));
    full.setValue(255);
    const std::string range = full.getRangeText(0);
    // Bit 7 completes the second group of four, hence the empty line at the very end.
    EXPECT_TRUE(range.ends_with("\n1\tBit 7\tB7\n\n")) << range;
}

TEST_F(BinaryTexts, SummariesNameEverySelectionInTheDocumentationLanguage) {
    EXPECT_EQ(makeBin(offOn()).getSummary(), "0 = Off, 1 = On, ");
    EXPECT_EQ(makeBin(bitsShape(2)).getSummary(), "Bit 0 = B0, Bit 1 = B1, ");
    BinShape translated;
    translated.selections = {u"AN"};
    EBin& e = makeBin(translated);
    systemSettings().setDokuLanguage(2);
    EXPECT_EQ(e.getSummary(), "0 = On, ");
    systemSettings().setDokuLanguage(1);
    EXPECT_EQ(e.getSummary(), "0 = Ein, ");
}

TEST_F(BinaryTexts, TheShippedDialogTextsHoldTheRangeHeadings) {
    // This reads the table in the data directory, not the small one the fixture writes, where the
    // German text for Status is Zustand.
    CLang table("DlgTexte.txt", VORLANE_DATA_DIR);
    struct Case {
        const char* key;
        int32_t language;
        std::u16string text;
    };
    const Case cases[] = {
        {"Status", 1, u"Status"},
        {"Status", 2, u"Status"},
        {"Description", 1, u"Beschreibung"},
        {"Description", 2, u"Description"},
    };
    for (const Case& c : cases) {
        table.setLanguage(c.language);
        EXPECT_EQ(table.getText(c.key), c.text) << c.key << c.language;
    }
}
