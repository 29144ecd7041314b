/*
 * Checks that a line of the sorted protocol list leads back to the protocol it shows, that ok()
 * rejects a bad record range, and that the list stops growing at ten protocols. The first two
 * tests share a helper that fills and opens a selection of three protocols. They then select a
 * line, choose a range, set the texts if needed and call ok() before reading the result.
 */
#include "common/link/ProtocolSelection.h"

#include <gtest/gtest.h>

namespace {

// The names go in as C, A, B, so the sorted line number and the insertion index differ. Each name
// is followed by its own record count, and open() comes after the last pair.
ProtocolSelection threeProtocols() {
    ProtocolSelection selection;
    for (const auto& [name, count] : std::vector<std::pair<std::u16string, int32_t>>{
             {u"Protokoll C", 30}, {u"Protokoll A", 10}, {u"Protokoll B", 20}}) {
        selection.addProtocol(name);
        selection.addRecordCount(count);
    }
    selection.open();
    return selection;
}

TEST(ProtocolSelectionDialog, ASortedLineStandsForTheProtocolItShows) {
    ProtocolSelection selection = threeProtocols();
    EXPECT_EQ(selection.lines(), (std::vector<std::u16string>{u"Protokoll A", u"Protokoll B", u"Protokoll C"}));
    EXPECT_FALSE(selection.rangeEnabled());
    selection.selectLine(0);
    selection.chooseRange(ProtocolSelection::recordRange);
    EXPECT_TRUE(selection.rangeEnabled());
    EXPECT_EQ(selection.fromText(), u"0");
    EXPECT_EQ(selection.toText(), u"10");
    ASSERT_EQ(selection.ok(), ProtocolSelection::OkResult::Close);
    // "Protokoll A" was added second.
    EXPECT_EQ(selection.getSelection(), 1);
    EXPECT_EQ(selection.firstRecord(), 0);
    EXPECT_EQ(selection.lastRecord(), 10);
}

TEST(ProtocolSelectionDialog, OkChecksTheRange) {
    struct Case {
        int range;
        std::u16string from;
        std::u16string to;
        ProtocolSelection::OkResult result;
    };
    const std::vector<Case> cases{
        {ProtocolSelection::allRecords, u"", u"", ProtocolSelection::OkResult::Close},
        {ProtocolSelection::recordRange, u"5", u"3", ProtocolSelection::OkResult::Invalid},
        {ProtocolSelection::recordRange, u"3", u"5", ProtocolSelection::OkResult::Close},
        {ProtocolSelection::recordRange, u"0", u"31", ProtocolSelection::OkResult::Invalid},
        {ProtocolSelection::recordRange, u"-1", u"2", ProtocolSelection::OkResult::Invalid},
        {ProtocolSelection::recordRange, u"x", u"2", ProtocolSelection::OkResult::Invalid},
        {ProtocolSelection::dateTimeRange, u"0", u"1", ProtocolSelection::OkResult::Invalid},
    };
    for (const Case& c : cases) {
        ProtocolSelection selection = threeProtocols();
        selection.selectLine(2);
        selection.chooseRange(c.range);
        selection.setFromText(c.from);
        selection.setToText(c.to);
        EXPECT_EQ(selection.ok(), c.result) << c.range << " " << std::string(c.from.begin(), c.from.end());
    }
    ProtocolSelection all = threeProtocols();
    all.selectLine(2);
    all.ok();
    EXPECT_EQ(all.lastRecord(), 30);
}

TEST(ProtocolSelectionDialog, WithoutASelectedLineOkStaysAndTenProtocolsAreTheMost) {
    ProtocolSelection selection;
    selection.open();
    EXPECT_EQ(selection.ok(), ProtocolSelection::OkResult::Stay);
    EXPECT_EQ(selection.getSelection(), -1);
    // Twelve protocols, P followed by A to L, are offered, two more than the list keeps.
    for (int i = 0; i < 12; ++i) {
        selection.addProtocol(u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
        selection.addRecordCount(i);
    }
    EXPECT_EQ(selection.lines().size(), 10U);
}

} // namespace
