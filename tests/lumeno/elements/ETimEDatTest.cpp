/*
 * Checks how time and date elements parse, initialise, read and write their numbers. Most tables
 * serve both kinds, since make hands back either one as a TimeDateElement. setStdVal works out the
 * standard text from the format or the template and, for a date, sets the value from it.
 * readFromImage takes the value from the host's block, and what is shown follows at
 * updateShownValue; putValue sends a value to the controller or, for a local element, keeps it.
 * The message box, the tool lines and the clock pointers in the system settings outlive a case, so
 * the loops that check them reset them.
 */
#include "ETimEDatTest.h"

#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/TimeTexts.h"
#include "platform/ByteOrder.h"
#include "support/FakeHost.h"
#include "tests/support/CSyntaxCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Kind { Time, Date };

class TimeDateElements : public TimeDateElementTest {
protected:
    TimeDateElement& make(Kind kind, const TimeDateShape& shape) {
        if (kind == Kind::Time) {
            return makeTim(shape);
        }
        return makeDat(shape);
    }
};

TEST_F(TimeDateElements, StandardValuesAreReadAndBadOnesReported) {
    struct Case {
        const char* name;
        Kind kind;
        std::string defaultText;
        std::u16string format;
        int16_t arraySize;
        std::u16string sv;
        // For a single value this is the SV text itself, even a bad one such as 25:00. For an
        // array it stays at the template's text, or at the default 00:00 where the template has
        // none.
        std::string stdText;
        bool reported;
        // A time element never takes its standard value; a date element keeps its value when the
        // text cannot be read.
        int32_t value;
    };
    // None of the expected dates has this number, so a value left alone can be told from one that
    // was set.
    const int32_t before = 4711;
    // An array takes one text for all entries or a list with as many entries as the array size. A
    // good list of dates leaves its last date as the value, here 3 January; a short list or a bad
    // entry is reported and changes nothing.
    const Case cases[] = {
        {"no time anywhere", Kind::Time, "", u"", 1, u"00:00", "00:00", false, before},
        {"the template's time", Kind::Time, "12:30", u"", 1, u"12:30", "12:30", false, before},
        {"SV over the template's time", Kind::Time, "12:30", u"SV=7:05:09", 1, u"7:05:09", "7:05:09", false, before},
        {"no time", Kind::Time, "", u"SV=NOVALUE", 1, u"NOVALUE", "NOVALUE", false, before},
        {"an hour too many", Kind::Time, "", u"SV=25:00", 1, u"25:00", "25:00", true, before},
        {"no time at all", Kind::Time, "08:00", u"SV=noon", 1, u"noon", "noon", true, before},
        {"a list of times", Kind::Time, "08:00", u"SV={1:00, 2:00, 3:00}", 3, u"{1:00, 2:00, 3:00}", "08:00", false,
         before},
        {"a list of times one short", Kind::Time, "08:00", u"SV={1:00, 2:00}", 3, u"{1:00, 2:00}", "08:00", true,
         before},
        {"a bad time in the list", Kind::Time, "08:00", u"SV={1:00, 2:60, 3:00}", 3, u"{1:00, 2:60, 3:00}", "08:00",
         true, before},
        {"one time for the whole array", Kind::Time, "", u"SV=6:00", 3, u"6:00", "00:00", false, before},
        {"no date anywhere", Kind::Date, "", u"", 1, u"01.01.2000", "01.01.2000", false, makeDateValue(2000, 1, 1)},
        {"the template's date", Kind::Date, "24.12.2023", u"", 1, u"24.12.2023", "24.12.2023", false,
         makeDateValue(2023, 12, 24)},
        {"SV over the template's date", Kind::Date, "24.12.2023", u"SV=7.3.24", 1, u"7.3.24", "7.3.24", false,
         makeDateValue(2024, 3, 7)},
        {"no date", Kind::Date, "", u"SV=novalue", 1, u"novalue", "novalue", false, 0},
        {"no such day", Kind::Date, "", u"SV=32.01.2000", 1, u"32.01.2000", "32.01.2000", true, before},
        {"no date at all", Kind::Date, "", u"SV=today", 1, u"today", "today", true, before},
        {"a list of dates", Kind::Date, "01.01.2000", u"SV={01.01.2000, 02.01.2000, 03.01.2000}", 3,
         u"{01.01.2000, 02.01.2000, 03.01.2000}", "01.01.2000", false, makeDateValue(2000, 1, 3)},
        {"a list of dates one short", Kind::Date, "01.01.2000", u"SV={01.01.2000, 02.01.2000}", 3,
         u"{01.01.2000, 02.01.2000}", "01.01.2000", true, before},
        {"a bad date in the list", Kind::Date, "01.01.2000", u"SV={01.01.2000, 1.13.2000, 03.01.2000}", 3,
         u"{01.01.2000, 1.13.2000, 03.01.2000}", "01.01.2000", true, before},
    };
    for (const Case& c : cases) {
        // Without the clearing a 133 from an earlier case would make a good one look reported.
        lineSink->toolLines.clear();
        TimeDateElement& e =
            make(c.kind, {.type = 1, .defaultText = c.defaultText, .format = c.format, .arraySize = c.arraySize});
        e.setValue(before);
        e.setStdVal();
        EXPECT_EQ(utf8(e.getSvText()), utf8(c.sv)) << c.name;
        EXPECT_EQ(e.getStdText(), c.stdText) << c.name;
        EXPECT_EQ(utf8(e.getStdValueText()), c.stdText) << c.name;
        EXPECT_EQ(reportedStdVal(133), c.reported) << c.name;
        EXPECT_EQ(e.getValue(), c.value) << c.name;
    }
}

struct InitCase {
    const char* name;
    Kind kind;
    int16_t arraySize;
    // The SV text that goes in; buildStdValueInit rewrites it in place into the initialiser of the
    // next field.
    std::u16string text;
    std::u16string initializer;
    // False when an entry is bad or the list's length differs from the array size. The text is
    // rewritten all the same: a single bad time becomes -1, a bad entry in a list is dropped, and
    // a list one too long keeps both entries.
    bool ok;
    std::string lastText;
    // The value of the last entry. Where the list has none, a time gives -1 and a date 0; a last
    // time that cannot be read gives -1 as well.
    int32_t value;
};

TEST_F(TimeDateElements, StandardValuesBecomeCInitialisers) {
    // A time packs hour, minute, second and hundredth into a byte each: 12:30 is 12 * 16777216 +
    // 30 * 65536 = 203292672. A date is year * 65536 + (month - 1) * 256 + (day - 1): 07.03.2024
    // is 132644864 + 512 + 6 = 132645382.
    const InitCase cases[] = {
        {"a time", Kind::Time, 1, u"12:30", u"{(long)203292672, }", true, "12:30", 203292672},
        {"no time", Kind::Time, 1, u"NOVALUE", u"{(long)-1, }", true, "NOVALUE", -1},
        {"a time for each entry", Kind::Time, 2, u"  1:00:00.50 ", u"{(long)16777266, (long)16777266, }", true,
         "1:00:00.50", 16777266},
        {"a time out of the day", Kind::Time, 1, u"25:00", u"{(long)-1, }", false, "25:00", -1},
        {"a list of times", Kind::Time, 2, u"{0:01, 23:59:59.99}", u"{(long)65536, (long)389757795, }", true,
         "23:59:59.99", 389757795},
        {"a date", Kind::Date, 1, u"07.03.2024", u"{(long)132645382, }", true, "07.03.2024", 132645382},
        {"no date", Kind::Date, 1, u"novalue", u"{(long)0, }", true, "novalue", 0},
        {"a list of dates", Kind::Date, 3, u"{01.01.2000, 02.01.2000, 03.01.2000}",
         u"{(long)131072000, (long)131072001, (long)131072002, }", true, "03.01.2000", 131072002},
        {"a list one short", Kind::Date, 3, u"{01.01.2000, 02.01.2000}", u"{(long)131072000, (long)131072001, }", false,
         "02.01.2000", 131072001},
        {"a list one long", Kind::Date, 1, u"{01.01.2000, 02.01.2000}", u"{(long)131072000, (long)131072001, }", false,
         "02.01.2000", 131072001},
        {"a bad entry is left out", Kind::Date, 3, u"{01.01.2000, 30.02, 03.01.2000}",
         u"{(long)131072000, (long)131072002, }", false, "03.01.2000", 131072002},
        {"a bad last entry", Kind::Time, 2, u"{1:00, x}", u"{(long)16777216, }", false, "x", -1},
        {"an empty list", Kind::Time, 1, u"{}", u"{}", false, "", -1},
        {"a lone brace", Kind::Date, 1, u"{", u"{}", false, "", 0},
    };
    for (const InitCase& c : cases) {
        TimeDateElement& e = make(c.kind, {.type = 1, .arraySize = c.arraySize});
        std::u16string text = c.text;
        // Start values that no case expects, so an output the call leaves untouched fails the
        // comparison.
        std::string lastText = "?";
        int32_t value = 12345;
        EXPECT_EQ(e.buildStdValueInit(text, lastText, value), c.ok) << c.name;
        EXPECT_EQ(utf8(text), utf8(c.initializer)) << c.name;
        EXPECT_EQ(lastText, c.lastText) << c.name;
        EXPECT_EQ(value, c.value) << c.name;

        lastText = "?";
        value = 12345;
        // parseStdList has to agree with buildStdValueInit on the result, the last text and its
        // value. It gets the unchanged text of the case, as the local copy now holds the
        // initialiser.
        EXPECT_EQ(e.parseStdList(c.text, lastText, value), c.ok) << "parseStdList: " << c.name;
        EXPECT_EQ(lastText, c.lastText) << "parseStdList: " << c.name;
        EXPECT_EQ(value, c.value) << "parseStdList: " << c.name;
    }
}

TEST_F(TimeDateElements, InitialisersCompileAsCDeclarations) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc to check the generated C with";
    }
    struct Declaration {
        Kind kind;
        int16_t arraySize;
        std::u16string text;
        const char* declarator;
    };
    // A single text is repeated for each entry, so NOVALUE with size 3 gives -1 three times. The
    // plain long t gets braces and a trailing comma too, which C allows for a scalar.
    const Declaration declarations[] = {
        {Kind::Time, 1, u"12:30", "long t"},
        {Kind::Time, 3, u"NOVALUE", "long n[3]"},
        {Kind::Date, 3, u"{01.01.2000, 02.01.2000, 03.01.2000}", "long d[3]"},
        {Kind::Date, 2, u"{1.1.99, 31.12.2999}", "long e[2]"},
    };
    std::string source;
    for (const Declaration& d : declarations) {
        TimeDateElement& e = make(d.kind, {.type = 1, .arraySize = d.arraySize});
        std::u16string text = d.text;
        std::string lastText;
        int32_t value = 0;
        ASSERT_TRUE(e.buildStdValueInit(text, lastText, value)) << d.declarator;
        source += std::string(d.declarator) + " = " + utf8(text) + ";\n";
    }
    EXPECT_TRUE(compilesAsC(dir, source)) << source;
}

TEST_F(TimeDateElements, ValuesAreReadFromTheDataBlock) {
    struct Case {
        const char* name;
        Kind kind;
        int16_t assignType;
        int32_t elementId;
        int32_t offset;
        int panelMode;
        // Whether the settings name this element as the clock. In panel mode 2 such an element is
        // not read, while another one with the same assign type 31 still is.
        bool clockElement;
        int32_t expected;
    };
    const int32_t stored = 45296789;
    // The value takes four bytes of a block of 16, so offset 14 would end at 18. An element that
    // is not read keeps the -1 it was built with. The -2 shows that the number is read with its
    // sign and that not every negative one means no value.
    const Case cases[] = {
        {"a time", Kind::Time, 1, 5, 8, 0, false, stored},
        {"a date", Kind::Date, 17, 5, 8, 1, false, stored},
        {"not exchanged", Kind::Time, 1, 0, 8, 0, false, -1},
        {"without an assign", Kind::Date, -1, 5, 8, 0, false, -1},
        {"partly beyond the block", Kind::Time, 1, 5, 14, 0, false, -1},
        {"negative offset", Kind::Date, 1, 5, -4, 0, false, -1},
        {"the clock time while receiving", Kind::Time, 31, 5, 8, 1, true, stored},
        {"the clock time during playback", Kind::Time, 31, 5, 8, 2, true, -1},
        {"the clock date during playback", Kind::Date, 31, 5, 8, 2, true, -1},
        {"another time during playback", Kind::Time, 31, 5, 8, 2, false, stored},
        {"another date during playback", Kind::Date, 1, 5, 8, 2, false, stored},
        {"a negative number", Kind::Time, 1, 5, 4, 0, false, -2},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.setBlockSize(16);
        platform::storeLittleEndian(host.block.data() + 4, int32_t{-2});
        platform::storeLittleEndian(host.block.data() + 8, stored);
        host.panelMode = c.panelMode;
        TimeDateElement& e = make(c.kind, {.type = 1, .assignType = c.assignType});
        e.setElementId(c.elementId);
        e.setImageOffset(c.offset);
        // Both pointers are set anew for each case, to null where they do not apply, so an element
        // of an earlier case does not stay the clock.
        systemSettings().rtcTimeElement = c.clockElement && c.kind == Kind::Time ? &e : nullptr;
        systemSettings().rtcDateElement = c.clockElement && c.kind == Kind::Date ? &e : nullptr;
        e.readFromImage();
        EXPECT_EQ(e.getValue(), c.expected) << c.name;
        // The read changes the value alone; the shown one would follow at updateShownValue.
        EXPECT_EQ(e.getShownValue(), -1.0) << c.name;
    }
}

// A date the program holds itself shows its standard value from the first paint and keeps it
// through the transfers; a date of the controller that struct.lst does not list shows no date,
// before a transfer and after one, whatever its standard value.
TEST_F(TimeDateElements, OnlyADateTheProgramHoldsShowsItsStandardValue) {
    const int32_t standard = makeDateValue(2023, 12, 24);
    struct Case {
        const char* name;
        int16_t assignType;
        int32_t shown;
    };
    const Case cases[] = {{"local", 0, standard}, {"parameter without place", 1, -1}, {"flag without place", 16, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.setBlockSize(8);
        // The block holds another date than the standard value, so a read from its start would
        // show 7 March 2024 and fail the case.
        platform::storeLittleEndian(host.block.data(), makeDateValue(2024, 3, 7));
        TimeDateElement& e = make(Kind::Date, {.format = u"SV=24.12.2023", .assignType = c.assignType});
        e.setStdVal();
        // In all three cases the element holds the standard value at this point; they differ in
        // what is shown.
        ASSERT_EQ(e.getValue(), standard);
        EXPECT_EQ(e.getShownValue(), c.shown) << "first paint";
        for (int transfer = 0; transfer < 2; ++transfer) {
            e.readFromImage();
            e.updateShownValue();
            EXPECT_EQ(e.getShownValue(), c.shown) << "transfer " << transfer;
        }
    }
}

TEST_F(TimeDateElements, ReadingWithoutAHostLeavesTheValue) {
    TimeDateElement& e = make(Kind::Time, {});
    // With an id set, it is the lack of a host that stops the read, not the lack of a place in the
    // block.
    e.setElementId(3);
    e.readFromImage();
    EXPECT_EQ(e.getValue(), -1.0);
}

TEST_F(TimeDateElements, TheSettingsForgetAClockElementThatIsGone) {
    // Declared before the elements, which are given its address, so that it is destroyed after
    // them.
    ElementDef def;
    auto time = std::make_unique<ETim>(nullptr, &def, std::make_unique<Assign>(31));
    auto date = std::make_unique<EDat>(nullptr, &def, std::make_unique<Assign>(31));
    systemSettings().rtcTimeElement = time.get();
    systemSettings().rtcDateElement = date.get();
    // The end of the date element has to clear its own pointer and leave the time's in place.
    date.reset();
    EXPECT_EQ(systemSettings().rtcTimeElement, time.get());
    EXPECT_EQ(systemSettings().rtcDateElement, nullptr);
    time.reset();
    EXPECT_EQ(systemSettings().rtcTimeElement, nullptr);
}

std::vector<uint8_t> doubleBytes(double x) {
    std::vector<uint8_t> bytes(8);
    platform::storeLittleEndian(bytes.data(), platform::doubleBits(x));
    return bytes;
}

TEST_F(TimeDateElements, PutValueWritesExchangedElementsExactly) {
    struct Case {
        const char* name;
        Kind kind;
        int16_t assignType;
        int32_t elementId;
        // A double holds these numbers exactly. Around 203304259, which is 12:30:45.67, floats lie
        // 16 apart and the nearest is 203304256, three hundredths less. The last millisecond of
        // the day, 86399999, would become 86400000.
        double x;
    };
    const Case cases[] = {
        // Neither fits into the 24 bits of a float.
        {"a packed time with hundredths", Kind::Time, 1, 7, 203304259.0},
        {"a date", Kind::Date, 17, 9, makeDateValue(2024, 3, 7)},
        {"an exchanged clock", Kind::Time, 31, 4, makeMillisecondsOfDay(23, 59, 59, 999)},
        {"an exchanged flag", Kind::Date, 16, 2, makeDateValue(1999, 12, 31)},
        {"no value", Kind::Time, 24, 3, -1.0},
    };
    for (const Case& c : cases) {
        FakeHost host;
        TimeDateElement& e = make(c.kind, {.type = 1, .format = u"EI=\"Par.T\"", .assignType = c.assignType});
        e.setElementId(c.elementId);
        e.putValue(c.x);
        ASSERT_EQ(host.writes.size(), 1u) << c.name;
        EXPECT_EQ(host.writes[0].name, "Par.T") << c.name;
        EXPECT_EQ(host.writes[0].ids, std::vector<int>{c.elementId}) << c.name;
        EXPECT_EQ(host.writes[0].values, doubleBytes(c.x)) << c.name;
        // The list made for the write has to be deleted again by the same call.
        EXPECT_EQ(host.listsMade, 1) << c.name;
        EXPECT_EQ(host.listsDeleted, 1) << c.name;
        // The next transfer brings the value back.
        EXPECT_EQ(e.getValue(), -1.0) << c.name;
        EXPECT_EQ(e.getShownValue(), -1.0) << c.name;
        EXPECT_TRUE(box.shown.empty()) << c.name;
    }
}

TEST_F(TimeDateElements, PutValueOfAFlagAreaElementThatIsNotExchangedIsRefused) {
    for (const Kind kind : {Kind::Time, Kind::Date}) {
        // No element id is set, and that is what makes putValue refuse: types 16 and 31 are
        // written above once they have an id. The refusal shows one message, sends nothing and
        // leaves the value at -1.
        for (const int16_t assignType : {16, 18, 19, 20, 22, 31}) {
            FakeHost host;
            // The host is new in each round, but the message box belongs to the fixture, so an
            // older message would spoil the count of 1.
            box.shown.clear();
            TimeDateElement& e = make(kind, {.type = 1, .assignType = assignType});
            e.putValue(3600000.0);
            EXPECT_TRUE(host.writes.empty()) << assignType;
            ASSERT_EQ(box.shown.size(), 1u) << assignType;
            EXPECT_EQ(box.shown[0], u"not exchanged") << assignType;
            EXPECT_EQ(e.getValue(), -1.0) << assignType;
        }
    }
}

TEST_F(TimeDateElements, PutValueOfALocalElementTakesTheValueAtOnce) {
    struct Case {
        Kind kind;
        double x;
        double expected;
    };
    // The fraction is cut towards zero: 12.7 becomes 12 and -3.9 becomes -3, where rounding down
    // would give -4.
    const Case cases[] = {
        {Kind::Time, 45296789.0, 45296789.0},
        {Kind::Time, 12.7, 12.0},
        {Kind::Date, -3.9, -3.0},
        {Kind::Date, makeDateValue(2024, 3, 7), makeDateValue(2024, 3, 7)},
    };
    for (const Case& c : cases) {
        FakeHost host;
        TimeDateElement& e = make(c.kind, {.type = 1, .assignType = 0});
        e.putValue(c.x);
        EXPECT_EQ(e.getValue(), c.expected) << c.x;
        // A local value has no transfer to wait for, so putValue sets the shown value as well,
        // without a call of updateShownValue.
        EXPECT_EQ(e.getShownValue(), c.expected) << c.x;
        EXPECT_TRUE(host.writes.empty()) << c.x;
        EXPECT_TRUE(box.shown.empty()) << c.x;
    }
}

} // namespace
