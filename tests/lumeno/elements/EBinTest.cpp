/*
 * Checks the run-time behaviour of a binary element: its construction, how it reads the process
 * image, shows values, writes to the controller, opens its value editor and queues system events.
 * A FakeHost stands in for the controller: tests fill its block before readFromImage and look into
 * its list of writes afterwards. The element keeps a value and a shown state apart, and
 * updateShownValue carries the first into the second, so tests often check both. Most expectations
 * depend on the assign kind, on the element id and on whether numSel counts selections or, when
 * negative, bits. Editors are replaced by a scripted dialog that the fixture's host supplies.
 */
#include "tests/lumeno/elements/EBinTest.h"

#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// 2 to the power of 63, which a double holds exactly. It lies beyond every 32-bit value, so no
// selection or bit pattern can be mistaken for it.
constexpr double noValue = 9223372036854775808.0;

// The double that the host was given, from its eight little-endian bytes.
double writtenValue(const FakeHost::Write& write) {
    EXPECT_EQ(write.values.size(), 8U);
    return platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(write.values.data()));
}

// What a value editor was given.
struct EditorInput {
    std::string displayName;
    std::u16string desc;
    std::u16string info;
    std::u16string valueText;
    double value = 0.0;
    double standard = 0.0;
    // Kept for comparing addresses only; the test never reads through it.
    const DBin* device = nullptr;
    int32_t numSel = 0;
    uint32_t offeredMask = 0;
};

// A value editor whose operator answers as the test says and that keeps what it was shown.
class ScriptedBinDialog : public EBinDlg {
public:
    // Lives in the test, not in the dialog, because the dialog belongs to the element's call and
    // is gone when the test looks at the results. Runs are counted over all dialogs made with the
    // same script.
    struct Script {
        int answer = idOk;
        double chosen = 0.0;
        int runs = 0;
        EditorInput shown;
    };
    explicit ScriptedBinDialog(Script& script) : script_(script) {}
    int doModal() override {
        ++script_.runs;
        // The input is recorded before value is replaced by the chosen one, otherwise the test
        // would see its own answer as the value shown.
        script_.shown = {displayName, desc, info, valueText, value, standard, device, numSel, offeredMask};
        value = script_.chosen;
        return script_.answer;
    }

private:
    Script& script_;
};

class BinaryElements : public BinaryElementTest {
protected:
    // Makes the editors of `script` from now on.
    void useDialog(ScriptedBinDialog::Script& script) { dialogHost_.emplace(script); }
    // From now on no editor can be shown.
    void dropDialog() { dialogHost_.reset(); }

private:
    struct DialogHost : TestHost {
        explicit DialogHost(ScriptedBinDialog::Script& script) : script(script) {}
        // Every request gets a fresh editor and hands its ownership to the caller; all of them
        // report into the one script.
        std::unique_ptr<EBinDlg> makeBinDialog() override { return std::make_unique<ScriptedBinDialog>(script); }
        ScriptedBinDialog::Script& script;
    };
    std::optional<DialogHost> dialogHost_;
};

} // namespace

TEST_F(BinaryElements, ConstructionMeasuresTheTemplateAndTakesItsDefault) {
    BinShape shape;
    shape.selections = {u"Off", u"Standby", u"On"};
    shape.defaultText = u"2";
    // A parameter: the controller's value.
    shape.assignType = 1;
    EBin& e = makeBin(shape);
    // Standby is the widest selection with 7 characters, and the input mask has one W for each of
    // them.
    EXPECT_EQ(e.getSelectionWidth(), 7);
    EXPECT_EQ(e.getCtrSelectionWidth(), 7);
    EXPECT_EQ(e.getInputMask(), "WWWWWWW");
    EXPECT_EQ(e.getSvText(), u"2");
    // Construction only stores the default as text. Value and standard value stay 0 until
    // setStdVal reads it below.
    EXPECT_EQ(e.getValue(), 0.0);
    EXPECT_EQ(e.getStdValue(), 0.0);
    EXPECT_EQ(e.getYOffset(), 0.0);
    // A new element counts as changed although its offset is 0; setting that same 0 clears the
    // mark.
    EXPECT_EQ(e.isYOffsetChanged(), 1);
    e.setYOffset(0.0F);
    EXPECT_EQ(e.isYOffsetChanged(), 0);
    EXPECT_EQ(e.getElemType(), 2);
    EXPECT_EQ(e.getSizeClass(), 1);
    EXPECT_EQ(e.getNumSel(), 3);
    // Nothing is shown before the first refresh: neither the first selection nor the default.
    EXPECT_EQ(e.getShownValueText(0), u"-");
    EXPECT_EQ(e.getAuxName(), "");
    e.setAuxName("Kurve 2");
    EXPECT_EQ(e.getAuxName(), "Kurve 2");
    e.setStdVal();
    EXPECT_EQ(e.getStdValue(), 2.0);
    EXPECT_EQ(e.getValue(), 2.0);

    // An SV entry in the element's own format replaces the default of the template.
    BinShape withOwn = shape;
    withOwn.format = u"SV=1";
    EXPECT_EQ(makeBin(withOwn).getSvText(), u"1");

    // Texts of several columns are as wide as their columns side by side.
    BinShape columns = shape;
    columns.selections = {u"ab\\rcde\\nf", u"abcd\\nxy"};
    EBin& table = makeBin(columns);
    EXPECT_EQ(table.getSelectionWidth(), 9);
    EXPECT_EQ(table.getCtrSelectionWidth(), 12);

    EBin& counter = makeBin(shape);
    BinShape counting = shape;
    // For this counting kind applyAssignKind cuts the mask to three characters, whereas the
    // parameter keeps the width of its selections.
    counting.assignType = 27;
    EBin& counted = makeBin(counting);
    counted.applyAssignKind();
    EXPECT_EQ(counted.getInputMask(), "WWW");
    counter.applyAssignKind();
    EXPECT_EQ(counter.getInputMask(), "WWWWWWW");
}

// Every element of a template is as wide as its widest selection, the first made of it too, also
// where no text was measured in a visualisation language: a field of no width leaves the wider
// text of an earlier value beside it when no value follows.
TEST_F(BinaryElements, EveryElementOfATemplateIsAsWideAsItsWidestSelection) {
    languageSettings()->setVisLanguages("UK");
    languageSettings()->setCtrLanguages("GR");
    BinShape shape;
    shape.selections = {u"Aus", u"Ein"};
    shape.assignType = 1;
    EBin& first = makeBin(shape);
    ElementDef& def = newDefinition("Second", "S");
    // Built by hand on the type object of the first element, because both must share one template.
    // The constructor takes a pointer that is not const, hence the cast, and it becomes the owner
    // of the Assign.
    EBin second(const_cast<DBin*>(first.getType()), &def, std::make_unique<Assign>(1));
    for (EBin* e : {&first, &second}) {
        EXPECT_EQ(e->getSelectionWidth(), 3);
        EXPECT_EQ(e->getInputMask(), "WWW");
    }
}

TEST_F(BinaryElements, CTypesAndNoValueLimitsFollowSizeAndSign) {
    struct Case {
        int16_t byteSize;
        int16_t isSigned;
        const char* cType;
        int64_t limit;
    };
    // Sizes 1, 2 and 4 have a C type, and their limit is the smallest signed or the largest
    // unsigned value. Sizes 8 and 3 have none: the text passed in keeps its content, and the limit
    // is that of four bytes.
    const Case cases[] = {
        {1, 1, "signed char", -128},   {2, 1, "short", -32768},         {4, 1, "long", -2147483648LL},
        {1, 0, "unsigned char", 255},  {2, 0, "unsigned short", 65535}, {4, 0, "unsigned long", 4294967295LL},
        {8, 1, "kept", -2147483648LL}, {3, 0, "kept", 4294967295LL},
    };
    for (const Case& c : cases) {
        BinShape shape;
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        // A parameter: the controller's value.
        shape.assignType = 1;
        EBin& e = makeBin(shape);
        std::string cType = "kept";
        e.getCType(cType);
        EXPECT_EQ(cType, c.cType) << c.byteSize << c.isSigned;
        EXPECT_EQ(e.getTypeLimit(), c.limit) << c.byteSize << c.isSigned;
        const bool hasCType = c.byteSize == 1 || c.byteSize == 2 || c.byteSize == 4;
        EXPECT_EQ(e.isNoValue(static_cast<double>(c.limit)), hasCType) << c.byteSize << c.isSigned;
        // The limit as 32 bits, as a standard value keeps it.
        EXPECT_EQ(e.isNoValue(static_cast<double>(static_cast<uint32_t>(c.limit))), hasCType) << c.byteSize;
        EXPECT_FALSE(e.isNoValue(1.0));
        // Before the first refresh, and after one that brings the type's marker, a selection
        // shows "no selection" whatever its width, never an entry.
        const int32_t nothing = hasCType ? 255 : static_cast<int32_t>(c.limit);
        EXPECT_EQ(e.getShownState(), nothing) << c.byteSize << c.isSigned;
        e.setValue(static_cast<double>(c.limit));
        e.updateShownValue();
        EXPECT_EQ(e.getShownState(), nothing) << c.byteSize << c.isSigned;
        EXPECT_EQ(e.getShownValueText(0), u"-");
    }
    // For bits the marker is 0 instead, so an element that was never refreshed has no value and
    // 255 is an ordinary pattern.
    EBin& bits = makeBin(bitsShape(6));
    EXPECT_EQ(bits.getTypeLimit(), 0);
    EXPECT_TRUE(bits.isNoValue(0.0));
    EXPECT_TRUE(bits.isNoValue(bits.getShownState()));
    EXPECT_FALSE(bits.isNoValue(255.0));
    // Counting kinds use the double marker, which leaves 255 free as a count.
    BinShape counting;
    counting.assignType = 29;
    EBin& counted = makeBin(counting);
    EXPECT_TRUE(counted.isNoValue(noValue));
    EXPECT_FALSE(counted.isNoValue(255.0));
}

TEST_F(BinaryElements, SelectionIndex255IsNoValueButEightSetBitsAreAValue) {
    EBin& single = makeBin(BinShape{});
    single.setValue(255);
    // The index 255 is stored as the double marker, while getState still answers 255.
    EXPECT_EQ(single.getValue(), noValue);
    EXPECT_EQ(single.getState(), 255);
    EBin& bits = makeBin(bitsShape(8));
    bits.setValue(255);
    EXPECT_EQ(bits.getValue(), 255.0);
}

TEST_F(BinaryElements, HistoryMovesWithEveryRead) {
    FakeHost host;
    host.setBlockSize(4);
    BinShape shape;
    shape.selections = {u"A", u"B", u"C", u"D"};
    shape.assignType = 1;
    shape.elementId = 7;
    EBin& e = makeBin(shape);
    // Each read pushes the earlier values one place back. After 1, 2 and 3 the places 0 to 2 hold
    // 3, 2, 1, and place 3 holds the 0 from construction.
    for (const uint8_t value : {1, 2, 3}) {
        host.block[0] = value;
        e.readFromImage();
    }
    EXPECT_EQ(e.getHistoryValue(0), 3.0);
    EXPECT_EQ(e.getHistoryValue(1), 2.0);
    EXPECT_EQ(e.getHistoryValue(2), 1.0);
    EXPECT_EQ(e.getHistoryValue(3), 0.0);
}

TEST_F(BinaryElements, ReadFromImageTakesTheValueOfItsSizeAndTheStateMachineRule) {
    struct Case {
        int16_t byteSize;
        std::vector<uint8_t> bytes;
        std::u16string format;
        int16_t assignType;
        int32_t elementId;
        int32_t offset;
        double expected;
    };
    // A single byte is taken without its sign, 0xC5 as 197, although the shape is signed. Two
    // bytes are extended, so 0xFFFF becomes 4294967295 in 32 bits. With the IS entry only the low
    // seven bits remain: 0xC5 gives 0x45 = 69, and 0x0185 gives 5.
    const Case cases[] = {
        {1, {0xC5}, u"", 1, 3, 0, 197.0},
        {1, {0xC5}, u"IS=Machine", 1, 3, 0, 69.0},
        {2, {0x34, 0x12}, u"", 17, 3, 0, 0x1234},
        {2, {0xFF, 0xFF}, u"", 17, 3, 0, 4294967295.0},
        {2, {0x85, 0x01}, u"IS=Machine", 17, 3, 0, 5.0},
        {4, {0x78, 0x56, 0x34, 0x12}, u"", 24, 3, 0, 0x12345678},
        {1, {0x02}, u"", 24, 3, 2, 2.0},
        // Local, equation, key and constant kinds keep their value.
        {1, {0x05}, u"", 0, 3, 0, 9.0},
        {1, {0x05}, u"", 3, 3, 0, 9.0},
        {1, {0x05}, u"", 23, 3, 0, 9.0},
        {1, {0x05}, u"", 25, 3, 0, 9.0},
        // A value of the controller without an id has none: the marker of its width.
        {1, {0x05}, u"", 1, 0, 0, static_cast<double>(0xFFFFFF80U)},
        // Beyond the block nothing is read.
        {4, {0x05}, u"", 1, 3, 2, 9.0},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.setBlockSize(4);
        std::copy(c.bytes.begin(), c.bytes.end(), host.block.begin() + c.offset);
        // Thirty-two bits let every expected number pass as a value, whatever size is read from
        // the block.
        BinShape shape = bitsShape(32);
        shape.byteSize = c.byteSize;
        shape.isSigned = 1;
        shape.format = c.format;
        shape.assignType = c.assignType;
        shape.elementId = c.elementId;
        shape.imageOffset = c.offset;
        EBin& e = makeBin(shape);
        // A start value that no read produces, so the cases expecting 9 prove that the value was
        // kept.
        e.setValue(9.0);
        e.readFromImage();
        EXPECT_EQ(e.getValue(), c.expected) << c.byteSize << " " << c.assignType << " " << c.offset;
        // The history moves even when the value is kept, so place 1 holds the 9 in every case.
        EXPECT_EQ(e.getHistoryValue(1), 9.0);
    }
}

// The controller's no-value marker, and a value of the controller that struct.lst does not list,
// are drawn as no value: a selection as no entry, a set of bits as dashes, never as its first
// entry or as every bit set. A value the program holds itself shows its standard value from the
// first paint.
TEST_F(BinaryElements, NoValueIsDrawnAsNoneAndAValueOfTheProgramFromTheFirstPaint) {
    struct Case {
        const char* name;
        int numSel;
        int16_t assignType;
        int32_t elementId;
        uint8_t byte;
        std::u16string shown;
    };
    // In the local cases the byte in the block must have no effect; they show the default 1, as On
    // or as 0001.
    const Case cases[] = {
        {"selection of the controller, marker", 0, 1, 3, 0xFF, u"-"},
        {"selection of the controller without place", 0, 1, 0, 0x00, u"-"},
        {"local selection", 0, 0, 0, 0x00, u"On"},
        {"bits of the controller, marker", -4, 16, 3, 0xFF, u"----"},
        {"bits of the controller without place", -4, 18, 0, 0x00, u"----"},
        {"bits of the controller, none set", -4, 16, 3, 0x00, u"0000"},
        {"local bits", -4, 0, 0, 0xFF, u"0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.setBlockSize(4);
        host.block[0] = c.byte;
        BinShape shape = c.numSel < 0 ? bitsShape(-c.numSel) : BinShape{};
        shape.byteSize = 1;
        shape.defaultText = u"1";
        shape.assignType = c.assignType;
        shape.elementId = c.elementId;
        EBin& e = makeBin(shape);
        e.setStdVal();
        const bool ofTheController = c.assignType != 0;
        // Before the first transfer an element of the controller shows one dash for a selection or
        // one for each bit, whatever its standard value is.
        EXPECT_EQ(e.getShownValueText(0), ofTheController ? std::u16string(c.shown.size(), u'-') : c.shown)
            << "first paint";
        // A second transfer brings the same byte again, and the text must not change then either.
        for (int transfer = 0; transfer < 2; ++transfer) {
            e.readFromImage();
            e.updateShownValue();
            EXPECT_EQ(e.getShownValueText(0), c.shown) << "transfer " << transfer;
        }
    }
}

TEST_F(BinaryElements, PutValueWritesToTheControllerOrSetsALocalValue) {
    FakeHost host;
    struct Case {
        int16_t assignType;
        int32_t elementId;
        bool written;
        bool refused;
        double valueAfter;
    };
    // Kind 0 sets its own value and writes nothing. The kinds 16, 18 and 22 refuse an id of 0 with
    // a message, while kind 17 writes even with id 0. After a write the value is still 0, because
    // the element waits for the controller to send it back.
    const Case cases[] = {
        {0, 0, false, false, 1.0}, {1, 12, true, false, 0.0}, {16, 12, true, false, 0.0}, {16, 0, false, true, 0.0},
        {18, 0, false, true, 0.0}, {22, 0, false, true, 0.0}, {17, 0, true, false, 0.0},
    };
    for (const Case& c : cases) {
        host.writes.clear();
        box.shown.clear();
        BinShape shape;
        shape.assignType = c.assignType;
        shape.elementId = c.elementId;
        shape.format = u"EI=\"Kanal 1\"";
        EBin& e = makeBin(shape);
        const int shownBefore = e.getShownState();
        e.putValue(1.0);
        EXPECT_EQ(e.getValue(), c.valueAfter) << c.assignType;
        // Only a local element shows the value at once; any other waits for the controller's.
        EXPECT_EQ(e.getShownState(), c.assignType == 0 ? 1 : shownBefore) << c.assignType;
        ASSERT_EQ(host.writes.size(), c.written ? 1U : 0U) << c.assignType;
        if (c.written) {
            // The name sent with a write comes from the EI entry of the format, without its
            // quotation marks.
            EXPECT_EQ(host.writes[0].name, "Kanal 1");
            EXPECT_EQ(host.writes[0].ids, std::vector<int>{c.elementId});
            EXPECT_EQ(writtenValue(host.writes[0]), 1.0);
        }
        EXPECT_EQ(box.shown,
                  c.refused ? std::vector<std::u16string>{u"Nicht ausgetauscht"} : std::vector<std::u16string>{})
            << c.assignType;
    }
    // Each variable list that was made for a write has to be deleted again, also over the refused
    // cases.
    EXPECT_EQ(host.listsMade, host.listsDeleted);
}

TEST_F(BinaryElements, BitStringsGroupFourBitsFromTheRight) {
    struct Case {
        int bits;
        uint32_t value;
        std::u16string text;
        const char* mask;
    };
    // 45 is 101101 in binary, and grouping from the right gives 10-1101. The mask counts the dash
    // too, so six bits need seven characters. There is no dash in front when the number of bits is
    // a multiple of four.
    const Case cases[] = {
        {6, 45, u"10-1101", "WWWWWWW"},
        {4, 5, u"0101", "WWWW"},
        {5, 16, u"1-0000", "WWWWWW"},
        {8, 0xA5, u"1010-0101", "WWWWWWWWW"},
        {1, 1, u"1", "W"},
        {32, 0x80000001U, u"1000-0000-0000-0000-0000-0000-0000-0001", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
    };
    for (const Case& c : cases) {
        EBin& e = makeBin(bitsShape(c.bits));
        EXPECT_EQ(e.copyBitString(c.value), c.text) << c.bits;
        EXPECT_EQ(e.formatBitString(c.value), platform::utf16ToWindows1252(c.text)) << c.bits;
        e.setValue(c.value);
        EXPECT_EQ(e.getValueText(0), c.text) << c.bits;
        // getValueText follows setValue at once; the shown text needs this call first.
        e.updateShownValue();
        EXPECT_EQ(e.getShownValueText(0), c.text) << c.bits;
        EXPECT_EQ(e.getInputMask(), c.mask) << c.bits;
    }
}

TEST_F(BinaryElements, ToggleBitFlipsTheBitUnderAPositionOfTheBitString) {
    EBin& e = makeBin(bitsShape(6));
    e.setValue(45);
    struct Step {
        int position;
        uint32_t after;
    };
    // 45 reads 10-1101: the dash and positions outside the string change nothing.
    const Step steps[] = {{2, 45}, {0, 13}, {6, 12}, {3, 4}, {7, 4}, {-1, 4}, {1, 20}};
    for (const Step& s : steps) {
        e.toggleBit(s.position, 0);
        EXPECT_EQ(e.getValue(), s.after) << s.position;
    }
}

TEST_F(BinaryElements, ToggleBitMovesToTheNextOfferedSelection) {
    struct Case {
        int32_t numSel;
        int mask;
        uint32_t start;
        std::vector<uint32_t> sequence;
    };
    // The walk starts behind the current selection and wraps at the end: from 3 with A and C
    // offered it reaches 0, then 2, then 0 again. With an empty mask the selection still moves on
    // by one. In the list of 40, selection 33 is tested with bit 33 - 32 = 1 and is therefore
    // offered together with 1.
    const Case cases[] = {
        {4, 0b0101, 3, {0, 2, 0, 2}},
        {4, 0b1111, 2, {3, 0, 1}},
        // Nothing offered: the walk gives up after a full round.
        {4, 0, 0, {1, 2}},
        // No selection yet starts over at the first.
        {3, 0b110, 255, {1, 2, 1}},
        // Selections from 32 on use the bits again.
        {40, 0b10, 1, {33, 1}},
    };
    for (const Case& c : cases) {
        BinShape shape;
        shape.selections.assign(static_cast<std::size_t>(c.numSel), u"S");
        EBin& e = makeBin(shape);
        e.setValue(c.start);
        for (const uint32_t expected : c.sequence) {
            e.toggleBit(0, c.mask);
            EXPECT_EQ(e.getState(), static_cast<int>(expected)) << c.numSel << " mask " << c.mask;
        }
    }
}

TEST_F(BinaryElements, SetSelectionWrapsAndWritesTheControllerElement) {
    FakeHost host;
    BinShape shape;
    shape.selections = {u"A", u"B", u"C"};
    shape.assignType = 1;
    shape.elementId = 4;
    EBin& e = makeBin(shape);
    struct Step {
        int n;
        int selected;
    };
    // One below the first selection leads to the last and one beyond the last to the first, as a
    // caller stepping up or down needs it.
    for (const Step s : {Step{1, 1}, Step{-1, 2}, Step{3, 0}, Step{2, 2}}) {
        e.setSelection(s.n);
        EXPECT_EQ(e.getState(), s.selected) << s.n;
        // Unlike putValue, setSelection changes value and shown state at once even for a
        // controller element, and writes as well.
        EXPECT_EQ(e.getShownState(), s.selected) << s.n;
        ASSERT_FALSE(host.writes.empty());
        EXPECT_EQ(writtenValue(host.writes.back()), s.selected);
    }
    EXPECT_EQ(host.writes.size(), 4U);

    BinShape local = shape;
    local.assignType = 0;
    makeBin(local).setSelection(1);
    // The local element shares the id 4 but must not write, so the count stays where it was.
    EXPECT_EQ(host.writes.size(), 4U);
}

TEST_F(BinaryElements, APulseOfTheEditorSwitchesBackAfterItsTime) {
    platform::FakeClock clock;
    clock.ticks = 1000;
    // The elements take the time from this clock. It is a local object, so it has to be taken out
    // again at the end of the test.
    platform::setClock(&clock);
    BinShape shape;
    shape.format = u"RT=500";
    EBin& e = makeBin(shape);
    // An element with two selections opens no editor: the call flips it from 0 to 1 and, with
    // RT=500, starts the pulse at tick 1000.
    e.openBinDialog(-1);
    EXPECT_EQ(e.getValue(), 1.0);
    // One tick before the end nothing may happen; the pulse ends at exactly 500 ticks.
    clock.advance(499);
    e.checkPulseTimeout();
    EXPECT_EQ(e.getValue(), 1.0);
    clock.advance(1);
    e.checkPulseTimeout();
    EXPECT_EQ(e.getValue(), 0.0);
    // The pulse is over: nothing more happens.
    clock.advance(1000);
    e.checkPulseTimeout();
    EXPECT_EQ(e.getValue(), 0.0);

    // A controller element is switched back from the value the exchange brought.
    FakeHost host;
    host.setBlockSize(1);
    shape.assignType = 1;
    shape.elementId = 5;
    EBin& remote = makeBin(shape);
    remote.openBinDialog(-1);
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(writtenValue(host.writes[0]), 1.0);
    // The first write left the element's own value alone. Only this read brings in the 1 from
    // which the switch back to 0 is worked out.
    host.block[0] = 1;
    remote.readFromImage();
    clock.advance(500);
    remote.checkPulseTimeout();
    ASSERT_EQ(host.writes.size(), 2U);
    EXPECT_EQ(writtenValue(host.writes[1]), 0.0);

    // Without a pulse time, and for counting kinds, no pulse runs.
    for (const int16_t type : {int16_t{0}, int16_t{29}}) {
        BinShape plain;
        plain.assignType = type;
        plain.format = type == 0 ? u"" : u"RT=500";
        EBin& once = makeBin(plain);
        once.openBinDialog(-1);
        clock.advance(10000);
        once.checkPulseTimeout();
        EXPECT_EQ(once.getValue(), type == 0 ? 1.0 : 0.0) << type;
    }
    EXPECT_EQ(host.writes.size(), 3U);
    EXPECT_EQ(writtenValue(host.writes[2]), 1.0);
    platform::setClock(nullptr);
}

TEST_F(BinaryElements, TheEditorMapsThePositionAmongOfferedSelectionsToTheSelection) {
    FakeHost host;
    struct Case {
        int16_t assignType;
        int mask;
        double chosen;
        int answer;
        // The value written or set; below zero it means that the editor was cancelled and nothing
        // may change.
        double expected;
    };
    // Selections A to D; the mask 0b1010 offers B and D.
    const Case cases[] = {
        {1, 0b1010, 1.0, EBinDlg::idOk, 3.0},
        {1, 0b1010, 0.0, EBinDlg::idOk, 1.0},
        {1, 0b1111, 2.0, EBinDlg::idOk, 2.0},
        // No value chosen, and a position beyond the offered ones, give the type's limit.
        {1, 0b1010, noValue, EBinDlg::idOk, 255.0},
        {1, 0b1010, 2.0, EBinDlg::idOk, 255.0},
        {1, 0b1010, 1.0, EBinDlg::idCancel, -1.0},
        {0, 0b1010, 1.0, EBinDlg::idOk, 3.0},
    };
    for (const Case& c : cases) {
        host.writes.clear();
        ScriptedBinDialog::Script script;
        script.chosen = c.chosen;
        script.answer = c.answer;
        // The script is new in every round, so the host must be made anew to point to it.
        useDialog(script);
        BinShape shape;
        shape.selections = {u"A", u"B", u"C", u"D"};
        shape.assignType = c.assignType;
        shape.elementId = 2;
        EBin& e = makeBin(shape);
        e.openBinDialog(c.mask);
        EXPECT_EQ(script.runs, 1);
        EXPECT_EQ(script.shown.offeredMask, static_cast<uint32_t>(c.mask));
        if (c.expected < 0.0) {
            EXPECT_TRUE(host.writes.empty());
            EXPECT_EQ(e.getValue(), 0.0);
        } else if (c.assignType == 0) {
            EXPECT_EQ(e.getValue(), c.expected);
            EXPECT_EQ(e.getShownState(), c.expected);
        } else {
            ASSERT_EQ(host.writes.size(), 1U) << c.chosen;
            EXPECT_EQ(writtenValue(host.writes[0]), c.expected) << c.chosen;
        }
    }
}

TEST_F(BinaryElements, TheEditorIsGivenTheElementsTextsAndValues) {
    FakeHost host;
    ScriptedBinDialog::Script script;
    // For a bit set the answer is the pattern itself, not a place in a list: 0b1001 is written as
    // 9.
    script.chosen = 0b1001;
    useDialog(script);
    BinShape shape = bitsShape(4);
    shape.name = "Flags";
    shape.desc = u"Alarm flags";
    shape.info = u"Which alarms are on";
    shape.assignType = 1;
    shape.elementId = 8;
    EBin& e = makeBin(shape);
    e.setValue(0b0110);
    e.openBinDialog(0xF);
    EXPECT_EQ(script.shown.displayName, "Flags");
    EXPECT_EQ(script.shown.desc, u"Alarm flags");
    EXPECT_EQ(script.shown.info, u"Which alarms are on");
    EXPECT_EQ(script.shown.valueText, u"0110");
    EXPECT_EQ(script.shown.value, 6.0);
    // The standard value of a bit set is empty: no value.
    EXPECT_EQ(script.shown.standard, noValue);
    EXPECT_EQ(script.shown.numSel, -4);
    EXPECT_EQ(script.shown.device, e.getType());
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(writtenValue(host.writes[0]), 9.0);

    BinShape single;
    // Three selections are needed here, because with two the element would flip without asking the
    // editor. The written line break in the second text has to arrive as a blank.
    single.selections = {u"Auto\\r\\nmatic", u"Hand\\nbetrieb", u"Aus"};
    EBin& s = makeBin(single);
    s.setValue(1);
    s.openBinDialog(-1);
    EXPECT_EQ(script.shown.valueText, u"Hand betrieb");
    EXPECT_EQ(script.shown.value, 1.0);
    // For a plain selection 0 is a real entry, so the standard value is passed as 0 and not as the
    // marker used for bits.
    EXPECT_EQ(script.shown.standard, 0.0);
}

TEST_F(BinaryElements, TheEditorRefusesElementsComputedByAnEquation) {
    ScriptedBinDialog::Script script;
    useDialog(script);
    BinShape shape;
    shape.selections = {u"A", u"B", u"C"};
    shape.assignType = 1;
    EBin& e = makeBin(shape);
    // With an equation the value is not the operator's to set: a message appears, and the editor
    // is not even created for a run.
    e.getAssign()->setSimEquation("1", nullptr);
    e.openBinDialog(-1);
    EXPECT_EQ(script.runs, 0);
    EXPECT_EQ(box.shown, std::vector<std::u16string>{u"Gleichung"});

    // Without an editor nothing opens; a two-selection element still flips without one.
    dropDialog();
    shape.assignType = 0;
    EBin& plain = makeBin(shape);
    plain.openBinDialog(-1);
    EXPECT_EQ(plain.getValue(), 0.0);
}

TEST_F(BinaryElements, EquationsSetTheValue) {
    FakeHost host;
    // Answers 2 for the equation text 2 and 1 for every other text, so the result tells which
    // equation was asked for.
    struct Evaluator : TestHost {
        std::optional<double> evaluate(const AssignEquation& equation) override {
            return equation.text == "2" ? 2.0 : 1.0;
        }
    } evaluator;
    BinShape shape;
    shape.selections = {u"A", u"B", u"C"};
    shape.elementId = 6;
    EBin& input = makeBin(shape, std::make_unique<ADin>("", "2", nullptr));
    input.evalInputEquation();
    // An input equation both sets the value at once and writes it to the controller.
    EXPECT_EQ(input.getValue(), 2.0);
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(writtenValue(host.writes[0]), 2.0);
    // Without an input equation nothing changes.
    EBin& plain = makeBin(shape, std::make_unique<ADin>("", "", nullptr));
    plain.evalInputEquation();
    EXPECT_EQ(plain.getValue(), 0.0);
    EXPECT_EQ(host.writes.size(), 1U);

    EBin& output = makeBin(shape, std::make_unique<AEval>("1", nullptr));
    output.evalOutputEquation();
    EXPECT_EQ(output.getValue(), 1.0);
    // Only the equation kind evaluates its output equation.
    EBin& other = makeBin(shape, std::make_unique<ADout>("", "", nullptr));
    other.evalOutputEquation();
    EXPECT_EQ(other.getValue(), 0.0);
}

TEST_F(BinaryElements, DefineNamesBecomeTheirValues) {
    struct Case {
        int32_t numSel;
        std::string text;
        std::string expected;
    };
    // The same name gives the position for selections and the bit value for bits: D3 is 3 or 1
    // shifted by 3 = 8. Names are compared with upper and lower case kept apart, and an unknown or
    // empty one replaces the text by the word error.
    const Case cases[] = {
        {5, "D3", "3"},     {-5, "D3", "8"},  {5, "D0", "0"},     {-5, "D0", "1"},
        {5, "D9", "error"}, {5, "", "error"}, {5, "d3", "error"},
    };
    for (const Case& c : cases) {
        BinShape shape;
        shape.selections.assign(5, u"S");
        shape.numSel = c.numSel;
        EBin& e = makeBin(shape);
        std::string text = c.text;
        e.setValueFromText(text);
        EXPECT_EQ(text, c.expected) << c.numSel << " " << c.text;
    }
    BinShape top = bitsShape(32);
    std::string last = "D31";
    makeBin(top).setValueFromText(last);
    // Bit 31 falls on the sign of a 32-bit number, so the text becomes negative.
    EXPECT_EQ(last, "-2147483648");
}

TEST_F(BinaryElements, ASystemEventElementQueuesItsChanges) {
    BinShape shape;
    shape.selections = {u"Ruhe", u"Alarm"};
    shape.name = "SysEvent";
    shape.desc = u"Anlage";
    EBin& e = makeBin(shape);
    // Five calls queue two events. The first 1 and the 0 are changes, the repeated 1 is none, and
    // the 1 that follows 255 adds nothing because it comes out of no value.
    e.setValue(1);
    e.setValue(1);
    e.setValue(0);
    // No value is no event.
    e.setValue(255);
    e.setValue(1);
    // Refers to the list itself, so the later checks see it grow; their counts include all events
    // before.
    const std::vector<SystemEvent>& events = systemSettings().eventList;
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, 5);
    EXPECT_EQ(events[0].text, u"Anlage\nAlarm\n-");
    EXPECT_EQ(events[1].kind, 6);
    EXPECT_EQ(events[1].text, u"Anlage\nRuhe\n-");

    BinShape bits = bitsShape(4);
    bits.name = "sysevent";
    bits.desc = u"Bits";
    EBin& b = makeBin(bits);
    // For bits 0 is no value, so going from 0 to 5 queues nothing and only the step to 4 does.
    b.setValue(5);
    b.setValue(4);
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[2].text, u"Bits\n0100\n-");

    // A signed image value that reads as before is no change.
    FakeHost host;
    host.setBlockSize(2);
    host.block[0] = 0xFF;
    host.block[1] = 0xFF;
    BinShape signedWord = bitsShape(16);
    signedWord.name = "SYSEVENT";
    signedWord.byteSize = 2;
    signedWord.isSigned = 1;
    signedWord.assignType = 1;
    signedWord.elementId = 9;
    EBin& word = makeBin(signedWord);
    // Again a step out of no value and therefore no event; the first read then changes 1 to all
    // sixteen bits set. The description is empty, so the event text begins with the line break.
    word.setValue(1);
    word.readFromImage();
    word.readFromImage();
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[3].text, u"\n1111-1111-1111-1111\n-");

    // The name must match as a whole, though not in upper and lower case as the two elements above
    // show.
    shape.name = "MySysEvent";
    makeBin(shape).setValue(1);
    EXPECT_EQ(events.size(), 4U);
}

TEST_F(BinaryElements, KeyCodesGoOutOnlyWhileOnline) {
    FakeHost host;
    struct Case {
        int onlineState;
        std::string assignString;
        std::vector<int32_t> keys;
    };
    // The number at the start of the assign string is sent, with leading blanks and trailing
    // letters skipped. Without a number the key is 0 and still goes out. States 1 and 2 send,
    // state 0 does not.
    const Case cases[] = {{1, "  42abc", {42}}, {2, "-7", {-7}}, {0, "42", {}}, {1, "key", {0}}};
    for (const Case& c : cases) {
        host.keys.clear();
        host.onlineState = c.onlineState;
        BinShape shape;
        shape.assignString = c.assignString;
        makeBin(shape).sendKeyCode();
        EXPECT_EQ(host.keys, c.keys) << c.assignString;
    }
    // The state is still 1 from the last case, so here only the missing connection can hold the
    // key back.
    host.withConnection = false;
    host.keys.clear();
    BinShape shape;
    shape.assignString = "5";
    makeBin(shape).sendKeyCode();
    EXPECT_TRUE(host.keys.empty());
}

TEST(ValueEditorTexts, WrittenLineBreaksBecomeBlanks) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // The escapes are two characters, a backslash and a letter. A written \r\n pair makes one
    // blank, but in the order \n\r each makes its own. Real line feeds and a lone backslash at the
    // end stay.
    const Case cases[] = {
        {u"a\\r\\nb", u"a b"}, {u"a\\rb\\nc", u"a b c"}, {u"a\\n\\rb", u"a  b"}, {u"a\nb\\", u"a\nb\\"}, {u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        replaceEscapedLineBreaks(text);
        EXPECT_EQ(text, c.expected);
    }
}
