/*
 * Checks the elements that show a current state instead of a stored value: time, date, module name
 * and the names of the data and configuration file. Time and date take their texts from the
 * platform clock, which the fixture replaces by one the tests set by hand. The tests cover the
 * texts, the fixed answers of each kind and the change check, which compares the clock with what
 * the element saw at its previous check.
 */
#include "lumeno/elements/EAct.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The PC's clock stands at 09:05:03 on 7 March 2024 until the test moves it.
class EActTest : public RunTest {
protected:
    EActTest() {
        clock.time.year = 2024;
        clock.time.month = 3;
        clock.time.day = 7;
        clock.time.hour = 9;
        clock.time.minute = 5;
        clock.time.second = 3;
        // The platform gets a pointer to the fixture's own member, so the tests move the time by
        // writing to the clock's fields.
        platform::setClock(&clock);
    }
    // The replacement has to be withdrawn here, since the member is destroyed right after this
    // body and the pointer would dangle.
    ~EActTest() override { platform::setClock(nullptr); }

    platform::FakeClock clock;
};

// Both sides are compared as UTF-8, so that a failing comparison prints readable text.
std::string utf8(const std::u16string& text) {
    return platform::utf16ToUtf8(text);
}

TEST_F(EActTest, TimeAndDateShowThePcClock) {
    EActTime time(nullptr);
    EActDate date(nullptr);
    EXPECT_EQ(utf8(time.getValueText(0)), "09:05:03");
    EXPECT_EQ(utf8(time.getShownValueText(0)), "09:05:03");
    EXPECT_EQ(utf8(date.getValueText(0)), "07.03.2024");
    EXPECT_EQ(utf8(date.getShownValueText(0)), "07.03.2024");

    // All fields have a leading zero where needed, the year up to four places: 987 becomes 0987.
    clock.time = {.year = 987, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59, .millisecond = 999};
    EXPECT_EQ(utf8(time.getValueText(1)), "23:59:59");
    EXPECT_EQ(utf8(date.getValueText(1)), "31.12.0987");
    // A unit request does not disturb the next text.
    EXPECT_EQ(time.getUnit(1), u"");
    EXPECT_EQ(utf8(time.getShownValueText(0)), "23:59:59");
}

TEST_F(EActTest, EachKindAnswersItsOwnTexts) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Element>()> make;
        const char* mask;
        std::u16string valueText;
        std::u16string shownText;
        int elemType;
    };
    // The masks put dots even where the time is shown with colons. The two file elements answer
    // different texts for value and shown value, and the module name is empty until one is given.
    const Case cases[] = {
        {"EActTime", [] { return std::make_unique<EActTime>(nullptr); }, "XX.XX.XX", u"09:05:03", u"09:05:03", 7},
        {"EActDate", [] { return std::make_unique<EActDate>(nullptr); }, "XX.XX.XXXX", u"07.03.2024", u"07.03.2024", 6},
        {"EActModName", [] { return std::make_unique<EActModName>(nullptr); }, "ABC", u"", u"", 10},
        {"EActDataFile", [] { return std::make_unique<EActDataFile>(nullptr); }, "ABC", u"ActDataFile", u"ActDataFileV",
         9},
        {"EActConfFile", [] { return std::make_unique<EActConfFile>(nullptr); }, "ABC", u"ActConfFile", u"ActConfFileV",
         8},
    };
    for (const Case& c : cases) {
        // The element is made inside the loop by the row's own function, so each row is tested on
        // a fresh object through the base class.
        const std::unique_ptr<Element> e = c.make();
        EXPECT_EQ(e->getInputMask(), c.mask) << c.name;
        EXPECT_EQ(utf8(e->getValueText(0)), utf8(c.valueText)) << c.name;
        EXPECT_EQ(utf8(e->getShownValueText(0)), utf8(c.shownText)) << c.name;
        EXPECT_EQ(e->getElemType(), c.elemType) << c.name;
        EXPECT_EQ(e->getUnit(0), u"") << c.name;
        EXPECT_EQ(e->getByteSize(), 4) << c.name;
        EXPECT_EQ(e->isSigned(), 1) << c.name;
        EXPECT_EQ(e->getSizeClass(), 4) << c.name;
        // No limits, standard value or image data of their own.
        EXPECT_EQ(e->getAssign(), nullptr) << c.name;
        // noUnsignedValue is the answer of an element without a numeric value.
        EXPECT_EQ(e->getValue(), noUnsignedValue) << c.name;
        EXPECT_EQ(e->getStdValueText(), u"") << c.name;
    }
}

TEST_F(EActTest, TheModuleNameElementShowsTheNameItIsGiven) {
    EActModName name(nullptr);
    EXPECT_EQ(name.getValueText(0), u"");
    name.setModuleName(u"Kessel\u00E4");
    EXPECT_EQ(name.getValueText(0), u"Kessel\u00E4");
    EXPECT_EQ(name.getShownValueText(0), u"Kessel\u00E4");
    // An empty name replaces the earlier one; it is not ignored as if nothing had been given.
    name.setModuleName(u"");
    EXPECT_EQ(name.getShownValueText(0), u"");
}

TEST_F(EActTest, ChangesAreReportedOncePerSecondOrAfterAMark) {
    struct Step {
        const char* what;
        std::function<void(EActTime&, EActDate&, platform::FakeClock&)> act;
        int timeAnswer;
        int dateAnswer;
    };
    const auto nothing = [](EActTime&, EActDate&, platform::FakeClock&) {};
    // The steps build on one another, since the clock and both elements carry their state from row
    // to row; moving a row changes the answers after it. Milliseconds do not count. On the next
    // day the second is still 4, yet both report a change, so the date is compared too. Going back
    // from second 4 to 3 counts as well: the time has to differ, not to be later.
    const Step steps[] = {
        {"first check after construction", nothing, 1, 1},
        {"same second", nothing, 0, 0},
        {"milliseconds later", [](EActTime&, EActDate&, platform::FakeClock& c) { c.time.millisecond = 900; }, 0, 0},
        {"next second", [](EActTime&, EActDate&, platform::FakeClock& c) { c.time.second = 4; }, 1, 1},
        {"still that second", nothing, 0, 0},
        {"time marked", [](EActTime& t, EActDate&, platform::FakeClock&) { EXPECT_EQ(t.markChanged(), 1); }, 1, 0},
        {"mark used up", nothing, 0, 0},
        {"date marked", [](EActTime&, EActDate& d, platform::FakeClock&) { EXPECT_EQ(d.markChanged(), 1); }, 0, 1},
        {"same time of the next day", [](EActTime&, EActDate&, platform::FakeClock& c) { c.time.day = 8; }, 1, 1},
        {"back a second", [](EActTime&, EActDate&, platform::FakeClock& c) { c.time.second = 3; }, 1, 1},
    };
    EActTime time(nullptr);
    EActDate date(nullptr);
    for (const Step& s : steps) {
        s.act(time, date, clock);
        // Asking uses the change up, which is why each element is asked once per step. A mark
        // belongs to one element, so marking the time leaves the date at 0.
        EXPECT_EQ(time.checkChanged(), s.timeAnswer) << s.what;
        EXPECT_EQ(date.checkChanged(), s.dateAnswer) << s.what;
    }
}

TEST_F(EActTest, TwoRequestsInOneSecondGiveTheSameText) {
    EActTime time(nullptr);
    const std::u16string first = time.getValueText(0);
    // Nothing below a whole second may alter the text; it changes when the second field moves from
    // 3 to 4.
    clock.time.millisecond = 999;
    clock.advance(999);
    EXPECT_EQ(time.getValueText(0), first);
    clock.time.second = 4;
    EXPECT_NE(time.getValueText(0), first);
}

} // namespace
