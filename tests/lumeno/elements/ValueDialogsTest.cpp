/*
 * Runs the dialogs for numbers, bits, texts, times and dates through their rules without opening a
 * window. A test fills a dialog's fields, calls onInit to turn them into control states, changes
 * those controls as an operator would and calls the matching handler; onOk then reads the controls
 * back into value. The handlers work on what onInit has set up, so it has to run first. Messages
 * collect in box.shown, while the texts and system settings belong to the run and are put in place
 * before the dialog they affect. Two helpers, the numeric field's key filter and the hundredths
 * field, are also tested by themselves.
 */
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// This is 2 to the power of 63, which a double holds exactly, so tests can compare it with plain
// equality.
constexpr double noValue = 9223372036854775808.0;

// The dialogs run their rules without a window: the test is the operator.
struct NumDialog : ENumDlg {
    // The tests call onInit and the handlers themselves and not doModal; a call that did get here
    // would end as a cancel instead of waiting for input.
    int doModal() override { return valuedialog::idCancel; }
};
struct BinDialog : EBinDlg {
    int doModal() override { return idCancel; }
};
struct StrDialog : EStrDlg {
    int doModal() override { return valuedialog::idCancel; }
};
// The mode fixes the parts of a time: 0 has hours and minutes, 1 adds seconds and 2 adds
// hundredths.
struct TimeDialog : ETimDlg {
    explicit TimeDialog(int32_t mode) : ETimDlg(mode) {}
    int doModal() override { return valuedialog::idCancel; }
};
// Mode 0 writes the year with two digits, as in 05.06.07, and mode 1 with four.
struct DateDialog : EDatDlg {
    explicit DateDialog(int32_t mode) : EDatDlg(mode) {}
    int doModal() override { return valuedialog::idCancel; }
};

class ValueDialogs : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // These texts have no entry for INFO24 or INFO25. A test that compares the wording of
        // those messages writes its own file and calls setDlgTexts again.
        dir.write("DlgTexte.txt",
                  platform::encodeUtf16Le(u":OK\r\nOK\r\n:NOVAL\r\nNoValue\r\n:Standard\r\nStandard\r\n"
                                          u":ERROR28\r\n%s\r\n:Information\r\nInformation\r\n",
                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    }
    // Call this before onInit of the dialog under test: the controls are expected to show the
    // effect as soon as onInit returns.
    void forbidNoValue() { systemSettings().snsOption = 0; }
};

} // namespace

TEST_F(ValueDialogs, NumberDialogWithoutValueAndStandardShowsAnEmptyDisabledFieldAndAnswersNoValue) {
    NumDialog d;
    d.value = noValue;
    d.standard = noValue;
    d.decimals = 2;
    d.high = 10.0;
    d.onInit();
    EXPECT_EQ(d.controls.editText, u"");
    EXPECT_FALSE(d.controls.editEnabled);
    EXPECT_TRUE(d.controls.noValueChecked);
    EXPECT_EQ(d.controls.noValueText, u"NoValue");
    EXPECT_EQ(d.controls.okText, u"OK");
    // The texts written in SetUp hold nothing for a cancel button, so its label comes out empty.
    EXPECT_EQ(d.controls.cancelText, u"");
    // An empty field passes here because the no-value box is ticked. With the box unticked the
    // same empty field is refused.
    ASSERT_TRUE(d.onOk());
    EXPECT_EQ(d.value, noValue);
}

// The heading stands over an info text only: a dialog without one shows no empty heading.
template <class Dialog> std::u16string headingOver(Dialog dialog, const std::u16string& info) {
    // The dialog arrives as a copy, so the caller can pass the same prepared dialog for each info
    // text without carrying over control states.
    dialog.info = info;
    dialog.onInit();
    return dialog.controls.infoLabel;
}

TEST_F(ValueDialogs, TheInformationHeadingStandsOnlyOverAnInfoText) {
    BinDialog bits;
    // A negative numSel asks for that many check boxes, here three.
    bits.numSel = -3;
    bits.offeredMask = 0xFFFFFFFF;
    bits.value = 0;
    for (const std::u16string& info : {std::u16string(), std::u16string(u"Leistung in W")}) {
        const std::u16string expected = info.empty() ? u"" : u"Information";
        EXPECT_EQ(headingOver(NumDialog(), info), expected);
        EXPECT_EQ(headingOver(bits, info), expected);
        EXPECT_EQ(headingOver(StrDialog(), info), expected);
        EXPECT_EQ(headingOver(TimeDialog(0), info), expected);
    }
}

TEST_F(ValueDialogs, NumberTextFollowsDecimalsAndForcedType) {
    // Forced types 6 and 7 without decimals give exponent notation, but a number of decimals wins
    // over that: 1234.5 with 2 decimals is "1234.50". Type 0 without decimals rounds, so 12.7
    // shows as "13".
    struct Case {
        int16_t forcedType;
        int32_t decimals;
        double value;
        std::u16string text;
    } cases[] = {
        {7, 0, 1234.5, u"1.234500e+03"}, {6, 0, 0.5, u"5.000000e-01"}, {7, 2, 1234.5, u"1234.50"},
        {0, 0, 12.7, u"13"},             {0, 3, -1.5, u"-1.500"},
    };
    for (const Case& c : cases) {
        NumDialog d;
        d.forcedType = c.forcedType;
        d.decimals = c.decimals;
        d.value = c.value;
        // The upper limit is far above the largest case, 1234.5, so the range plays no part in the
        // text.
        d.high = 1e9;
        d.onInit();
        EXPECT_EQ(d.controls.editText, c.text) << c.forcedType << " " << c.decimals;
    }
}

TEST_F(ValueDialogs, SpinStepsAndStaysWithinTheRange) {
    struct Case {
        double value;
        double step;
        int delta;
        double expected;
    } cases[] = {
        {0.0, 1.0, -1, 0.0},    // at low, down keeps low
        {5.0, 1.0, 1, 6.0},     // a step up
        {5.0, 100.0, 1, 10.0},  // a step beyond the range lands on the nearer limit
        {5.0, 100.0, -1, 0.0},
    };
    for (const Case& c : cases) {
        NumDialog d;
        d.value = c.value;
        d.step = c.step;
        d.low = 0.0;
        d.high = 10.0;
        d.decimals = 1;
        d.onInit();
        // A spin changes value and the shown text together, without waiting for OK. From 5 with a
        // step of 100, up aims at 105 and stops at 10, and down aims at -95 and stops at 0.
        d.onSpin(c.delta);
        EXPECT_DOUBLE_EQ(d.value, c.expected);
        EXPECT_EQ(d.controls.editText, platform::windows1252ToUtf16(platform::formatC("%.1lf", c.expected)));
    }
}

TEST_F(ValueDialogs, OkOutsideTheRangeRaises30025AndKeepsTheDialogOpen) {
    NumDialog d;
    d.value = 5.0;
    d.high = 10.0;
    d.onInit();
    d.controls.editText = u"12";
    // A refused OK returns false and leaves value at 5, so the operator can correct the text in
    // the same dialog and press OK again.
    EXPECT_FALSE(d.onOk());
    EXPECT_EQ(box.shown.size(), 1U);
    EXPECT_DOUBLE_EQ(d.value, 5.0);
    d.controls.editText = u"7";
    EXPECT_TRUE(d.onOk());
    EXPECT_DOUBLE_EQ(d.value, 7.0);
}

// What the operator types is the value the OK gives, whether the dialog started from a value or
// from none (NoValue unticked first, which opens the field); a field with no number in it is
// refused, not read as 0.
TEST_F(ValueDialogs, OkTakesTheTypedNumberWhateverTheDialogStartedFrom) {
    // Replaces the texts from SetUp, so that each refusal can be told by its wording and not just
    // by the count of messages.
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO24\r\nnot a number\r\n:INFO25\r\nout of range\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    struct Case {
        double start;
        std::u16string typed;
        bool closes;
        double value;
        std::vector<std::u16string> said;
    };
    const Case cases[] = {
        {noValue, u"7", true, 7.0, {}},
        {3.0, u"7", true, 7.0, {}},
        {noValue, u"-2.5", true, -2.5, {}},
        {noValue, u"-", false, noValue, {u"not a number"}},
        {3.0, u"-.", false, 3.0, {u"not a number"}},
        {noValue, u"12", false, noValue, {u"out of range"}},
        {noValue, u"", false, noValue, {u"not a number"}},
        {3.0, u"", false, 3.0, {u"not a number"}},
    };
    for (const Case& c : cases) {
        const std::string what = (c.start == noValue ? "from no value, typed \"" : "from 3, typed \"") +
                                 platform::utf16ToUtf8(c.typed) + "\"";
        // The message box is shared by the whole test; without this, messages of an earlier case
        // would count for the next one.
        box.shown.clear();
        NumDialog d;
        d.value = c.start;
        d.low = -10.0;
        d.high = 10.0;
        d.decimals = 1;
        d.onInit();
        // Unticking takes two steps: the state of the box changes first, then the handler reads
        // it. For the cases that start from 3 the box is already unticked, and the call must leave
        // the field open.
        d.controls.noValueChecked = false;
        d.onNoValue();
        EXPECT_TRUE(d.controls.editEnabled) << what;
        d.controls.editText = c.typed;
        EXPECT_EQ(d.onOk(), c.closes) << what;
        // A refusal must leave the start value untouched, also where that is the no-value number.
        EXPECT_DOUBLE_EQ(d.value, c.value) << what;
        EXPECT_EQ(box.shown, c.said) << what;
    }
}

// On a desk that writes a decimal comma (German, LD=1) the comma typed is the decimal separator and
// the point still is one; on another desk a comma makes the text no number, refused with its
// message, never read as 15 or 1.
TEST_F(ValueDialogs, ACommaIsTheDecimalSeparatorOnlyOnADeskThatWritesOne) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO24\r\nnot a number\r\n:INFO25\r\nout of range\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    struct Case {
        int language;
        int16_t decimalPoint;
        std::u16string typed;
        bool closes;
        double value;
    };
    const Case cases[] = {
        {1, 1, u"1,5", true, 1.5},  {1, 1, u"12,5", true, 12.5},  {1, 1, u"-0,25", true, -0.25},
        {1, 1, u"1.5", true, 1.5},  {1, 1, u"1,5,0", false, 3.0}, {1, 1, u"1,5x", false, 3.0},
        {2, 1, u"1,5", false, 3.0}, {1, 0, u"1,5", false, 3.0},   {2, 1, u"1.5", true, 1.5},
    };
    for (const Case& c : cases) {
        const std::string what = "language " + std::to_string(c.language) + " LD=" + std::to_string(c.decimalPoint) +
                                 ", typed \"" + platform::utf16ToUtf8(c.typed) + "\"";
        // The comma needs both settings: language 2 with LD=1 and language 1 with LD=0 each refuse
        // "1,5" and keep the 3.0 the dialog started with.
        languageSettings()->setVisLanguage(c.language);
        systemSettings().langDecimalPoint = c.decimalPoint;
        box.shown.clear();
        NumDialog d;
        d.value = 3.0;
        // The range is wide enough that "1,5" misread as 15 would pass OK and show up as a wrong
        // value, instead of being hidden by a range message.
        d.low = -100.0;
        d.high = 100.0;
        d.decimals = 1;
        d.onInit();
        d.controls.editText = c.typed;
        EXPECT_EQ(d.onOk(), c.closes) << what;
        EXPECT_DOUBLE_EQ(d.value, c.value) << what;
        EXPECT_EQ(box.shown, c.closes ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"not a number"})
            << what;
    }
}

// A dialog that starts from no value offers no number in its place, whatever the standard: the
// field that unticking NoValue opens is empty, and OK on it is refused, so that no filler is ever
// written. Standard brings the standard when the operator asks for it.
TEST_F(ValueDialogs, UntickingNoValueOpensAnEmptyFieldThatOkRefuses) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO24\r\nnot a number\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    // The second standard, 5.0, lies within the range, so it would be accepted if unticking put it
    // into the field. The empty text shows that it does not.
    for (const double standard : {noValue, 5.0}) {
        box.shown.clear();
        NumDialog d;
        d.value = noValue;
        d.standard = standard;
        d.decimals = 2;
        d.high = 10.0;
        d.onInit();
        d.controls.noValueChecked = false;
        d.onNoValue();
        EXPECT_TRUE(d.controls.editEnabled) << standard;
        EXPECT_EQ(d.controls.editText, u"") << standard;
        EXPECT_FALSE(d.onOk()) << standard;
        EXPECT_EQ(d.value, noValue) << standard;
        EXPECT_EQ(box.shown, std::vector<std::u16string>{u"not a number"}) << standard;
    }
    // The other way out of no value: onStandard fills the field with 5.00 by itself, with no
    // untick before it, and OK then takes that number.
    NumDialog d;
    d.value = noValue;
    d.standard = 5.0;
    d.decimals = 2;
    d.high = 10.0;
    d.onInit();
    d.onStandard();
    EXPECT_EQ(d.controls.editText, u"5.00");
    ASSERT_TRUE(d.onOk());
    EXPECT_EQ(d.value, 5.0);
}

TEST_F(ValueDialogs, StandardAndNoValueFollowTheSettings) {
    NumDialog d;
    d.value = 3.0;
    d.standard = noValue;
    d.high = 10.0;
    d.onInit();
    // With no value as the standard, asking for the standard ticks the no-value box and closes the
    // field, although the dialog started from 3.
    d.onStandard();
    EXPECT_TRUE(d.controls.noValueChecked);
    EXPECT_FALSE(d.controls.editEnabled);
    d.controls.noValueChecked = false;
    d.onNoValue();
    EXPECT_TRUE(d.controls.editEnabled);

    // Both settings change before the second dialog is set up; the first one was initialised under
    // the old ones.
    forbidNoValue();
    systemSettings().editOption = 0;
    NumDialog strict;
    strict.value = noValue;
    strict.standard = noValue;
    // The leading "&m" does not reach the shown unit: it is taken off, "W" remains, and the symbol
    // font flag is set instead.
    strict.unit = u"&mW";
    strict.onInit();
    EXPECT_FALSE(strict.controls.noValueVisible);
    EXPECT_FALSE(strict.controls.standardEnabled);
    EXPECT_FALSE(strict.controls.standardVisible);
    // With no value forbidden there is no box to untick, so the field has to be open from the
    // start even though the dialog has no value.
    EXPECT_TRUE(strict.controls.editEnabled);
    EXPECT_EQ(strict.controls.unit, u"W");
    EXPECT_TRUE(strict.controls.unitInSymbolFont);
}

TEST_F(ValueDialogs, NumericFieldRefusesMisplacedSignsAndPoints) {
    struct Case {
        std::u16string before;
        std::u16string after;
        char16_t key;
        std::u16string result;
    } cases[] = {
        {u"12", u"1-2", u'-', u"12"},
        {u"", u"-", u'-', u"-"},
        {u"1.", u"1.-", u'-', u"1."},
        {u"1.5", u"1.5.", u'.', u"1.5"},
        {u"-1", u"-1.", u'.', u"-1."},
        {u"12", u"12a", u'a', u"12"},
        {u"12", u"123", u'3', u"123"},
        // A comma gets in as a decimal separator, and counts as one.
        {u"1", u"1,", u',', u"1,"},
        {u"1,5", u"1,5.", u'.', u"1,5"},
        {u"1.5", u"1.5,", u',', u"1.5"},
        {u"1,", u"1,-", u'-', u"1,"},
    };
    for (const Case& c : cases) {
        // afterKey gets the text before and after the key and returns the one to keep. A minus
        // stands only at the front and a second separator is refused, so "1-2" falls back to "12"
        // and "1.5." to "1.5".
        EXPECT_EQ(CEditNum::afterKey(c.before, c.after, c.key), c.result) << platform::utf16ToUtf8(c.after);
    }
    // Only the first line is read and blanks around the number are ignored, so the 7 on the second
    // line plays no part. value_or turns a missing result into a failed comparison.
    EXPECT_DOUBLE_EQ(CEditNum::value(u"  -12.5 \r\n7").value_or(0.0), -12.5);
    // A text with a character that belongs to no number is no number: nothing is read without it.
    EXPECT_FALSE(CEditNum::value(u"  -12.5x\r\n7"));
    EXPECT_FALSE(CEditNum::value(u""));
}

TEST_F(ValueDialogs, BitSelectionShowsOneBoxPerBitAndShrinks) {
    // The expected pixels are made of steps of 76 and 16: -9 gives 2 * 76 + 3 * 16 = 200 and -3
    // gives 3 * 76 + 16 = 244. With 32 boxes nothing is taken away, and 0 shrinks the dialog as
    // much as -8 does.
    struct Case {
        int32_t numSel;
        int shrink;
    } cases[] = {{-3, 244}, {-32, 0}, {0, 228}, {-8, 76 * 3}, {-9, 76 * 2 + 16 * 3}};
    for (const Case& c : cases) {
        BinDialog d;
        d.numSel = c.numSel;
        d.offeredMask = 0xFFFFFFFF;
        d.value = 0;
        d.onInit();
        EXPECT_EQ(d.controls.shrinkPixels, c.shrink) << c.numSel;
        EXPECT_FALSE(d.controls.listVisible);
    }
    DBin* device = newDBin();
    device->setAttr("NumSel", "-3");
    for (int16_t i = 0; i < 3; ++i) {
        device->setEntryAttr("SelTxt", u"Bit" + platform::windows1252ToUtf16(std::to_string(i)), i);
    }
    BinDialog d;
    d.device = device;
    d.numSel = -3;
    // 0x5 offers bits 0 and 2 only. Bit 1 is set in the value 0x7 but not offered, so its box is
    // hidden and unchecked; box 3 is hidden because numSel asks for three.
    d.offeredMask = 0x5;
    d.value = 0x7;
    d.onInit();
    // The bit number is padded to two places, hence the leading blank.
    EXPECT_EQ(d.controls.boxes[0].caption, u" 0-Bit0");
    EXPECT_EQ(d.controls.boxes[2].caption, u" 2-Bit2");
    EXPECT_TRUE(d.controls.boxes[0].checked);
    EXPECT_FALSE(d.controls.boxes[1].visible);
    EXPECT_FALSE(d.controls.boxes[1].checked);
    EXPECT_FALSE(d.controls.boxes[3].visible);
    d.controls.boxes[0].checked = false;
    // OK builds the value from the ticked boxes: with box 0 cleared only bit 2 is left, which
    // gives 4. The hidden bit 1 of the start value is dropped.
    d.onOk();
    EXPECT_DOUBLE_EQ(d.value, 4.0);
}

TEST_F(ValueDialogs, SingleSelectionListsTheOfferedEntriesAndAnswersThePosition) {
    DBin* device = newDBin();
    device->setAttr("NumSel", "5");
    for (int16_t i = 0; i < 5; ++i) {
        device->setEntryAttr("SelTxt", u"S" + platform::windows1252ToUtf16(std::to_string(i)), i);
        device->setEntryAttr("DescTxt", u"D" + platform::windows1252ToUtf16(std::to_string(i)), i);
    }
    BinDialog d;
    d.device = device;
    d.numSel = 5;
    // 0x16 is binary 10110, so entries 1, 2 and 4 are offered and 0 and 3 get no line.
    d.offeredMask = 0x16;
    d.value = 2;
    d.standard = 4;
    d.onInit();
    EXPECT_EQ(d.controls.lines, (std::vector<std::u16string>{u"NoValue", u"S1 (D1)", u"S2 (D2)", u"S4 (D4)"}));
    EXPECT_EQ(d.controls.chosenLine, 2);
    EXPECT_EQ(d.controls.shrinkPixels, 280);
    d.onStandard();
    EXPECT_EQ(d.controls.chosenLine, 3);
    d.onOk();
    EXPECT_DOUBLE_EQ(d.value, 2.0);
    d.controls.chosenLine = 0;
    d.onOk();
    EXPECT_EQ(d.value, noValue);
}

TEST_F(ValueDialogs, SingleSelectionWithoutNoValueTakesTheStandardAndUsesBitsModulo32) {
    forbidNoValue();
    BinDialog d;
    d.numSel = 40;
    d.offeredMask = 0x1;
    // No value is forbidden here, so the standard decides which line is chosen.
    d.value = noValue;
    d.standard = 32;
    d.onInit();
    // Entries 0 and 32 share bit 0: the standard entry 32 is the second line.
    ASSERT_EQ(d.controls.lines.size(), 2U);
    EXPECT_EQ(d.controls.chosenLine, 1);
    d.onOk();
    EXPECT_DOUBLE_EQ(d.value, 1.0);
}

TEST_F(ValueDialogs, TextDialogShowsLineBreaksAndGivesUnchangedTextsBack) {
    struct Case {
        std::u16string value;
        int32_t maxChar;
        std::u16string shown;
        std::u16string answer;
    } cases[] = {
        {u"http://x", 20, u"http:\r\nx", u"http://x"},
        {u"a//b//c", 20, u"a\r\nb\r\nc", u"a//b//c"},
        {u"abcdef", 4, u"abcd", u"abcd"},
    };
    for (const Case& c : cases) {
        StrDialog d;
        d.value = c.value;
        d.maxChar = c.maxChar;
        d.onInit();
        EXPECT_EQ(d.controls.editText, c.shown);
        EXPECT_EQ(d.controls.editLimit, c.maxChar);
        // The text was not edited, so OK gives back its "//" and not the line breaks shown. The
        // limit still holds for it: "abcdef" with 4 characters becomes "abcd".
        d.onOk();
        EXPECT_EQ(d.value, c.answer);
    }
    StrDialog longer;
    longer.maxChar = 3;
    longer.onInit();
    // The text is set past the control's own limit, so the cut to 3 characters has to come from
    // OK.
    longer.controls.editText = u"abcdef";
    longer.onOk();
    EXPECT_EQ(longer.value, u"abc");
}

TEST_F(ValueDialogs, TimeDialogRoundTripsItsModes) {
    // The picker has no field for hundredths, so the year carries them as 2000 plus the
    // hundredths: .78 becomes 2078. Modes without hundredths leave the year at 2000.
    struct Case {
        int32_t mode;
        std::string value;
        int32_t year;
        std::string format;
    } cases[] = {
        {2, "12:34:56.78", 2078, "HH':'mm':'ss'.'XX"},
        {0, "07:05", 2000, "HH':'mm"},
        {1, "23:59:59", 2000, ""},
    };
    for (const Case& c : cases) {
        TimeDialog d(c.mode);
        d.value = c.value;
        d.standard = "00:00";
        d.onInit();
        EXPECT_EQ(d.controls.picker.year, c.year) << c.value;
        EXPECT_EQ(d.controls.pickerFormat, c.format);
        EXPECT_FALSE(d.controls.noValueChecked);
        d.onOk();
        EXPECT_EQ(d.value, c.value);
    }
}

TEST_F(ValueDialogs, UnreadableTimeIsNoValueWhenAllowedElseThePickerKeepsItsDefault) {
    TimeDialog allowed(2);
    // Dashes are no readable time. They tick the no-value box and close the picker, and OK answers
    // the word NOVALUE.
    allowed.value = "--:--:--.--";
    allowed.onInit();
    EXPECT_TRUE(allowed.controls.noValueChecked);
    EXPECT_FALSE(allowed.controls.pickerEnabled);
    EXPECT_EQ(allowed.controls.picker.year, 2000);
    allowed.onOk();
    EXPECT_EQ(allowed.value, "NOVALUE");

    forbidNoValue();
    TimeDialog strict(1);
    strict.value = "xx";
    // A standard that cannot be read either has nothing to offer, so its button is disabled.
    strict.standard = "also no time";
    strict.onInit();
    EXPECT_FALSE(strict.controls.noValueChecked);
    EXPECT_TRUE(strict.controls.pickerEnabled);
    EXPECT_FALSE(strict.controls.noValueVisible);
    EXPECT_FALSE(strict.controls.standardEnabled);
}

TEST_F(ValueDialogs, TimeStandardTakesHundredthsAndAddsMissingSeconds) {
    struct Case {
        std::string standard;
        std::string answer;
    } cases[] = {{"12:30", "12:30:00.00"}, {"01:02:03.45", "01:02:03.45"}, {"nonsense", "NOVALUE"}};
    for (const Case& c : cases) {
        TimeDialog d(2);
        d.value = "00:00:00.00";
        d.standard = c.standard;
        d.onInit();
        // Stands for an operator who has typed one digit. Taking the standard must set the count
        // to 2, so that the next digit starts a new number instead of joining the one shown.
        d.hundredths.typedDigits = 1;
        d.onStandard();
        d.onOk();
        EXPECT_EQ(d.value, c.answer);
        if (c.answer != "NOVALUE") {
            EXPECT_EQ(d.hundredths.typedDigits, 2);
        }
    }
}

TEST_F(ValueDialogs, DateDialogReadsTwoDigitYearsAsTwentyHundreds) {
    struct Case {
        int32_t mode;
        // The day comes first, so 05.06.07 is in June 2007. A year of 0 marks a text that gives no
        // date, such as the 31st of February, and skips the picker checks.
        std::string value;
        int32_t year;
        std::string answer;
    } cases[] = {
        {0, "05.06.07", 2007, "05.06.07"},
        {1, "24.12.2023", 2023, "24.12.2023"},
        {1, "31.02.2023", 0, "NOVALUE"},
    };
    for (const Case& c : cases) {
        DateDialog d(c.mode);
        d.value = c.value;
        d.onInit();
        if (c.year != 0) {
            EXPECT_EQ(d.controls.picker.year, c.year);
            EXPECT_EQ(d.controls.picker.month, c.value == "05.06.07" ? 6 : 12);
        }
        d.onOk();
        EXPECT_EQ(d.value, c.answer);
    }
    DateDialog standard(1);
    standard.value = "01.01.2000";
    standard.standard = "03.04.2005";
    standard.onInit();
    standard.onStandard();
    standard.onOk();
    EXPECT_EQ(standard.value, "03.04.2005");
}

TEST_F(ValueDialogs, HundredthsFieldCountsTypedDigitsAndWraps) {
    struct Step {
        CDateTimeCtrlMs::Key key;
        int digit;
        int32_t year;
        std::string field;
    };
    using Key = CDateTimeCtrlMs::Key;
    const Step steps[] = {
        {Key::Up, 0, 2000, "00"},          // 99 + 1 wraps to 0
        {Key::Down, 0, 2099, "99"},        // 0 - 1 wraps to 99
        {Key::NumpadDigit, 4, 2004, "4"},  // the first digit starts anew, one digit shown
        {Key::NumpadDigit, 2, 2042, "42"}, // the second one follows it
        {Key::NumpadDigit, 7, 2007, "7"},  // two typed: the next starts anew
        {Key::NumpadPlus, 0, 2008, "08"},
        {Key::NumpadMinus, 0, 2007, "07"},
    };
    // The field and the time are shared by the steps, so their order counts: the field remembers
    // how many digits were typed, and each expected year builds on the one before.
    CDateTimeCtrlMs field;
    PickerTime time;
    time.year = 2099;
    // The hour is set only to show that the keys change nothing but the year, which holds the
    // hundredths.
    time.hour = 12;
    for (const Step& s : steps) {
        EXPECT_TRUE(field.keyDown(s.key, s.digit, time));
        EXPECT_EQ(time.year, s.year);
        EXPECT_EQ(field.formatField(time.year), s.field);
        EXPECT_EQ(time.hour, 12);
    }
    // A key the field has no use for is reported as not handled.
    EXPECT_FALSE(field.keyDown(Key::Other, 0, time));
    // The sign of a spin is reversed: -3 raises 7 to 10, and 2 lowers it to 8.
    field.spin(-3, time);
    EXPECT_EQ(time.year, 2010);
    field.spin(2, time);
    EXPECT_EQ(time.year, 2008);
}
