/*
 * Follows an edit of an element's value from opening the editor to what is written. edit() calls
 * openValueEditor, and depending on the inPlaceEdit setting the entry comes from a dialog or an
 * in-place field; EditorHost makes both as scripted editors, which note in Script what they were
 * shown and hand back the prepared answer. Accepted numbers end in RecordingNum::written, and
 * texts, times and dates in host.writes. With assign type 0 the value goes into the element itself
 * instead. Script, box and settings last for the whole test, so loops reset what they count.
 */
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/elements/Utf8Encode.h"
#include "lumeno/model/TimeTexts.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Numbers.h"
#include "tests/lumeno/elements/ETimEDatTest.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EStr.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double noValue = 9223372036854775808.0;

// A numeric element whose writes to the controller are kept: its value goes through Element's
// putValue, whichever element kind implements it.
class RecordingNum : public ENum {
public:
    using ENum::ENum;
    // The write is only noted and not passed on to ENum, so numbers do not reach host.writes and
    // the element keeps the value it had before the edit.
    void putValue(double x) override { written.push_back(x); }
    std::vector<double> written;
};

// What the operator does in the editors, and what the editors were shown.
struct Script {
    // The answer stays in force until a test changes it, so a cancel set for one edit also holds
    // for the edits after it.
    int answer = valuedialog::idOk;
    double number = 0.0;
    std::u16string text;
    std::string valueText;
    // Counts editors that were run, which tells "nothing was opened" apart from "opened but not
    // taken".
    int runs = 0;
    // What was shown.
    std::u16string shownText;
    std::string shownValue;
    double shownNumber = 0.0;
    platform::Rect rect{};
    int id = 0;
    int32_t maxLength = 0;
    // -1 is none of the modes used here, so it shows that no time or date dialog has run.
    int32_t mode = -1;
};

struct ScriptedNum : ENumDlg {
    explicit ScriptedNum(Script& s) : s(s) {}
    int doModal() override {
        ++s.runs;
        // What the element put into the dialog has to be noted before the next lines overwrite it.
        s.shownNumber = value;
        s.shownText = title;
        // The new number is set even when the answer is cancel. A cancelled edit that writes
        // nothing therefore shows that the element goes by the answer.
        value = s.number;
        return s.answer;
    }
    Script& s;
};

struct ScriptedStr : EStrDlg {
    explicit ScriptedStr(Script& s) : s(s) {}
    int doModal() override {
        ++s.runs;
        s.shownText = value;
        s.maxLength = maxChar;
        value = s.text;
        return s.answer;
    }
    Script& s;
};

struct ScriptedTim : ETimDlg {
    ScriptedTim(Script& s, int32_t mode) : ETimDlg(mode), s(s) {}
    int doModal() override {
        ++s.runs;
        s.mode = mode;
        s.shownValue = value;
        // The entry is handed over as text, as the real dialog's value is; turning it into a
        // controller or local value is left to the element.
        value = s.valueText;
        return s.answer;
    }
    Script& s;
};

struct ScriptedDat : EDatDlg {
    ScriptedDat(Script& s, int32_t mode) : EDatDlg(mode), s(s) {}
    int doModal() override {
        ++s.runs;
        s.mode = mode;
        s.shownValue = value;
        value = s.valueText;
        return s.answer;
    }
    Script& s;
};

// Replaces the whole run of the field: key handling and idle time take no part, and the entry
// arrives as if the operator had just finished it.
struct ScriptedEdit : ElemEdit {
    explicit ScriptedEdit(Script& s) : s(s) {}
    int run(const platform::Rect& r, int controlId, int32_t limit) override {
        ++s.runs;
        s.shownText = text;
        s.rect = r;
        s.id = controlId;
        // The limit is only noted, not applied, so a script can hand back a text longer than the
        // field would take.
        s.maxLength = limit;
        text = s.text;
        return s.answer;
    }
    Script& s;
};

// Each editor is a new object owned by the caller, but they all refer to the one Script, where
// their traces can be read after they are gone.
struct EditorHost : TestHost {
    explicit EditorHost(Script& s) : s(s) {}
    std::unique_ptr<ENumDlg> makeNumDialog() override { return std::make_unique<ScriptedNum>(s); }
    std::unique_ptr<EStrDlg> makeStrDialog() override { return std::make_unique<ScriptedStr>(s); }
    std::unique_ptr<ETimDlg> makeTimeDialog(int32_t mode) override { return std::make_unique<ScriptedTim>(s, mode); }
    std::unique_ptr<EDatDlg> makeDateDialog(int32_t mode) override { return std::make_unique<ScriptedDat>(s, mode); }
    std::unique_ptr<ElemEdit> makeInPlaceEdit() override { return std::make_unique<ScriptedEdit>(s); }
    Script& s;
};

struct NumberShape {
    int32_t dez = 0;
    double low = 0.0;
    double high = 100.0;
    double step = 1.0;
    int16_t byteSize = 4;
    bool isSigned = true;
    int16_t forcedType = -1;
    // Type 0 keeps the value in the element; types 1 and 9 write it out, and 9 is the one that
    // force mode marks.
    int16_t assignType = 1;
    bool withAssign = true;
};

class ValueEditing : public TimeDateElementTest {
protected:
    void SetUp() override {
        TimeDateElementTest::SetUp();
        systemSettings();
    }

    RecordingNum& makeNumber(const NumberShape& shape) {
        const std::string id = "N" + nextNumber();
        DNum* device = newDNum();
        device->setAttr("ID", platform::windows1252ToUtf16(id));
        device->setForcedType(shape.forcedType);
        device->dez = shape.dez;
        device->digits = 8;
        device->low = shape.low;
        device->high = shape.high;
        device->step = shape.step;
        // The second alarm limits follow the range, so a case has one pair of limits to give and
        // the two pairs cannot disagree.
        device->alarm2Low = shape.low;
        device->alarm2High = shape.high;
        ElementDef& def = newDefinition("Value" + id, id);
        def.byteSize = shape.byteSize;
        def.isSignedValue = shape.isSigned ? 1 : 0;
        auto element = std::make_unique<RecordingNum>(
            device, &def, shape.withAssign ? std::make_unique<Assign>(shape.assignType) : nullptr);
        return keep(std::move(element));
    }
    EStr& makeText(int32_t maxChar, int16_t assignType) {
        DStr* device = newDStr();
        const std::string id = "S" + nextNumber();
        device->setAttr("ID", platform::windows1252ToUtf16(id));
        device->maxChar = maxChar;
        ElementDef& def = newDefinition("Text" + id, id);
        return keep(std::make_unique<EStr>(device, &def, std::make_unique<Assign>(assignType)));
    }
    void inPlace() { systemSettings().inPlaceEdit = 1; }
    double writtenDouble(std::size_t i = 0) const {
        EXPECT_GT(host.writes.size(), i);
        // Reads the first eight bytes of a write as a little-endian double, so the write must hold
        // at least that many. A missing write is reported first, and at() then throws instead of
        // reading past the end.
        return platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes.at(i).values.data()));
    }

    FakeHost host;
    // Declared before editors, which keeps a reference to it: members are built in this order and
    // destroyed in the reverse one.
    Script script;
    EditorHost editors{script};
};

void edit(Element& e) {
    // The value's right edge is 110, from which the in-place test expects a field up to 118.
    e.openValueEditor(0, 0, 10, 20, 110, 40);
}

} // namespace

TEST_F(ValueEditing, InPlaceNumberStartsFromDashesAndWritesTheSnappedEntry) {
    inPlace();
    NumberShape shape;
    shape.dez = 2;
    shape.low = 0.0;
    shape.high = 10.0;
    shape.step = 0.5;
    RecordingNum& e = makeNumber(shape);
    // putValue only notes what is written, so the element stays without a value through the loop
    // and each case starts from the dashes again.
    e.setValue(noValue);
    // The step is 0.5: 1.27 is 2.54 steps, the nearest whole number is 3, and 3 * 0.5 gives 1.5.
    // 12 is above the range and is refused, not cut to 10.
    struct Case {
        std::u16string entry;
        std::vector<double> written;
        std::size_t messages;
    } cases[] = {
        // 1.27 goes as 1.5, and a message says so.
        {u"5", {5.0}, 0},    {u"1.27", {1.5}, 1}, {u"12", {}, 1},
        {u"abc", {}, 1},     {u" 2 ", {2.0}, 0},
        // An entry without a digit is refused, not written as 0.
        {u"", {}, 1},        {u" - ", {}, 1},     {u".", {}, 1},
    };
    for (const Case& c : cases) {
        e.written.clear();
        box.shown.clear();
        script.text = c.entry;
        edit(e);
        EXPECT_EQ(script.shownText, u"-----");
        EXPECT_EQ(script.id, ElemEdit::idNumber);
        // The field reaches 8 pixels further to the right than the value.
        EXPECT_EQ(script.rect.right, 118);
        EXPECT_EQ(e.written, c.written) << platform::utf16ToUtf8(c.entry);
        EXPECT_EQ(box.shown.size(), c.messages);
    }
    e.setValue(3.25);
    // 0 is the answer of a field closed without accepting. The text shown has the two decimals of
    // dez and is not snapped, although 3.25 lies off the 0.5 grid.
    script.answer = 0;
    edit(e);
    EXPECT_EQ(script.shownText, u"3.25");
}

// A decimal comma typed in place is the separator on a desk that writes one (German, LD=1), and
// makes the entry no number on any other: never 25 or 2.
TEST_F(ValueEditing, InPlaceNumberTakesTheDesksDecimalComma) {
    inPlace();
    NumberShape shape;
    shape.dez = 1;
    shape.low = 0.0;
    shape.high = 100.0;
    // The accepted entries, 2.5 and 12.5, lie on the 0.1 grid, so no rounding message comes up and
    // the count of messages tells refusals only.
    shape.step = 0.1;
    RecordingNum& e = makeNumber(shape);
    struct Case {
        int language;
        std::u16string entry;
        std::vector<double> written;
        std::size_t messages;
    } cases[] = {
        {1, u"2,5", {2.5}, 0}, {1, u"12,5", {12.5}, 0}, {1, u"2.5", {2.5}, 0},
        {1, u"2,5,", {}, 1},   {2, u"2,5", {}, 1},      {2, u"2.5", {2.5}, 0},
    };
    // The setting stays at 1 for all cases, so the language alone decides whether the comma
    // counts.
    systemSettings().langDecimalPoint = 1;
    for (const Case& c : cases) {
        languageSettings()->setVisLanguage(c.language);
        e.written.clear();
        box.shown.clear();
        script.text = c.entry;
        edit(e);
        EXPECT_EQ(e.written, c.written) << c.language << " " << platform::utf16ToUtf8(c.entry);
        EXPECT_EQ(box.shown.size(), c.messages) << c.language << " " << platform::utf16ToUtf8(c.entry);
    }
}

// "No value" goes as the no-value marker of the width the controller keeps the value in: where
// struct.lst gives four bytes to a value the model fits in two, the model's limit would arrive as
// the number -32768 steps and be read and recorded as one.
TEST_F(ValueEditing, DialogNoValueBecomesTheMarkerOfTheControllersWidth) {
    struct Case {
        const char* name;
        double low;
        double high;
        int16_t imageWidth;
        double written;
        int16_t forcedType = -1;
        int16_t byteSize = 2;
    };
    // The marker is the limit of the integer type times the step of 0.1: -32768 gives -3276.8 in
    // two bytes, -2147483648 gives -214748364.8 in four, and unsigned 4294967295 gives
    // 429496729.5. An image width of 0 leaves the choice to byteSize.
    const Case cases[] = {
        {"signed, no struct.lst width", -3276.8, 3276.7, 0, -3276.8},
        {"signed, kept in two bytes", -3276.8, 3276.7, 2, -3276.8},
        {"signed, kept in four bytes", -3276.8, 3276.7, 4, -214748364.8},
        {"unsigned, kept in four bytes", 0.0, 6553.5, 4, 429496729.5},
        // A float's and a double's marker is 2^63: the long's limit is a number they hold.
        {"forced float", -3276.8, 3276.7, 4, noValue, 6, 4},
        {"forced double", -3276.8, 3276.7, 8, noValue, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberShape shape;
        shape.byteSize = c.byteSize;
        shape.forcedType = c.forcedType;
        shape.dez = 1;
        shape.low = c.low;
        shape.high = c.high;
        shape.step = 0.1;
        shape.isSigned = c.low < 0.0;
        RecordingNum& e = makeNumber(shape);
        e.setImageWidth(c.imageWidth);
        // The element starts from a real value, so the marker written can only come from the
        // operator's choice of no value.
        e.setValue(12.0);
        script.number = noValue;
        script.runs = 0;
        edit(e);
        EXPECT_EQ(script.runs, 1);
        EXPECT_DOUBLE_EQ(script.shownNumber, 12.0);
        ASSERT_EQ(e.written.size(), 1U);
        EXPECT_DOUBLE_EQ(e.written[0], c.written);
        EXPECT_TRUE(box.shown.empty()) << "no value is no point of the step grid";
    }
}

TEST_F(ValueEditing, TypedValuesGoAsTheNearestStepAndTheOperatorHearsWhenTheyMoved) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO70\r\nrounded to %s\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    NumberShape shape;
    shape.dez = 2;
    shape.low = -1.0;
    shape.high = 16.0;
    shape.step = 0.05;
    struct Case {
        // With a step of 0.05, 7.74 is 154.8 steps and goes to 155, which is 7.75; 7.713 is 154.26
        // steps and goes to 154, which is 7.70. A value already on the grid goes without a
        // message.
        std::u16string typed;
        double written;
        std::u16string said;
    } cases[] = {
        {u"7.71", 7.70, u"rounded to 7.70"},
        {u"7.74", 7.75, u"rounded to 7.75"},
        {u"7.76", 7.75, u"rounded to 7.75"},
        {u"7.75", 7.75, u""},
        {u"-1", -1.0, u""},
        {u"7.713", 7.70, u"rounded to 7.70"},
    };
    for (const bool inPlaceField : {false, true}) {
        systemSettings().inPlaceEdit = inPlaceField ? 1 : 0;
        for (const Case& c : cases) {
            RecordingNum& e = makeNumber(shape);
            box.shown.clear();
            script.text = c.typed;
            // The dialog hands over a number and the in-place field a text. Filling both lets the
            // same case run through either editor.
            script.number = platform::atofC(platform::utf16ToWindows1252(c.typed));
            edit(e);
            const std::string what = platform::utf16ToUtf8(c.typed) + (inPlaceField ? " in place" : " in the dialog");
            ASSERT_EQ(e.written.size(), 1U) << what;
            // Multiples of 0.05 are not exact in binary, so the snapped value is compared with a
            // small tolerance.
            EXPECT_NEAR(e.written[0], c.written, 1e-9) << what;
            EXPECT_EQ(box.shown, c.said.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.said})
                << what;
        }
    }
}

// A model may give an element a range its type cannot hold (a byte up to 300, a short with one
// decimal up to 5000): a value beyond the type is refused with the range message, in place and in
// the dialog, never handed to a write that refuses it without a word or wraps it.
TEST_F(ValueEditing, AValueItsTypeCannotHoldIsRefusedWithTheRangeMessage) {
    NumberShape byte;
    byte.byteSize = 1;
    byte.isSigned = false;
    byte.high = 300.0;
    // Two signed bytes in steps of 0.1 reach from -3276.8 to 3276.7. 3000 is 30000 steps and fits;
    // 4000 would be 40000 steps and is refused, although the range goes up to 5000.
    NumberShape tenths;
    tenths.byteSize = 2;
    tenths.dez = 1;
    tenths.step = 0.1;
    tenths.low = -5000.0;
    tenths.high = 5000.0;
    struct Case {
        const NumberShape& shape;
        std::u16string typed;
        std::vector<double> written;
    } cases[] = {
        {byte, u"200", {200.0}},       {byte, u"300", {}},    {byte, u"256", {}},     {tenths, u"3000", {3000.0}},
        {tenths, u"-3000", {-3000.0}}, {tenths, u"4000", {}}, {tenths, u"-4000", {}},
    };
    for (const bool inPlaceField : {false, true}) {
        systemSettings().inPlaceEdit = inPlaceField ? 1 : 0;
        for (const Case& c : cases) {
            // A new element for each case starts with nothing written, so no clearing is needed.
            RecordingNum& e = makeNumber(c.shape);
            box.shown.clear();
            script.text = c.typed;
            script.number = platform::atofC(platform::utf16ToWindows1252(c.typed));
            edit(e);
            const std::string what = platform::utf16ToUtf8(c.typed) + (inPlaceField ? " in place" : " in the dialog");
            EXPECT_EQ(e.written, c.written) << what;
            EXPECT_EQ(box.shown.size(), c.written.empty() ? 1U : 0U) << what;
        }
    }
}

TEST_F(ValueEditing, DialogStartsFromTheControllersValueOutsideTheRange) {
    NumberShape shape;
    shape.byteSize = 2;
    shape.high = 1000.0;
    // One value lies above the range of 0 to 1000 and one below it. The dialog must show both as
    // they are and not pull them to a limit.
    for (const double controllers : {5396.0, -7.0}) {
        RecordingNum& e = makeNumber(shape);
        e.setValue(controllers);
        script.answer = valuedialog::idCancel;
        edit(e);
        EXPECT_DOUBLE_EQ(script.shownNumber, controllers);
        EXPECT_TRUE(e.written.empty());
    }
}

TEST_F(ValueEditing, ForceModeMarksOnlyAnAnalogOutput) {
    systemSettings().forceMode = 1;
    struct Case {
        int16_t assignType;
        int16_t forced;
    } cases[] = {{9, 1}, {1, 0}};
    // Both types write the same number; only the force flag may differ between them.
    for (const Case& c : cases) {
        NumberShape shape;
        shape.assignType = c.assignType;
        RecordingNum& e = makeNumber(shape);
        script.number = 4.0;
        edit(e);
        EXPECT_EQ(e.written, std::vector<double>{4.0});
        EXPECT_EQ(e.getForceFlag(), c.forced) << c.assignType;
    }
}

TEST_F(ValueEditing, LocalNumberTakesTheValueItself) {
    NumberShape shape;
    shape.assignType = 0;
    RecordingNum& e = makeNumber(shape);
    script.number = 42.0;
    edit(e);
    // putValue notes each call, so an empty list shows that a local value does not go through it.
    EXPECT_TRUE(e.written.empty());
    EXPECT_DOUBLE_EQ(e.getValue(), 42.0);
    EXPECT_DOUBLE_EQ(e.getShownValue(), 42.0);
}

TEST_F(ValueEditing, EquationsCancelsAndMissingAssignsOpenNothing) {
    NumberShape shape;
    RecordingNum& withEquation = makeNumber(shape);
    withEquation.getAssign()->setSimEquation("1+2", nullptr);
    // Makes sure the equation was taken. Otherwise the element would be an ordinary one, and the
    // checks below would fail for a misleading reason.
    ASSERT_NE(withEquation.getAssign()->getEquationKind(), 0);
    edit(withEquation);
    EXPECT_EQ(script.runs, 0);
    EXPECT_EQ(box.shown.size(), 1U);

    shape.withAssign = false;
    RecordingNum& without = makeNumber(shape);
    edit(without);
    EXPECT_EQ(script.runs, 0);
    inPlace();
    script.text = u"7";
    edit(without);
    // In place the field still shows, its entry is not taken.
    EXPECT_EQ(script.runs, 1);
    EXPECT_TRUE(without.written.empty());

    script.answer = valuedialog::idCancel;
    // This element has an assign and no equation, so only the cancel can hold the write back. The
    // in-place setting is turned off again so that the dialog is the editor.
    RecordingNum& cancelled = makeNumber(NumberShape{});
    systemSettings().inPlaceEdit = 0;
    edit(cancelled);
    EXPECT_TRUE(cancelled.written.empty());
}

TEST_F(ValueEditing, DatesGoToTheControllerCountedFrom1980) {
    TimeDateShape shape;
    shape.type = 1;
    EDat& date = makeDat(shape);
    script.valueText = "24.12.2023";
    edit(date);
    EXPECT_EQ(script.mode, 1);
    // Year, month and day are packed into one number, with month and day counted from 0: 43 in the
    // upper part, then 11 for December and 23 for the 24th, which makes 2820887.
    EXPECT_DOUBLE_EQ(writtenDouble(), ((2023 - 1980) << 16) | (11 << 8) | 23);
}

TEST_F(ValueEditing, TimesGoPackedToTheControllerAndAsMillisecondsLocally) {
    TimeDateShape shape;
    shape.type = 2;
    ETim& controller = makeTim(shape);
    script.valueText = "12:30:15.50";
    edit(controller);
    EXPECT_EQ(script.mode, 2);
    // The controller gets the packed form, the local element further down the milliseconds since
    // midnight: 12:30:15.50 is 45015500.
    EXPECT_DOUBLE_EQ(writtenDouble(), makeTimeValue(12, 30, 15, 50));

    shape.assignType = 0;
    ETim& local = makeTim(shape);
    edit(local);
    // The count is still the one write of the controller's element, so the local edit sent
    // nothing.
    EXPECT_EQ(host.writes.size(), 1U);
    EXPECT_DOUBLE_EQ(local.getShownValue(), makeMillisecondsOfDay(12, 30, 15, 50));
    EXPECT_DOUBLE_EQ(local.getValue(), makeMillisecondsOfDay(12, 30, 15, 50));
}

TEST_F(ValueEditing, InPlaceTimeAndDateTextsAreChecked) {
    inPlace();
    struct Case {
        bool time;
        std::u16string entry;
        std::size_t writes;
        std::size_t messages;
    } cases[] = {{true, u"12:60", 0, 1}, {true, u"12:30", 1, 0}, {false, u"32.01.20", 0, 1}, {false, u"01.02.2020", 1, 0}};
    for (const Case& c : cases) {
        host.writes.clear();
        box.shown.clear();
        TimeDateShape shape;
        // The two element kinds are different types, so both branches are cast to their common
        // base to give the conditional one type.
        Element& e = c.time ? static_cast<Element&>(makeTim(shape)) : static_cast<Element&>(makeDat(shape));
        script.text = c.entry;
        edit(e);
        EXPECT_EQ(host.writes.size(), c.writes) << platform::utf16ToUtf8(c.entry);
        EXPECT_EQ(box.shown.size(), c.messages);
    }
}

TEST_F(ValueEditing, ControllerTextGoesAsOneBlockInTheEncodingOfUnicode) {
    // With 2 the text goes out as UTF-8, and with 1, further down, as UTF-16 with the low byte
    // first.
    systemSettings().unicode = 2;
    EStr& e = makeText(10, 1);
    e.setElementId(7);
    e.setText(u"old");
    script.text = u"\u00C4\u20AC";
    edit(e);
    ASSERT_EQ(host.writes.size(), 1U);
    // The element's length: MaxChar bytes and the zero that ends them.
    std::vector<uint8_t> expected{0xC3, 0x84, 0xE2, 0x82, 0xAC};
    // The rest of the block is filled with zeros up to 10 + 1 bytes, so nothing of a longer
    // earlier text can remain behind the new one.
    expected.resize(11, 0);
    EXPECT_EQ(host.writes[0].values, expected);
    EXPECT_EQ(host.writes[0].ids, std::vector<int>{7});
    // The element keeps its text until the controller sends the new one, padded to half its length.
    EXPECT_EQ(std::u16string(e.getValueBuffer().substr(0, 7)), std::u16string(u"old   ") + u'\0');

    systemSettings().unicode = 1;
    script.text = u"A\u20AC";
    edit(e);
    ASSERT_EQ(host.writes.size(), 2U);
    std::vector<uint8_t> wide{0x41, 0x00, 0xAC, 0x20};
    // The same 11 places take two bytes each here, hence 22.
    wide.resize(22, 0);
    EXPECT_EQ(host.writes[1].values, wide);
}

TEST_F(ValueEditing, LocalTextIsPaddedToHalfItsLength) {
    EStr& e = makeText(10, 0);
    script.text = u"ab";
    edit(e);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(std::u16string(e.getValueBuffer().substr(0, 7)), std::u16string(u"ab    ") + u'\0');

    inPlace();
    script.text = u"0123456789AB";
    edit(e);
    EXPECT_EQ(script.maxLength, 10);
    EXPECT_EQ(script.id, ElemEdit::idText);
    // The blanks that pad the stored text are not shown: the buffer holds "ab" and four blanks,
    // the field gets just "ab".
    EXPECT_EQ(script.shownText, u"ab");
    EXPECT_EQ(std::u16string(e.getValueBuffer().substr(0, 9)), u"012345678");
}

TEST_F(ValueEditing, Utf8LengthFollowsTheMappedKatakanaCode) {
    // The full-width and the half-width form of the same katakana map to one code, 0x7A2, which
    // UTF-8 writes as DE A2.
    struct Case {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"A", "A"},
        {u"\u00C4", "\xC3\x84"},
        {u"\u20AC", "\xE2\x82\xAC"},
        // Katakana become the target's codes below 0x800: two bytes, never an overlong three.
        {u"\u30A2", "\xDE\xA2"},
        {u"\uFF71", "\xDE\xA2"},
    };
    for (const Case& c : cases) {
        std::string out;
        encodeUtf8(c.text, out);
        EXPECT_EQ(out, c.bytes) << platform::utf16ToUtf8(c.text);
    }
    systemSettings().unicode = 2;
    EStr& e = makeText(10, 1);
    // The quotes mark the text and are not characters of it. The call replaces the text with a
    // list of its bytes, 0xDE as 222 and 0xA2 as 162, closed by a zero.
    std::u16string text = u"\"\u30A2\"";
    std::u16string shown;
    ASSERT_TRUE(e.buildCharInitializer(text, shown));
    EXPECT_EQ(text, u"{(QL_char)222, (QL_char)162, (QL_char)0}");
}
