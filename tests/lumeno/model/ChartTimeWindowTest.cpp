/*
 * Drives the time window that charts share through PlugInSystem, against a recording held in
 * memory. Tests fill the store, set what the host reports and run a cycle: beginUpdate takes over
 * the host's values, stepTimeAxis moves cursor and window, and endUpdate closes the step. Then
 * they read the window and the flags that tell charts what to redraw. While receiving, the cursor
 * follows the stamp of the newest data block; in playback it follows the store's position. Zoom,
 * index and time conversions, fixed windows, kept record times and deferred chart handlers are
 * checked too.
 */
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/PackedDateTime.h"
#include "support/IdleRecording.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Year, month and day packed from the high bits down, here 5 March 2024.
constexpr int32_t testDate = 2024 << 16 | 3 << 8 | 5;
// 10:00 of the test date.
constexpr int32_t baseMilliseconds = 36'000'000;

int64_t stampAt(int32_t offset) {
    // The time goes in before the date, the reverse of the order in a data block and in
    // findRecord.
    return packed2int64(baseMilliseconds + offset, testDate);
}

// Records on one day, with counters of what was read.
class FakeStore : public IdleEngineHandle {
public:
    // Milliseconds after 10:00 of each record.
    std::vector<int32_t> offsets;
    int32_t playbackPosition = 0;
    int16_t navigationMark = 0;
    int timeReads = 0;
    int dateReads = 0;

    void addEvery(int32_t count, int32_t step) {
        // Offsets start at 0 whatever the list already holds: a count of 10 with a step of 1'000
        // gives 0 to 9'000. Later records are therefore appended by hand.
        for (int32_t i = 0; i < count; ++i) {
            offsets.push_back(i * step);
        }
    }

    // Gives -1 for an empty store, so the record count is this plus one.
    int32_t getLastRecord() override { return static_cast<int32_t>(offsets.size()) - 1; }
    int32_t getPosition() override { return playbackPosition; }
    int16_t takeStepUnit() override {
        // Reading the mark also clears it, which lets a test tell whether a cycle has taken it.
        const int16_t mark = navigationMark;
        navigationMark = 0;
        return mark;
    }
    int32_t getRecordTime(int32_t index) override {
        ++timeReads;
        // The checked access throws for an index outside the records, so a read that should have
        // been clamped fails the test instead of returning rubbish.
        return baseMilliseconds + offsets.at(static_cast<std::size_t>(index));
    }
    int32_t getRecordDate(int32_t index) override {
        ++dateReads;
        (void)offsets.at(static_cast<std::size_t>(index));
        return testDate;
    }
    // The last record at or before the time; 0 before the first.
    int32_t findRecord(int32_t packedDate, int32_t milliseconds) override {
        const int64_t time = packed2int64(milliseconds, packedDate);
        // Keeps the last match of the whole scan, which is the nearest earlier record as long as
        // the offsets ascend.
        int32_t found = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            if (stampAt(offsets[i]) <= time) {
                found = static_cast<int32_t>(i);
            }
        }
        return found;
    }
};

class FakeChannel : public IdleReadChannel {
public:
    // Holds just a reference, so the store has to outlive the channel.
    explicit FakeChannel(ctr_engine_handle& store) : store_(store) {}
    ctr_engine_handle* getHandle() override { return &store_; }

private:
    ctr_engine_handle& store_;
};

// A data block of the exchange: its stamp, then one value byte.
std::vector<uint8_t> dataBlock(int32_t offset) {
    // Date first, then milliseconds, each with its lowest byte in front: the test date becomes 05
    // 03 E8 07. With the value byte the block is nine bytes long.
    const auto date = static_cast<uint32_t>(testDate);
    const auto milliseconds = static_cast<uint32_t>(baseMilliseconds + offset);
    return {static_cast<uint8_t>(date),
            static_cast<uint8_t>(date >> 8),
            static_cast<uint8_t>(date >> 16),
            static_cast<uint8_t>(date >> 24),
            static_cast<uint8_t>(milliseconds),
            static_cast<uint8_t>(milliseconds >> 8),
            static_cast<uint8_t>(milliseconds >> 16),
            static_cast<uint8_t>(milliseconds >> 24),
            0x2a};
}

struct Flags {
    // The tests fill these by position, so a change of order here changes the meaning of each
    // expected set without a compile error.
    bool newPoint, rebuild, redrawScale, restarted, redrawLabels;
    bool operator==(const Flags&) const = default;
};

// Lets a failed comparison print the flags by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "newPoint " << f.newPoint << " rebuild " << f.rebuild << " scale " << f.redrawScale << " restarted "
               << f.restarted << " labels " << f.redrawLabels;
}

class ChartTimeWindow : public RunTest {
protected:
    // Binds the store through the channel. An object without this step still runs its cycle but
    // has no records.
    ChartTimeWindow() { system.lateInit(&channel); }

    // One visualisation cycle; the flags it leaves for the charts.
    Flags cycle() {
        // A result other than 0 means the step is suspended; neither the step nor its end may then
        // run. The flags are read in either case.
        if (system.beginUpdate() == 0) {
            system.stepTimeAxis();
            system.endUpdate();
        }
        return {system.isNewPointStep(), system.mustRebuildChart(), system.mustRedrawScale(), system.recordsRestarted(),
                system.mustRedrawLabels()};
    }

    void live(bool recording) {
        // These values are merely noted here. The run mode and the recording state change at the
        // next beginUpdate, so a test has to run a cycle before it sees them.
        system.setHostPanelMode(1);
        system.setHostRecording(recording ? 1 : 0);
        system.setOnline(1);
    }

    void compressed(int32_t rate) {
        // In this mode neighbouring records lie one rate apart on the axis, however far apart
        // their real times are.
        systemSettings().compressedMode = 1;
        systemSettings().tGraCompressed = rate;
    }

    // The order matters: the channel binds to the store, and the constructor hands the channel to
    // the system once the members exist. Destruction runs the other way round.
    FakeStore store;
    FakeChannel channel{store};
    PlugInSystem system{u"Charts"};
};

// The shared time window: zoom, spans, conversions, fixed window.
class TimeWindow : public ChartTimeWindow {};
// The run-time system object's cycle: record times, the cursor and the moves of the window.
class TimeAxis : public ChartTimeWindow {};

// --- Zoom ------------------------------------------------------------------------------------------

TEST_F(TimeWindow, ZoomLevelsGiveTheTableSpansAndDivisions) {
    struct Case {
        int32_t level;
        int64_t span;
        int divisions;
    };
    // Levels outside 0 to 20 are clamped, so 25 acts as 20 and -3 as 0. The span is in
    // milliseconds: level 16 shows 345'600'000, four days in four divisions.
    const Case cases[] = {
        {0, 1'000, 5},          {1, 2'000, 5},          {2, 6'000, 6},          {5, 60'000, 5},
        {9, 1'440'000, 6},      {10, 3'600'000, 6},     {14, 86'400'000, 6},    {16, 345'600'000, 4},
        {19, 2'764'800'000, 4}, {20, 8'640'000'000, 5}, {25, 8'640'000'000, 5}, {-3, 1'000, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system.setZoomLevel(c.level), c.span) << "level " << c.level;
        EXPECT_EQ(system.getZoomSpan(), c.span) << "level " << c.level;
        EXPECT_EQ(system.getTimeDivisions(), c.divisions) << "level " << c.level;
    }
}

TEST_F(TimeWindow, ZoomStopsAtTheBoundsAndResetsTheSteps) {
    const std::array<int32_t, 4> steps{1, 10, 100, 1};
    system.setZoomLevel(0);
    // At the lowest level zooming in returns the same span again, and zooming out does likewise at
    // the highest level.
    EXPECT_EQ(system.zoomIn(), 1'000);
    EXPECT_EQ(system.getZoomLevel(), 0);
    EXPECT_EQ(system.getSteps(), steps);
    system.setZoomLevel(20);
    EXPECT_EQ(system.zoomOut(), 8'640'000'000);
    EXPECT_EQ(system.getZoomLevel(), 20);
    EXPECT_EQ(system.getSteps(), steps);
    EXPECT_EQ(system.zoomIn(), 2'764'800'000);
    EXPECT_EQ(system.getZoomLevel(), 19);
}

TEST_F(TimeWindow, ConstructionTakesTheInitialZoom) {
    EXPECT_EQ(system.getZoomLevel(), 5) << "the default initial zoom";
    // The setting is read on construction, so it reaches a new object but not the one of the
    // fixture.
    systemSettings().initialZoom = 8;
    PlugInSystem other(u"Other");
    EXPECT_EQ(other.getZoomLevel(), 8);
    // The new object has its zoom level but still the small starting width; setInitialZoom is what
    // applies the span of level 8 to the window.
    EXPECT_EQ(other.getViewWidth(), 100);
    other.setInitialZoom();
    EXPECT_EQ(other.getViewWidth(), 720'000);
}

TEST_F(TimeWindow, LiveModeLimitsTheZoomToTheAcquisitionSteps) {
    struct Case {
        int16_t runMode;
        int32_t acquisitionRate;
        int32_t level;
        int32_t expectedLevel;
        int64_t span;
    };
    // The limit holds in run mode 1 alone. At a rate of 100 the highest level is 7, whose 360'000
    // ms hold 3'600 acquisitions; the 720'000 ms of level 8 would hold 7'200. A level below the
    // limit, such as 3 at a rate of 1000, is left as asked.
    const Case cases[] = {
        {1, 10, 20, 5, 60'000},        {1, 100, 20, 7, 360'000},       {1, 1000, 20, 10, 3'600'000},
        {1, 1000, 3, 3, 12'000},       {2, 10, 20, 20, 8'640'000'000}, {0, 10, 12, 12, 21'600'000},
        {1, 0, 20, 20, 8'640'000'000}, // no rate known yet: no limit rather than a division by zero
    };
    for (const Case& c : cases) {
        system.setRunMode(c.runMode);
        systemSettings().acquisitionRate = c.acquisitionRate;
        EXPECT_EQ(system.setZoomLevel(c.level), c.span) << "mode " << c.runMode << " rate " << c.acquisitionRate;
        EXPECT_EQ(system.getZoomLevel(), c.expectedLevel) << "mode " << c.runMode << " rate " << c.acquisitionRate;
    }
}

TEST_F(TimeWindow, BurstGraphTimeSharesTheSpanByLevel) {
    system.setBurstGraphTime(10);
    // A burst time of 10 gives 10'000 at levels 18 and 20, a twentieth of that at level 14 and a
    // thousandth at level 9. At levels 0 and 5 nothing is left, so callers can get a span of 0.
    const std::pair<int32_t, int64_t> cases[] = {{9, 10}, {18, 10'000}, {20, 10'000}, {0, 0}, {5, 0}, {14, 500}};
    for (const auto& [level, span] : cases) {
        EXPECT_EQ(system.setZoomLevel(level), span) << "level " << level;
    }
    system.setBurstGraphTime(0);
    EXPECT_EQ(system.setZoomLevel(9), 1'440'000) << "without a burst time the table holds";
}

// --- Conversions and setters -------------------------------------------------------------------------

TEST_F(TimeWindow, ViewStartAndCursorNeverLieBeforeTheGraphStart) {
    system.setGraphStart(5'000);
    system.setGraphEnd(9'000);
    EXPECT_EQ(system.getGraphSpan(), 4'000);
    // The second argument chooses the scale: false for a time on the axis, true for the time of a
    // record. Outside the compressed mode a start before the graph is raised to the graph's start,
    // here from 4'000 to 5'000.
    system.setViewStart(4'000, false);
    EXPECT_EQ(system.getViewStart(false), 5'000);
    system.setViewStart(6'000, false);
    EXPECT_EQ(system.getViewStart(false), 6'000);
    EXPECT_EQ(system.getViewEnd(), 6'100) << "the width of 100 ms of a new object";
    EXPECT_EQ(system.setCursorTime(1'000), 5'000);
    EXPECT_EQ(system.getCursorTime(), 5'000);
    // The call returns 0, not the index; the index has to be read back separately.
    EXPECT_EQ(system.setCursorIndex(7), 0);
    EXPECT_EQ(system.getCursorIndex(), 7);
}

TEST_F(TimeWindow, CompressedAxisPlacesRecordsOneRateApart) {
    compressed(1000);
    // Irregular gaps: the compressed axis hides them.
    store.offsets = {0, 500, 4'000, 4'200, 60'000};
    // The cycle is what makes the system take notice of the records; the conversions below depend
    // on the graph it sets.
    cycle();
    const int64_t start = stampAt(0);
    ASSERT_EQ(system.getGraphStart(true), start);
    EXPECT_EQ(system.getGraphEnd(true), stampAt(60'000));

    struct Case {
        int32_t index;
        int64_t axisTime;
        int64_t recordTime;
    };
    // Record 2 lies at 2 * 1'000 on the axis although it was taken at 4'000. Adding 999 stays
    // within the same step, since the division rounds down.
    const Case cases[] = {
        {0, start, stampAt(0)},
        {2, start + 2'000, stampAt(4'000)},
        {4, start + 4'000, stampAt(60'000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system.axisTimeOfIndex(c.index), c.axisTime) << "index " << c.index;
        EXPECT_EQ(system.indexOfAxisTime(c.axisTime + 999), c.index) << "index " << c.index;
        EXPECT_EQ(system.recordTimeOfAxisTime(c.axisTime), c.recordTime) << "index " << c.index;
    }
    EXPECT_EQ(system.indexOfAxisTime(start - 1), 0);
    // The axis time would mean index 50, which is clamped to the last record, 4.
    EXPECT_EQ(system.recordTimeOfAxisTime(start + 50'000), stampAt(60'000)) << "beyond the last record";
    // Five records have four gaps between them, so the span is (5 - 1) * 1'000. The graph's end
    // differs by scale: 60'000 as a record time, 4'000 on the axis.
    EXPECT_EQ(system.getGraphSpan(), 4'000);
    EXPECT_EQ(system.getGraphEnd(false), start + 4'000);

    // Axis time 3'000 leads to index 3, whose record was taken at 4'200. That record time is what
    // is stored, and reading it on the axis converts it back.
    system.setViewStart(start + 3'000, false);
    EXPECT_EQ(system.getViewStart(true), stampAt(4'200)) << "kept as the record time";
    EXPECT_EQ(system.getViewStart(false), start + 3'000);
    EXPECT_EQ(system.getViewStartIndex(), 3);
    system.setViewStart(stampAt(4'000), true);
    EXPECT_EQ(system.getViewStart(true), stampAt(4'000));

    system.setCursorTime(start + 1'000);
    EXPECT_EQ(system.getCursorTime(), start + 1'000);
}

// Outside the compressed mode the axis steps by the burst rate while the run is in burst mode, by
// the normal rate otherwise.
TEST_F(TimeWindow, AxisStepFollowsTheBurstMode) {
    systemSettings().tGraLimit = 100;
    systemSettings().tGraBurst = 20;
    store.addEvery(5, 1'000);
    cycle();
    const int64_t start = system.getGraphStart(true);
    struct Case {
        bool burst;
        int64_t axisTime;
    };
    // Index 3 lies at 3 * 100 = 300 by the normal rate and at 3 * 20 = 60 by the burst rate. The
    // conversion follows at once, without a cycle in between.
    for (const Case& c : {Case{false, start + 300}, Case{true, start + 60}}) {
        system.setBurstMode(c.burst);
        EXPECT_EQ(system.axisTimeOfIndex(3), c.axisTime) << "burst " << c.burst;
    }
}

TEST_F(TimeWindow, CompressedSpansOfEmptyAndSingleRecordings) {
    compressed(1000);
    cycle();
    EXPECT_EQ(system.getRecordCount(), 0);
    EXPECT_EQ(system.getGraphSpan(), 0);
    // With no record to look up, the axis time comes back unchanged.
    EXPECT_EQ(system.recordTimeOfAxisTime(123'456), 123'456);
    store.offsets = {0};
    cycle();
    // One record has no gap, so its span is 0 like that of an empty recording.
    EXPECT_EQ(system.getGraphSpan(), 0);
}

TEST_F(TimeWindow, ZeroGraphRatePlacesEverythingAtTheFirstRecord) {
    // A rate of 0 cannot serve as a divisor, so index and distance both fall back to 0 and the
    // whole graph shrinks to its first record.
    compressed(0);
    store.addEvery(5, 1'000);
    cycle();
    EXPECT_EQ(system.indexOfAxisTime(stampAt(3'000)), 0);
    EXPECT_EQ(system.axisTimeOfIndex(3), stampAt(0));
    EXPECT_EQ(system.recordTimeOfAxisTime(stampAt(3'000)), stampAt(0));
    EXPECT_EQ(system.getGraphSpan(), 0);
}

TEST_F(TimeWindow, FixedWindowReplacesTheGraphAndIsGivenBack) {
    store.addEvery(61, 1'000);
    system.setHostPanelMode(2);
    cycle();
    // Remembered before fixing, since releasing the window has to restore just these two values.
    const int64_t viewWidth = system.getViewWidth();
    const int64_t viewStart = system.getViewStart(true);

    const PackedDateTime start{baseMilliseconds + 10'000, testDate};
    const PackedDateTime end{baseMilliseconds + 40'000, testDate};
    ASSERT_TRUE(system.setFixedWindow(start, end, true));
    EXPECT_TRUE(system.isWindowFixed());
    // A cycle in playback would normally set the graph from the records; the fixed window has to
    // survive it.
    cycle();
    EXPECT_EQ(system.getGraphStart(true), stampAt(10'000));
    EXPECT_EQ(system.getGraphEnd(true), stampAt(40'000));
    EXPECT_EQ(system.getViewWidth(), 30'000);
    EXPECT_EQ(system.getViewStart(true), stampAt(10'000));

    // Releasing takes effect at once: graph and view are checked without another cycle.
    ASSERT_TRUE(system.setFixedWindow(start, end, false));
    EXPECT_FALSE(system.isWindowFixed());
    EXPECT_EQ(system.getViewWidth(), viewWidth);
    EXPECT_EQ(system.getViewStart(true), viewStart);
    EXPECT_EQ(system.getGraphStart(true), stampAt(0));
    EXPECT_EQ(system.getGraphEnd(true), stampAt(60'000));
}

TEST_F(TimeWindow, FixedWindowOutsideTheRecordingIsRefused) {
    store.addEvery(61, 1'000);
    cycle();
    struct Case {
        int32_t start;
        int32_t end;
        bool fixed;
        bool accepted;
    };
    // The newest record is at 60 * 1'000 = 60'000. A start before the first record is refused if
    // the end is 30'000 but accepted if the window ends at the newest record. The refused cases
    // run first, while no window is fixed, so a fixed state after one of them would be its own
    // doing.
    const Case cases[] = {
        {20'000, 10'000, true, false},  // reversed
        {20'000, 10'000, false, false}, // reversed, also when releasing
        {-5'000, 30'000, true, false},  // before the first record
        {30'000, 70'000, true, false},  // beyond the newest record
        {-5'000, 60'000, true, true},   // ends at the newest record
        {0, 60'000, true, true},
    };
    for (const Case& c : cases) {
        const bool accepted = system.setFixedWindow({baseMilliseconds + c.start, testDate},
                                                    {baseMilliseconds + c.end, testDate}, c.fixed);
        EXPECT_EQ(accepted, c.accepted) << c.start << ".." << c.end;
        EXPECT_EQ(system.isWindowFixed(), c.accepted && c.fixed) << c.start << ".." << c.end;
    }
}

// --- Record times ------------------------------------------------------------------------------------

TEST_F(TimeAxis, RecordTimeIsClampedToTheRecords) {
    store.addEvery(10, 1'000);
    cycle();
    // Ten records have the indexes 0 to 9; -5 is read as 0 and 13 as 9.
    const std::pair<int32_t, int64_t> cases[] = {
        {-5, stampAt(0)}, {0, stampAt(0)}, {4, stampAt(4'000)}, {9, stampAt(9'000)}, {13, stampAt(9'000)}};
    for (const auto& [index, time] : cases) {
        EXPECT_EQ(system.getRecordTime(index), time) << "index " << index;
    }
    // A time between two records belongs to the earlier one.
    EXPECT_EQ(system.findRecordAt(stampAt(4'500)), 4);
}

TEST_F(TimeAxis, EmptyStoreGivesTimeZeroWithoutReading) {
    const Flags flags = cycle();
    EXPECT_EQ(system.getRecordCount(), 0);
    EXPECT_EQ(system.getGraphStart(false), 0);
    EXPECT_EQ(system.getGraphEnd(false), 0);
    EXPECT_EQ(system.getRecordTime(0), 0);
    EXPECT_EQ(system.getRecordTime(-5), 0);
    EXPECT_EQ(store.timeReads + store.dateReads, 0);
    // Only the window's first width is drawn: no point, no restart.
    EXPECT_EQ(flags, (Flags{false, true, true, false, true}));

    // This object has no channel. Its cycle reports 0, which is not the suspended state, and its
    // lookups answer 0.
    PlugInSystem unbound(u"Unbound");
    EXPECT_EQ(unbound.beginUpdate(), 0);
    EXPECT_EQ(unbound.getRecordCount(), 0);
    EXPECT_EQ(unbound.findRecordAt(stampAt(0)), 0);
}

TEST_F(TimeAxis, PlaybackKeepsTheLastTwoRecordTimes) {
    store.addEvery(10, 1'000);
    system.setHostPanelMode(2);
    cycle();
    // Reads are counted from here, so those of the cycle itself do not matter.
    const int before = store.timeReads;
    struct Step {
        int32_t index;
        int reads; // records read from the store for this call
    };
    // Reading 5 drops both 3 and 4, since it takes the first slot and empties the second. That is
    // why 3 costs a read afterwards while 5 is still there, and why the final 4 has to be read
    // once more.
    const Step steps[] = {
        {3, 1}, {3, 0}, {4, 1}, {3, 0}, {4, 0}, {5, 1}, // both slots taken: slot 1 is read anew, slot 2 freed
        {5, 0}, {3, 1}, {5, 0}, {4, 1},
    };
    int reads = before;
    for (const Step& s : steps) {
        EXPECT_EQ(system.getRecordTime(s.index), stampAt(s.index * 1'000)) << "index " << s.index;
        EXPECT_EQ(store.timeReads - reads, s.reads) << "index " << s.index;
        // Date and time are fetched as a pair, so neither may be kept without the other.
        EXPECT_EQ(store.dateReads, store.timeReads);
        reads = store.timeReads;
    }
    system.setUpdateAll(true);
    system.getRecordTime(5);
    EXPECT_EQ(store.timeReads - reads, 1) << "an update of all charts reads again";
    system.setUpdateAll(false);
    reads = store.timeReads;
    system.getRecordTime(5);
    EXPECT_EQ(store.timeReads, reads);

    // Changes the record behind the kept time; without the call that marks a newly opened file the
    // old 5'000 would still be returned.
    store.offsets[5] = 5'500;
    system.markFileOpened();
    EXPECT_EQ(system.getRecordTime(5), stampAt(5'500)) << "an opened recording is read anew";
}

TEST_F(TimeAxis, RecordTimesOutsidePlaybackAreReadEachTime) {
    store.addEvery(10, 1'000);
    live(false);
    cycle();
    const int before = store.timeReads;
    system.getRecordTime(3);
    system.getRecordTime(3);
    // While receiving, the same index is read twice, because no time is kept between calls in this
    // mode.
    EXPECT_EQ(store.timeReads - before, 2);
}

TEST_F(TimeWindow, PlaybackConversionsAreKeptUntilAnUpdateOfAll) {
    compressed(1000);
    store.addEvery(10, 1'000);
    system.setHostPanelMode(2);
    cycle();
    system.setViewStart(stampAt(4'000), true);
    EXPECT_EQ(system.getViewStartIndex(), 4);
    // Same number of records, but the time 4'000 now belongs to index 9 instead of 4. The old
    // index stays until an update of all charts forces the search to run again.
    store.offsets = {0, 100, 200, 300, 400, 500, 600, 700, 800, 4'000};
    EXPECT_EQ(system.getViewStartIndex(), 4) << "kept by the view start";
    system.setUpdateAll(true);
    EXPECT_EQ(system.getViewStartIndex(), 9);
}

// --- The update step ----------------------------------------------------------------------------------

TEST_F(TimeAxis, SuspendedStepChangesNothing) {
    store.addEvery(10, 1'000);
    store.navigationMark = 3;
    // This state suspends the step, so the host values and the navigation mark set here must not
    // be taken over yet.
    system.setProtocolState(1);
    live(true);
    EXPECT_EQ(system.beginUpdate(), 1);
    EXPECT_EQ(system.getRecordCount(), 0);
    EXPECT_EQ(system.getRunMode(), 0);
    EXPECT_EQ(system.getNavigationMark(), 0);
    EXPECT_EQ(store.navigationMark, 3) << "the mark stays for the cycle that runs";
    EXPECT_EQ(system.getProtocolState(), 1);

    system.setProtocolState(0);
    system.setHostBurst(1);
    EXPECT_EQ(cycle().rebuild, true);
    EXPECT_EQ(system.getProtocolState(), 1) << "state 0 answers the burst flag";
    EXPECT_EQ(system.getNavigationMark(), 3);
    EXPECT_EQ(store.navigationMark, 0);
    EXPECT_EQ(system.getRecordCount(), 10);
}

// No record panel runs: nothing moves the window, but the charts draw their scales again when its
// width follows a zoom, and then only.
TEST_F(TimeAxis, WithoutARecordPanelAZoomRedrawsTheScales) {
    // By position: no new point, rebuild, redraw the scale, no restart, redraw the labels.
    const Flags redraw{false, true, true, false, true};
    const Flags none{false, false, false, false, false};
    EXPECT_EQ(cycle(), redraw) << "the first cycle gives the window its width";
    EXPECT_EQ(system.getViewWidth(), system.getZoomSpan());
    EXPECT_EQ(cycle(), none);
    // zoomIn returns the new span, which is handed on as the view's width; the next cycle reports
    // the change once.
    system.setViewWidth(system.zoomIn());
    EXPECT_EQ(cycle(), redraw);
    EXPECT_EQ(cycle(), none);
}

TEST_F(TimeAxis, HostFlagsAreTakenAtTheStartOfACycle) {
    system.setHostPanelMode(2);
    system.setHostRecording(1);
    cycle();
    EXPECT_EQ(system.getRunMode(), 2);
    EXPECT_FALSE(system.isRecording()) << "recording counts only while receiving";
    live(true);
    // The host already reports receiving, but the mode of the last cycle holds until the next one
    // begins.
    EXPECT_EQ(system.getRunMode(), 2);
    cycle();
    EXPECT_EQ(system.getRunMode(), 1);
    EXPECT_TRUE(system.isRecording());
}

TEST_F(TimeAxis, FollowCursorTakesTheNewestBlockOrThePlaybackPosition) {
    store.addEvery(10, 1'000);
    live(true);
    cycle();
    EXPECT_EQ(system.getCursorTime(), 0) << "no data block yet";
    // The block's stamp decides, not the store: the cursor goes to 8'000 although the newest
    // record by then is at 10'000.
    system.noteDataBlock(dataBlock(8'000));
    system.noteDataBlock(std::vector<uint8_t>{1, 2, 3}); // too short for a stamp: ignored
    store.offsets.push_back(10'000);
    cycle();
    EXPECT_EQ(system.getCursorTime(), stampAt(8'000));

    system.setHostPanelMode(2);
    // In playback the cursor takes the time of record 6, and the block noted before no longer
    // counts.
    store.playbackPosition = 6;
    cycle();
    EXPECT_EQ(system.getCursorTime(), stampAt(6'000));
    EXPECT_EQ(system.getCursorIndex(), 6);
}

TEST_F(TimeAxis, LiveRecordingMovesTheViewByHalfAWidth) {
    store.addEvery(10, 1'000);
    live(true);
    system.noteDataBlock(dataBlock(9'000));
    Flags flags = cycle();
    EXPECT_TRUE(flags.rebuild);
    EXPECT_EQ(system.getViewStart(false), stampAt(0));
    ASSERT_EQ(system.getViewWidth(), 60'000);

    // The view covers 0 to 60'000, so a block at 72'000 lies beyond its right edge. Half a width
    // is 30'000, which puts the view at 30'000 to 90'000 with the new point inside.
    for (int32_t offset = 10'000; offset <= 72'000; offset += 1'000) {
        store.offsets.push_back(offset);
    }
    system.noteDataBlock(dataBlock(72'000)); // 1.2 widths after the view start
    flags = cycle();
    EXPECT_EQ(system.getViewStart(false), stampAt(30'000));
    EXPECT_TRUE(flags.newPoint);
    EXPECT_TRUE(flags.redrawScale);
}

TEST_F(TimeAxis, CursorModeStartsTheViewAtTheCursor) {
    const std::pair<bool, bool> modes[] = {{true, true}, {true, false}, {false, false}}; // online, recording
    for (const auto& [online, recording] : modes) {
        // Each combination gets its own store and system, so neither cursor mode nor view start
        // carries over.
        FakeStore caseStore;
        FakeChannel caseChannel(caseStore);
        PlugInSystem caseSystem(u"Case");
        caseSystem.lateInit(&caseChannel);
        caseSystem.setHostPanelMode(1);
        caseSystem.setHostRecording(recording ? 1 : 0);
        caseSystem.setOnline(online ? 1 : 0);
        caseStore.addEvery(10, 1'000);
        // The stamp lies in the middle of the records, so a view at 5'000 can be told from one
        // that starts with the graph.
        caseSystem.noteDataBlock(dataBlock(5'000));
        caseSystem.toggleCursorMode();
        ASSERT_TRUE(caseSystem.isCursorMode());
        caseSystem.beginUpdate();
        caseSystem.stepTimeAxis();
        EXPECT_EQ(caseSystem.getViewStart(false), stampAt(5'000)) << "online " << online << " recording " << recording;
    }
}

TEST_F(TimeAxis, ManyLivePointsRebuildTheChart) {
    struct Case {
        bool recording;
        int32_t pointsBefore;
        Flags flags;
        int32_t pointsAfter;
    };
    // The point that raises 6'018 to 6'019 makes a recording chart rebuild and keep its count.
    // Without recording the count goes back to 0 and the scale is redrawn, but no rebuild is asked
    // for. With few points both simply add one.
    const Case cases[] = {
        {true, 6'018, {false, true, true, false, false}, 6'019},
        {true, 10, {true, false, false, false, false}, 11},
        {false, 6'018, {false, false, true, false, false}, 0},
        {false, 10, {true, false, false, false, false}, 11},
    };
    for (const Case& c : cases) {
        FakeStore caseStore;
        FakeChannel caseChannel(caseStore);
        PlugInSystem caseSystem(u"Case");
        caseSystem.lateInit(&caseChannel);
        caseSystem.setHostPanelMode(1);
        caseSystem.setHostRecording(c.recording ? 1 : 0);
        caseSystem.setOnline(1);
        caseStore.addEvery(10, 1'000);
        caseSystem.noteDataBlock(dataBlock(5'000));
        // Two full cycles come first, so the rebuild and restart of a fresh system are over and
        // the flags below belong to the new point alone.
        for (int i = 0; i < 2; ++i) {
            caseSystem.beginUpdate();
            caseSystem.stepTimeAxis();
            caseSystem.endUpdate();
        }
        // Set after those cycles, since they count points and may reset the number.
        caseSystem.setPointCount(c.pointsBefore);
        caseStore.offsets.push_back(10'000);
        caseSystem.noteDataBlock(dataBlock(10'000));
        ASSERT_EQ(caseSystem.beginUpdate(), 0);
        caseSystem.stepTimeAxis();
        // Read before the step is closed, unlike in cycle, which reads after endUpdate.
        const Flags flags{caseSystem.isNewPointStep(), caseSystem.mustRebuildChart(), caseSystem.mustRedrawScale(),
                          caseSystem.recordsRestarted(), caseSystem.mustRedrawLabels()};
        EXPECT_EQ(flags, c.flags) << "recording " << c.recording << " points " << c.pointsBefore;
        EXPECT_EQ(caseSystem.getPointCount(), c.pointsAfter) << "recording " << c.recording;
    }
}

TEST_F(TimeAxis, LiveRecordingThatStartsAgainRestartsTheRecords) {
    store.addEvery(10, 1'000);
    live(true);
    system.noteDataBlock(dataBlock(9'000));
    cycle();
    // The first record jumps from 0 to 20'000 and the count falls from ten to two, so the old
    // points no longer fit. The view moves to the new first record and the flags are all set.
    store.offsets = {20'000, 21'000};
    system.noteDataBlock(dataBlock(21'000));
    const Flags flags = cycle();
    EXPECT_EQ(flags, (Flags{true, true, true, true, true}));
    EXPECT_EQ(system.getViewStart(false), stampAt(20'000));
}

TEST_F(TimeAxis, BurstSwitchedOnWithoutDataCentresOnTheCursor) {
    store.addEvery(10, 1'000);
    system.setHostPanelMode(2);
    store.playbackPosition = 5;
    system.setZoomLevel(0);
    cycle();
    ASSERT_EQ(system.getCursorTime(), stampAt(5'000));
    // Moves the view away from the cursor, so that a later centring shows.
    system.setViewStart(stampAt(0), true);
    system.setPointCount(7);
    system.setHostPanelMode(1);
    system.setHostBurst(1);
    const Flags flags = cycle();
    EXPECT_TRUE(flags.rebuild);
    EXPECT_FALSE(flags.restarted) << "no block: the records did not start again";
    EXPECT_EQ(system.getPointCount(), 0);
    // At zoom level 0 the view is 1'000 wide, so centring on 5'000 starts it at 5'000 - 500 =
    // 4'500.
    EXPECT_EQ(system.getViewStart(true), stampAt(4'500));
    EXPECT_TRUE(system.isBurstMode());
}

TEST_F(TimeAxis, PlaybackOfALongerRecordingZoomsOut) {
    // The recording lasts 90'000 ms, too long for the 60'000 of level 5, so the next level with
    // 120'000 is taken. The three records opened later last 2'000, which level 1 holds exactly.
    store.addEvery(91, 1'000); // 90 s
    system.setHostPanelMode(2);
    system.markFileOpened();
    ASSERT_EQ(system.getZoomSpan(), 60'000);
    const Flags flags = cycle();
    EXPECT_EQ(system.getZoomLevel(), 6);
    EXPECT_EQ(system.getViewWidth(), 120'000);
    EXPECT_TRUE(flags.rebuild);
    EXPECT_EQ(system.getViewStart(false), stampAt(0));

    // A short recording opened next zooms back in.
    store.offsets = {0, 1'000, 2'000};
    system.markFileOpened();
    cycle();
    EXPECT_EQ(system.getZoomLevel(), 1);
    EXPECT_EQ(system.getViewWidth(), 2'000);
}

TEST_F(TimeAxis, PlaybackCursorBeyondTheLastRecordGoesToTheGraphEnd) {
    store.addEvery(10, 1'000);
    system.setHostPanelMode(2);
    // Ten records end at index 9, so the position 50 is clamped there together with the cursor's
    // time.
    store.playbackPosition = 50;
    const Flags flags = cycle();
    EXPECT_EQ(system.getCursorIndex(), 9);
    EXPECT_EQ(system.getCursorTime(), system.getGraphEnd(false));
    EXPECT_EQ(system.getCursorTime(), stampAt(9'000));
    EXPECT_TRUE(flags.restarted);
}

TEST_F(TimeAxis, PlaybackCentresACursorThatLeftTheWindow) {
    store.addEvery(600, 1'000); // 10 min at 1 s
    system.setHostPanelMode(2);
    cycle();
    ASSERT_EQ(system.getViewStart(false), stampAt(0));
    // Record 300 lies at 300'000, far outside the view of 60'000. Centring subtracts half a width
    // and gives 270'000.
    store.playbackPosition = 300;
    const Flags flags = cycle();
    EXPECT_EQ(system.getViewStart(false), stampAt(270'000));
    EXPECT_EQ(flags, (Flags{false, true, true, true, true}));
    // The view now reaches from 270'000 to 330'000, so 310'000 needs no move. The restart flag is
    // still set, since playback raises it without a move of the window too.
    store.playbackPosition = 310;
    EXPECT_EQ(cycle(), (Flags{false, false, false, true, false})) << "still inside the window";
}

TEST_F(TimeAxis, CompressedPlaybackCentresByRecordIndex) {
    compressed(1000);
    store.addEvery(600, 5'000); // gaps of 5 s shown one second apart
    system.setHostPanelMode(2);
    cycle();
    store.playbackPosition = 300;
    cycle();
    // On the compressed axis 60'000 ms hold 60 records, so the view starts 30 records before the
    // cursor, at 300 - 30 = 270. By real time, with gaps of 5 seconds, it would start just 6
    // records before it.
    EXPECT_EQ(system.getViewStartIndex(), 270);
    EXPECT_EQ(system.getViewStart(false), stampAt(0) + 270'000);
}

TEST_F(TimeAxis, WholeGraphOptionShowsTheWholeRecording) {
    store.addEvery(300, 1'000);
    system.setHostPanelMode(2);
    cycle();
    system.setChartOptions(0x80);
    store.playbackPosition = 150;
    cycle();
    cycle();
    EXPECT_EQ(system.getViewStart(false), stampAt(0));
    // The width is that of 299 gaps of 1'000 between 300 records. The view stays at the start
    // although the playback position is in the middle.
    EXPECT_EQ(system.getViewWidth(), 299'000);
}

// --- Chart handlers -----------------------------------------------------------------------------------

TEST_F(TimeWindow, HandlersArrivingWhileAChartDrawsRunAfterTheDrawing) {
    std::vector<std::string> ran;
    system.runChartHandler([&] { ran.push_back("idle"); });
    EXPECT_EQ(ran, std::vector<std::string>{"idle"});
    // Drawings nest, so two beginnings need two ends before a waiting handler may run.
    system.beginChartDrawing();
    system.beginChartDrawing();
    system.runChartHandler([&] { ran.push_back("zoom"); });
    system.runChartHandler([&] {
        ran.push_back("scroll");
        // A handler that draws defers the next one again.
        system.beginChartDrawing();
        system.runChartHandler([&] { ran.push_back("nested"); });
        system.endChartDrawing();
    });
    system.endChartDrawing();
    EXPECT_EQ(ran, std::vector<std::string>{"idle"}) << "the outer drawing still runs";
    EXPECT_TRUE(system.isChartDrawing());
    system.endChartDrawing();
    EXPECT_EQ(ran, (std::vector<std::string>{"idle", "zoom", "scroll", "nested"}));
    EXPECT_FALSE(system.isChartDrawing());
    system.endChartDrawing(); // an unmatched end changes nothing
    EXPECT_FALSE(system.isChartDrawing());
}

TEST(RecordBlock, CountNeverReachesPastTheBytes) {
    RecordBlock block;
    block.bytes.assign(25, 0);
    block.bytes[12] = 7;
    struct Case {
        int32_t count;
        std::size_t recordSize;
        int32_t usable;
    };
    // The count is limited by the whole records that fit: 25 bytes hold two of 12, so a count of 3
    // gives 2. A record size of 0 gives 0 rather than a division by zero, and a negative count
    // gives 0 as well.
    const Case cases[] = {{3, 12, 2}, {1, 12, 1}, {5, 0, 0}, {-1, 12, 0}, {10, 25, 1}, {10, 26, 0}};
    for (const Case& c : cases) {
        block.count = c.count;
        EXPECT_EQ(block.usableCount(c.recordSize), c.usable) << c.count << " of " << c.recordSize;
    }
    block.count = 3;
    // Record 1 starts at byte 12, where the 7 was placed. Record 2 would need the bytes 24 to 35
    // but just one of them exists, so it comes back empty although the count claims three.
    EXPECT_EQ(block.record(1, 12).size(), 12u);
    EXPECT_EQ(block.record(1, 12)[0], 7);
    EXPECT_TRUE(block.record(2, 12).empty());
    EXPECT_TRUE(block.record(-1, 12).empty());
}

} // namespace
