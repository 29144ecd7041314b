// The record panel's position object: its moves, seeks and texts over a recording, and the flag each
// move leaves for the plug-in's next display update.

#include "EngineFixture.h"
#include "PanelFakes.h"
#include "support/PlugInRunTest.h"

#include "common/record/CConPanelImp.h"
#include "lumeno/model/PlugInSystem.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace {

class RecordPosition : public ::testing::Test {
protected:
    MemoryRecording recording;
    FakePanelCalls calls;
    // Built on the two members above, so it must stay declared after them: members are constructed
    // in declaration order. It keeps hold of both, since the tests change recording.position and
    // calls.compressed later and expect the panel to follow.
    CConPanelImp imp{&recording, nullptr, calls};
};

} // namespace

TEST_F(RecordPosition, AnEmptyRecordingShowsZeros) {
    EXPECT_EQ(imp.formatCurrentNumber(), "00000");
    EXPECT_EQ(imp.formatCount(), "00000");
    EXPECT_EQ(imp.formatNewestTime(), "00:00:00.000");
    EXPECT_EQ(imp.formatNewestDate(), "00.00.0");
    EXPECT_EQ(imp.formatCurrentTime(), "00:00:00.000");
    EXPECT_EQ(imp.formatCurrentDate(), "00.00.0");
    // An empty recording has the number 0; once there are records, position 0 counts as number 1.
    EXPECT_EQ(imp.getCurrentNumber(), 0);
}

TEST_F(RecordPosition, NumbersAndStampsOfTheNewestAndTheCurrentRecord) {
    recording.fill(12);
    // Index 11 is the newest of twelve records. 3'723'004 ms is 3'600'000 (one hour) + 120'000
    // (two minutes) + 3'000 + 4, hence "01:02:03.004".
    recording.stamps[11] = {packed(2014, 2, 1), 3'723'004};
    // Positions count from 0 and the shown number from 1, so position 4 gives "00005". The stamp
    // expected for it below is the one that fill gave it.
    recording.position = 4;
    EXPECT_EQ(imp.formatCount(), "00012");
    EXPECT_EQ(imp.formatCurrentNumber(), "00005");
    EXPECT_EQ(imp.formatNewestTime(), "01:02:03.004");
    EXPECT_EQ(imp.formatNewestDate(), "01.02.2014");
    EXPECT_EQ(imp.formatCurrentTime(), "10:00:04.000");
    EXPECT_EQ(imp.formatCurrentDate(), "05.03.2024");

    const struct {
        int32_t milliseconds;
        const char* text;
    } times[] = {{0, "00:00:00.000"}, {86'399'999, "23:59:59.999"}, {3'723'004, "01:02:03.004"}, {59'999, "00:00:59.999"}};
    for (const auto& time : times) {
        EXPECT_EQ(CConPanelImp::formatTime(time.milliseconds), time.text);
    }
    EXPECT_EQ(CConPanelImp::formatDate(packed(1999, 12, 31)), "31.12.1999");
    // Five digits are the least width, not a limit: a longer number keeps its digits.
    EXPECT_EQ(CConPanelImp::formatNumber(123456), "123456");
}

TEST_F(RecordPosition, SeekGoesToTheTargetWithinTheRecording) {
    recording.fill(10);
    // Ten records have the positions 0 to 9, so a target of 25 must end at 9 and one of -3 at 0.
    const struct {
        int32_t from;
        int32_t target;
        int32_t expected;
    } cases[] = {{0, 5, 5}, {7, 2, 2}, {3, 3, 3}, {4, 9, 9}, {4, 25, 9}, {4, 0, 0}, {4, -3, 0}};
    for (const auto& c : cases) {
        recording.position = c.from;
        // Cleared before each case, so that a unit left by the case before cannot pass for this
        // one's.
        recording.stepUnit = 0;
        imp.seek(c.target, 1);
        EXPECT_EQ(imp.getPosition(), c.expected) << c.from << " -> " << c.target;
        // The caller's unit is left only by a real move: 3 to 3 leaves 0, while 4 to 25 stops at 9
        // and leaves 1.
        EXPECT_EQ(recording.takeStepUnit(), c.from == c.expected ? 0 : 1) << c.from << " -> " << c.target;
    }
    imp.stepForward(100, 1);
    EXPECT_EQ(imp.getPosition(), 9);
    imp.stepBack(100, 1);
    EXPECT_EQ(imp.getPosition(), 0);
    imp.gotoEnd(7);
    EXPECT_EQ(imp.getPosition(), 9);
    EXPECT_EQ(recording.takeStepUnit(), 7);
}

TEST_F(RecordPosition, SeekToRatioFollowsTheIndexWhenCompressedAndTheTimeOtherwise) {
    recording.fill(11);
    calls.compressed = 1;
    // The last index is 10 and 0.55 x 10 is 5.5, so landing on 5 shows that the fraction is
    // dropped.
    imp.seekToRatio(0.55, 1);
    EXPECT_EQ(imp.getPosition(), 5);

    // By time: the first five records lie a second apart, the rest ten seconds apart, so half of
    // the time is record 7 (10:00:04 + 30 s = 10:00:34 ... 10:00:44 at index 8).
    calls.compressed = 0;
    for (int i = 5; i < 11; ++i) {
        // Index 5 gets 10:00:14 and index 10 gets 10:01:04. The span is 64 s and its half
        // 10:00:32, which lies 8 s after record 6 and 2 s before record 7.
        recording.stamps[static_cast<std::size_t>(i)].time = 36'000'000 + 4000 + (i - 4) * 10'000;
    }
    imp.seekToRatio(0.5, 3);
    EXPECT_EQ(imp.getPosition(), 7);
    EXPECT_EQ(recording.takeStepUnit(), 3);
    imp.seekToRatio(0.0, 1);
    EXPECT_EQ(imp.getPosition(), 0);
    imp.seekToRatio(1.0, 1);
    EXPECT_EQ(imp.getPosition(), 10);

    // Equal first and last stamps: nothing moves.
    for (auto& stamp : recording.stamps) {
        stamp = recording.stamps.front();
    }
    recording.position = 4;
    imp.seekToRatio(0.9, 1);
    EXPECT_EQ(imp.getPosition(), 4);
}

TEST_F(RecordPosition, ClearStopsEmptiesAndRestartsWhenAsked) {
    recording.fill(3);
    recording.position = 2;
    imp.clear(true);
    // Recording must stop before the records go and may start again only once they are gone.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"stop", "clear", "start"}));
    EXPECT_EQ(imp.getCount(), 0);
    EXPECT_TRUE(imp.isRecording());
    recording.calls.clear();
    imp.clear(false);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"stop", "clear"}));
    EXPECT_FALSE(imp.isRecording());
}

TEST_F(RecordPosition, WithoutAReadChannelNothingMovesAndTheRecordingIsEmpty) {
    // Both the channel and the engine are null, so each call below has to return without using
    // either, and the burst flag has nowhere to be kept.
    CConPanelImp none(nullptr, nullptr, calls);
    none.startRecording();
    none.seek(5, 1);
    none.seekToRatio(0.5, 1);
    none.clear(true);
    none.writeParameterRecord();
    none.setBurstFlag(true);
    EXPECT_FALSE(none.isRecording());
    EXPECT_FALSE(none.getBurstFlag());
    EXPECT_EQ(none.recorderLock(), nullptr);
    EXPECT_EQ(none.formatCount(), "00000");
    EXPECT_EQ(none.formatNewestDate(), "00.00.0");
}

namespace {

using namespace enginetest;

const std::vector<recording_test::Element> recorded = {{1, FLOAT, 4, M, AI}};

class RecordPositionWithEngine : public RunTest {};

} // namespace

// The engine's own handle, read by the plug-in's system object as the program's set-up hands it
// over: each move is seen by the next update once, with the flag the mover gave.
TEST_F(RecordPositionWithEngine, EachMoveLeavesItsFlagForOneUpdate) {
    EngineUnderTest setup(recorded);
    ctr_engine& engine = setup.engine;
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 6; ++i) {
        recording_test::Image image(file->getList());
        image.stamp(packed(2024, 3, 5), 36'000'000 + i * 1000).set<float>(1, static_cast<float>(i));
        ASSERT_TRUE(file->appendRecord(image.values()));
    }
    rw_channel* channel = engine.createRwChannel(setup.ids);
    PlugInSystem system(u"System");
    system.lateInit(channel);
    FakePanelCalls calls;
    // The panel works on the handle of the same channel that lateInit was given, which is how its
    // moves reach the system object.
    CConPanelImp imp(channel->getHandle(), &engine, calls);

    imp.seek(4, 1);
    ASSERT_EQ(system.beginUpdate(), 0);
    EXPECT_EQ(system.getPlaybackPosition(), 4);
    EXPECT_EQ(system.getNavigationMark(), 1);
    EXPECT_EQ(system.getRecordCount(), 6);
    // No move lies between the two updates: the first one has used up the mark, so this one reads
    // 0.
    ASSERT_EQ(system.beginUpdate(), 0);
    EXPECT_EQ(system.getNavigationMark(), 0);

    imp.seekToRatio(0.0, 9);
    ASSERT_EQ(system.beginUpdate(), 0);
    EXPECT_EQ(system.getPlaybackPosition(), 0);
    EXPECT_EQ(system.getNavigationMark(), 9);
    EXPECT_EQ(imp.formatCurrentNumber(), "00001");
    EXPECT_EQ(imp.formatNewestTime(), "10:00:05.000");

    imp.setBurstFlag(true);
    EXPECT_TRUE(engine.getBurstFlag());
    imp.setBurstFlag(false);
    EXPECT_NE(imp.recorderLock(), nullptr);
}
