// The plug-in's run bound to a real exchange engine: the run-time system takes the engine's read
// channel and handle, and a trend chart draws its points from a recording the engine opened.

#include "EngineFixture.h"
#include "support/ChartElement.h"
#include "support/FakeHost.h"
#include "support/PlugInRunTest.h"
#include "support/TrendFixture.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInStart.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"

#include <gtest/gtest.h>

using namespace enginetest;
using charttest::ChartElement;

namespace {

constexpr int32_t testDate = 2024 << 16 | 3 << 8 | 5;
constexpr int32_t tenOClock = 36'000'000;

int64_t stampAt(int32_t offset) {
    return packed2int64(tenOClock + offset, testDate);
}

const std::vector<recording_test::Element> recorded = {{1, FLOAT, 4, M, AI}, {2, BYTE, 1, M, DI}, {3, CHAR, 1, M, AI}};

// The trend tests' recording, saved.
void writeFixtureRecording(const std::string& indexPath) {
    const auto table = tableOf(recorded);
    ctr_database database(indexPath, allOf(table, recorded), 0, std::make_shared<RecorderScope>(), [] {
        return ctr_database::versions{1, 1, 4.6, true};
    });
    netcdf_db* file = database.getMeasurementFile();
    for (const charttest::TrendRecord& record : charttest::trendRecords()) {
        Image image(file->getList());
        image.stamp(testDate, tenOClock + record.offset)
            .set<float>(1, record.level)
            .set<uint8_t>(2, record.valve)
            .set<uint8_t>(3, record.note);
        ASSERT_TRUE(file->appendRecord(image.values()));
    }
}

// The host's id lists know the elements as the structure list gives them, as the program's do.
// Its read channel is the engine's, as the set-up's is.
class EngineHost : public FakeHost {
public:
    explicit EngineHost(std::shared_ptr<const element_table> table) : table_(std::move(table)) {}
    gid_vec* createGidVec() override { return new gid_vec(table_); }
    rw_channel* getHostChannel() override { return channel; }

    rw_channel* channel = nullptr;

private:
    std::shared_ptr<const element_table> table_;
};

class EngineChart : public RunTest {
protected:
    EngineChart() : setup(recorded), host(setup.table) {
        number.floatType = true;
        systemSettings().tGraLimit = 1000;
    }

    EngineUnderTest setup;
    EngineHost host;
    ChartElement number{"level", 1, 4, 1};
    ChartElement binary{"valve", 2, 1, 2};
    ChartElement text{"note", 3, 1, 3};
    VisMNum chart;
};

} // namespace

TEST_F(EngineChart, ATrendChartRebuildsFromTheRecordingTheEngineOpened) {
    const TempFolder saved;
    writeFixtureRecording((saved / "run.qlf").string());
    ctr_engine& engine = setup.engine;
    ASSERT_TRUE(engine.open((saved / "run.qlf").string()));

    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem* system = runModel().system.get();
    rw_channel* channel = engine.createRwChannel(setup.ids);
    host.channel = channel;
    piLateInit();
    EXPECT_EQ(system->getReadChannel(), channel);
    ASSERT_NE(system->getEngineHandle(), nullptr);
    EXPECT_EQ(system->getEngineHandle()->getLastRecord(), 8);
    EXPECT_EQ(system->getEngineHandle()->getRecordTime(6), tenOClock + 7500);
    EXPECT_EQ(system->getEngineHandle()->getRecordDate(6), testDate);
    system->setRunMode(PlugInSystem::playbackMode);
    system->setGraphStart(stampAt(0));
    system->setGraphEnd(stampAt(10'000));
    system->setViewStart(stampAt(0), true);
    system->setViewWidth(10'000);
    system->setCursorTime(stampAt(9'500));

    chart.setDefinition(findVisDef("VMNHisto1"));
    chart.setElements({"level", "valve", "note"}, {&number, &binary, &text});
    chart.sizeWidth = 300;
    chart.sizeHeight = 100;
    chart.allocateBuffers();
    static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);

    charttest::expectTrendPoints(chart);
    EXPECT_EQ(chart.firstPointTime, stampAt(0));
    EXPECT_EQ(chart.lastPointTime, stampAt(9'500));
    // Without a read channel the system holds neither.
    host.channel = nullptr;
    piLateInit();
    EXPECT_EQ(system->getReadChannel(), nullptr);
    EXPECT_EQ(system->getEngineHandle(), nullptr);
}

// An element that struct.lst does not list takes no bytes of the engine's records: its channel
// shows no value, and the channels after it read their own elements, not bytes shifted by its size.
TEST_F(EngineChart, AnUnlistedElementShowsNoValueAndLeavesTheOtherChannelsTheirOwn) {
    const TempFolder saved;
    writeFixtureRecording((saved / "run.qlf").string());
    ctr_engine& engine = setup.engine;
    ASSERT_TRUE(engine.open((saved / "run.qlf").string()));
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem* system = runModel().system.get();
    host.channel = engine.createRwChannel(setup.ids);
    piLateInit();
    system->setRunMode(PlugInSystem::playbackMode);
    system->setGraphStart(stampAt(0));
    system->setGraphEnd(stampAt(10'000));
    system->setViewStart(stampAt(0), true);
    system->setViewWidth(10'000);
    system->setCursorTime(stampAt(9'500));

    ChartElement unlisted{"door", 1, 4, 9};
    unlisted.floatType = true;
    chart.setDefinition(findVisDef("VMNHisto1"));
    chart.setElements({"level", "door", "valve", "note"}, {&number, &unlisted, &binary, &text});
    chart.sizeWidth = 300;
    chart.sizeHeight = 100;
    chart.allocateBuffers();
    static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);

    ASSERT_EQ(chart.pointCount, 9);
    const float levels[] = {0.2F, 0.3F, 5.0F, 0.5F, 0.5F, 0.5F, 0.4F, 0.3F, 0.2F};
    for (std::size_t k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(chart.values[0][k], levels[k]);
        // The chart's mark of no value.
        EXPECT_FLOAT_EQ(chart.values[1][k], 5.0F);
        EXPECT_FLOAT_EQ(chart.values[2][k], static_cast<float>(10 + k % 2));
        EXPECT_FLOAT_EQ(chart.values[3][k], k == 7 ? 200.0F : 100.0F);
    }
}

namespace {

// A run whose chart shows one element of the model's own kind: a long with one decimal, as the
// engine records it.
class EngineChartNoValue : public NumericElementTest {
protected:
    EngineChartNoValue() : setup(integers), host(setup.table) { systemSettings().tGraLimit = 10'000; }

    static inline const std::vector<recording_test::Element> integers = {{1, LONG, 4, M, AI}};
    EngineUnderTest setup;
    EngineHost host;
};

} // namespace

// A line loss while recording: the engine records the long's no-value marker, and the chart drawn
// from that recording shows no value there, a gap, never a value on the scale.
TEST_F(EngineChartNoValue, ARecordedLineLossIsAGapInTheChart) {
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    source.setNumber(1, 250);
    engine.setAcquisitionPeriod(20);
    engine.setStorePeriod(50);
    engine.attachChannel(&source);
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    ASSERT_TRUE(eventually([&] { return source.readsOf(1) > 0; }));
    // Records until one holds `wanted`, at most ten.
    const auto recordUntil = [&](int32_t wanted) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int before = file->getLastIndex();
            engine.recordOnce();
            if (!eventually([&] { return file->getLastIndex() == before + 1; })) {
                return false;
            }
            Image image(file->getList());
            if (file->readRecord(file->getLastIndex(), image.data()) && image.get<int32_t>(1) == wanted) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(recordUntil(250));
    source.makeUnreadable(1);
    ASSERT_TRUE(recordUntil(INT32_MIN)) << "the recording holds no marker";
    engine.detachChannel();
    const int last = file->getLastIndex();

    NumShape shape;
    shape.dez = 1;
    shape.byteSize = 4;
    ENum& level = makeNum(shape);
    level.setElementId(1);
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem* system = runModel().system.get();
    host.channel = engine.createRwChannel(setup.ids);
    piLateInit();
    const int64_t first = packed2int64(file->getTime(0), file->getDate(0));
    const int64_t end = packed2int64(file->getTime(last), file->getDate(last));
    system->setRunMode(PlugInSystem::playbackMode);
    system->setGraphStart(first);
    system->setGraphEnd(end);
    system->setViewStart(first, true);
    system->setViewWidth(end - first + 1000);
    system->setCursorTime(end);
    VisMNum chart;
    chart.setDefinition(findVisDef("VMNHisto1"));
    chart.setElements({"level"}, {&level});
    chart.sizeWidth = 300;
    chart.sizeHeight = 100;
    chart.allocateBuffers();
    static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);

    ASSERT_EQ(chart.pointCount, last + 1);
    EXPECT_FLOAT_EQ(chart.values[0][0], 0.25F);
    EXPECT_FLOAT_EQ(chart.values[0][static_cast<std::size_t>(last)], 5.0F);
}
