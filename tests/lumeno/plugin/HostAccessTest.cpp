#include "lumeno/plugin/HostAccess.h"

#include "interfaces/CLang.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class HostAccessTest : public RunTest {};

class HostAccessWords : public PlugInRunTest {};

TEST_F(HostAccessTest, AnElementWriteGoesThroughOneIdListAndTheNamedChannel) {
    FakeHost host;
    host.listElement(7, 8);
    const std::array<uint8_t, 3> bytes{1, 2, 3};
    writeElementValue(7, "Motor.Speed", bytes);
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(host.writes[0].name, "Motor.Speed");
    EXPECT_EQ(host.writes[0].ids, std::vector<int>{7});
    EXPECT_EQ(host.writes[0].values, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(host.listsMade, 1);
    EXPECT_EQ(host.listsDeleted, 1);

    host.withChannel = false;
    writeElementValue(7, "Motor.Speed", bytes);
    EXPECT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(host.listsMade, 1);
}

TEST_F(HostAccessTest, WithoutAHostNothingIsWrittenAndThePanelIsNone) {
    const std::array<uint8_t, 1> bytes{1};
    writeElementValue(7, "x", bytes);
    EXPECT_EQ(getHostChannel(), nullptr);
    EXPECT_EQ(getHostConnection(), nullptr);
    EXPECT_EQ(getHostPanelMode(), 0);
}

TEST_F(HostAccessTest, BlockBytesLieWhollyInsideTheBlock) {
    FakeHost host;
    host.setBlockSize(16);
    EXPECT_EQ(valueBlockBytes(0, 16), host.block.data());
    EXPECT_EQ(valueBlockBytes(12, 4), host.block.data() + 12);
    EXPECT_EQ(valueBlockBytes(13, 4), nullptr);
    EXPECT_EQ(valueBlockBytes(16, 0), host.block.data() + 16);
    EXPECT_EQ(valueBlockBytes(17, 0), nullptr);
    EXPECT_EQ(valueBlockBytes(-1, 1), nullptr);
    EXPECT_EQ(valueBlockBytes(0, SIZE_MAX), nullptr);
}

// A write the channel did not take is never silent: offline the operator hears that nothing can be
// operated, online that the value was not written. While a recording plays back an operator's
// write is refused before it is tried, with a word of its own.
TEST_F(HostAccessWords, AWriteThatDidNotHappenIsToldAndPlaybackRefusesWrites) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO34\r\noffline\r\n:INFO84\r\nplayback\r\n"
                                                      u":INFO85\r\nnot written\r\n",
                                                      true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    FakeHost host;
    host.listElement(7, 8);
    const std::array<uint8_t, 8> bytes{};
    struct Case {
        const char* what;
        bool taken;
        int online;
        std::vector<std::u16string> said;
    };
    const Case cases[] = {
        {"taken", true, 1, {}},
        {"refused online", false, 1, {u"not written"}},
        {"refused offline", false, 0, {u"offline"}},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        host.writesTaken = c.taken;
        host.onlineState = c.online;
        EXPECT_EQ(writeElementValue(7, "Pump.Label", bytes), c.taken) << c.what;
        EXPECT_EQ(box.shown, c.said) << c.what;
    }

    box.shown.clear();
    host.onlineState = 1;
    EXPECT_FALSE(playingBack());
    const int field = 0;
    EXPECT_FALSE(refuseWriteWhilePlayingBack(&field));
    EXPECT_TRUE(box.shown.empty());
    host.panelMode = 2;
    EXPECT_TRUE(playingBack());
    EXPECT_TRUE(refuseWriteWhilePlayingBack(&field));
    EXPECT_EQ(box.shown, std::vector<std::u16string>{u"playback"});
}

// A permanent action writes on every update cycle: while a recording plays back, each write is
// refused, but the operator hears of it once, not in a box that comes back the moment it went. A
// write of another object is its own cause and is told of; the same cause is told of again once it
// was quiet for a while.
TEST_F(HostAccessWords, ARefusalThatTheSameCauseRepeatsIsToldOnce) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO84\r\nplayback\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    platform::FakeClock clock;
    platform::setClock(&clock);
    FakeHost host;
    host.panelMode = 2;
    const int permanentAction = 0;
    const int key = 0;
    struct Case {
        const char* what;
        const void* cause;
        uint32_t after;
        std::size_t shown;
    };
    const Case cases[] = {
        {"the first refusal", &permanentAction, 0, 1},
        {"the next update cycle", &permanentAction, 200, 1},
        {"cycle after cycle", &permanentAction, sameCauseQuietMs - 1, 1},
        {"another object's write", &key, 10, 2},
        {"the action again after a quiet while", &permanentAction, sameCauseQuietMs + 500, 3},
    };
    for (const Case& c : cases) {
        clock.advance(c.after);
        EXPECT_TRUE(refuseWriteWhilePlayingBack(c.cause)) << c.what;
        EXPECT_EQ(box.shown.size(), c.shown) << c.what;
    }
    platform::setClock(nullptr);
}
