/*
 * Covers the number template: how attribute texts become numeric fields, which omissions its check
 * reports and in what order, and how the check widens the digits for a range that goes below zero.
 * The tests describe a template as a list of attribute pairs, which numWith applies one after the
 * other to a new template in the device chain. Setting attributes just parses them; reports on
 * missing parts and the widening come with check().
 */
#include "lumeno/elements/DNum.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char*, std::u16string>>;

class DNumTest : public RunTest {};

DNum* numWith(const Attributes& attributes) {
    DNum* d = newDNum();
    d->setContext("c");
    for (const auto& [name, value] : attributes) {
        d->setAttr(name, value);
    }
    return d;
}

// Low, high, default, step, digits and decimals as well as the alarm pairs.
const Attributes complete{{"ID", u"T"},         {"Digits", u"4"},     {"Dez", u"1"},
                          {"Low", u"0"},        {"High", u"100"},     {"Alarm1", u"1 99"},
                          {"Alarm2", u"0 100"}, {"Default", u"20.5"}, {"Step", u"0.5"}};

// Reading a number stops at the first character that does not belong to it, so "5x" gives 5. An
// unknown attribute such as "Other" is passed over without disturbing the rest.
TEST_F(DNumTest, AttributesSetTheirFieldsAndAnAlarmPairNeedsItsBlank) {
    const DNum* d = numWith({{"ID", u"Temp"},
                             {"Digits", u"5x"},
                             {"Dez", u"2"},
                             {"FTYPE", u"7"},
                             {"Unit", u"%#176C %#"},
                             {"Low", u"-1.5e1"},
                             {"High", u"99.25"},
                             {"Default", u"3"},
                             {"Step", u"0.25"},
                             {"Alarm1", u"-3 4.5"},
                             {"Alarm2", u"7"},
                             {"Other", u"1"}});
    EXPECT_EQ(d->getId(), "Temp");
    EXPECT_EQ(d->digits, 5);
    EXPECT_EQ(d->dez, 2);
    EXPECT_EQ(d->getForcedType(), 7);
    // Code 176 becomes the degree sign, while a "%#" without digits behind it stays as it is.
    EXPECT_EQ(d->unit, u"\u00B0C %#");
    EXPECT_EQ(d->low, -15.0);
    EXPECT_EQ(d->high, 99.25);
    EXPECT_EQ(d->defaultValue, 3.0);
    EXPECT_EQ(d->step, 0.25);
    EXPECT_EQ(d->alarm1Low, -3.0);
    EXPECT_EQ(d->alarm1High, 4.5);
    // Without a blank there is no second number: 7 goes to the lower bound and the upper one keeps
    // its 0.
    EXPECT_EQ(d->alarm2Low, 7.0);
    EXPECT_EQ(d->alarm2High, 0.0);
    // A template without a Step holds -1, which the check accepts as "no step"; a Step of 0 is
    // reported.
    EXPECT_EQ(numWith({})->step, -1.0);
}

TEST_F(DNumTest, ChecksReportWhatIsMissingInTheirOrder) {
    struct Case {
        const char* name;
        Attributes change;
        std::vector<std::string> messages;
    };
    // Each row alters the complete template, so its messages come from that change alone. Equal
    // bounds count as a missing range. Alarm1 stands behind the alarm range message and Alarm2
    // behind the grafic range one.
    const Case cases[] = {
        {"complete", {}, {}},
        {"nothing",
         {{"ID", u""}, {"Digits", u"0"}, {"Low", u"0"}, {"High", u"0"}, {"Alarm1", u"0 0"}, {"Alarm2", u"0 0"}},
         {"c|Missing Type ID", "c|Missing digits in ENUM", "c|Missing range in ENUM", "c|Missing alarm range in ENUM",
          "c|Missing grafic range in ENUM"}},
        {"forced type needs no digits", {{"Digits", u"0"}, {"FTYPE", u"6"}}, {}},
        {"single alarm number", {{"Alarm1", u"0"}}, {"c|Missing alarm range in ENUM"}},
        {"step 0", {{"Step", u"0"}}, {"c|ENum (T): Stepwidth=0 is not allowed"}},
        {"no step", {{"Step", u"-1"}}, {}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        Attributes attributes = complete;
        for (const auto& changed : c.change) {
            // The names are C strings, so one side is turned into a std::string; comparing the
            // bare pointers would compare addresses.
            auto same = std::find_if(attributes.begin(), attributes.end(),
                                     [&](const auto& a) { return std::string(a.first) == changed.first; });
            if (same != attributes.end()) {
                *same = changed;
            } else {
                // FTYPE is not part of the complete set, so it is added instead of replaced.
                attributes.push_back(changed);
            }
        }
        numWith(attributes)->check();
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
    }
}

TEST_F(DNumTest, ANegativeRangeWidensTheDigits) {
    struct Case {
        Attributes attributes;
        int32_t digits;
    };
    // With a lower bound below zero the digits grow to the longest bound as written, sign, point
    // and decimals included: "-100.0" needs 6, "12345.60" needs 8. A larger setting such as 9
    // stays, and so does a range from 0 upwards, even if 50000 does not fit 2 digits. Digits of 0
    // with a forced type stay 0. For -1e300 the result is 11, the length of -2147483648, and not
    // some 300.
    const Case cases[] = {
        {{{"Low", u"-100"}, {"High", u"50"}, {"Dez", u"1"}, {"Digits", u"3"}}, 6},
        {{{"Low", u"-100"}, {"High", u"50"}, {"Dez", u"0"}, {"Digits", u"2"}}, 4},
        {{{"Low", u"0"}, {"High", u"50000"}, {"Dez", u"0"}, {"Digits", u"2"}}, 2},
        {{{"Low", u"-1"}, {"High", u"12345.6"}, {"Dez", u"2"}, {"Digits", u"9"}}, 9},
        {{{"Low", u"-1"}, {"High", u"12345.6"}, {"Dez", u"2"}, {"Digits", u"4"}}, 8},
        {{{"Low", u"-5"}, {"High", u"5"}, {"Dez", u"0"}, {"Digits", u"0"}, {"FTYPE", u"6"}}, 0},
        {{{"Low", u"-5"}, {"High", u"5"}, {"Dez", u"0"}, {"Digits", u"1"}, {"FTYPE", u"6"}}, 2},
        {{{"Low", u"-1e300"}, {"High", u"5"}, {"Dez", u"0"}, {"Digits", u"1"}}, 11},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        DNum* d = numWith(c.attributes);
        d->check();
        EXPECT_EQ(d->digits, c.digits) << testing::PrintToString(c.attributes.front().second);
    }
}

} // namespace
