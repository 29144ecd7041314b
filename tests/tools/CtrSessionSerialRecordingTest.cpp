// ctr-session recording the simulated controller over the serial link, as the program does: the
// serial connection, the value interface, the exchange engine and its recording, read back with
// ncdump.

#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ncdump(const std::vector<std::string>& arguments) {
    const Outcome outcome = runTool("/usr/bin/ncdump", arguments);
    return outcome.exitCode == 0 ? outcome.out : "exit " + std::to_string(outcome.exitCode) + ": " + outcome.err;
}

// Records `seconds` of the controller with a store period of 200 ms; the records hold only what
// the controller holds, or the no-value markers from before it came online.
void recordAndCheck(ctrsim::Controller& controller, int seconds = 3) {
    const TempFolder project;
    copySerialLinkProject(project);
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--record-dir", folder.string(), "--store", "200", "--acq", "100", "--seconds",
                                 std::to_string(seconds)});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ASSERT_TRUE(std::filesystem::exists(folder / "temporary.qlf"));
    const std::filesystem::path measurements = folder / "temporary_m.nc";
    EXPECT_EQ(ncdump({"-k", measurements.string()}), "classic\n");
    // Five records a second; a loaded machine may lose some periods.
    const std::vector<std::string> strokes = valuesOf(measurements, "g5");
    const std::size_t periods = static_cast<std::size_t>(seconds) * 5;
    EXPECT_GE(strokes.size(), periods * 2 / 3);
    EXPECT_LE(strokes.size(), periods + 1);
    struct Case {
        std::string variable;
        std::string controllerValue;
        std::string marker;
    };
    // An input's byte has the byte marker, which ncdump prints as a signed byte; a FLOAT of two
    // bytes the short marker, which no scaled value of the controller takes.
    const Case cases[] = {
        {"g1", "1234", "-32768"}, {"g2", "1", "-1"}, {"g5", "123456", "-1"}, {"g8", "2.5", "9.22337203685478e+18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const std::vector<std::string> values = valuesOf(measurements, c.variable);
        ASSERT_FALSE(values.empty());
        for (const std::string& value : values) {
            EXPECT_TRUE(value == c.controllerValue || value == c.marker) << value;
        }
        EXPECT_EQ(values.back(), c.controllerValue);
    }
    // Every parameter change while recording is a record of its own, at its time. The file starts
    // with what was current at the first measurement: the markers when the fetch had not answered
    // yet, then the controller's parameters in a later record; or those parameters at once when the
    // fetch came first (which one wins depends on the machine, not on the program).
    const std::filesystem::path parameters = folder / "temporary_p.nc";
    const std::vector<std::string> times = valuesOf(parameters, "timeline");
    ASSERT_GE(times.size(), 1U);
    const Case parameterCases[] = {{"g10", "3", "-1"}, {"g11", "-42", "-32768"}};
    for (const Case& c : parameterCases) {
        SCOPED_TRACE(c.variable);
        const std::vector<std::string> values = valuesOf(parameters, c.variable);
        ASSERT_EQ(values.size(), times.size());
        EXPECT_TRUE(values.front() == c.marker || values.front() == c.controllerValue) << values.front();
        EXPECT_EQ(values.back(), c.controllerValue);
        if (values.front() == c.marker) {
            ASSERT_GE(times.size(), 2U);
            EXPECT_LT(std::stoll(times.front()), std::stoll(times.back()));
        }
    }
}

// Milliseconds since local midnight, as the recording stamps its records.
int64_t localMsOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

// Counts the controller's strokes up every 100 ms and notes when each count began.
class StrokeCounter {
public:
    explicit StrokeCounter(ctrsim::SerialController& model) : model_(model), thread_([this] { run(); }) {}
    ~StrokeCounter() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // When the count began, and when the next one did (-1 while it lasted to the end).
    std::optional<std::pair<int64_t, int64_t>> heldFrom(uint32_t count) const {
        const auto found = std::lower_bound(begun_.begin(), begun_.end(), std::make_pair(count, int64_t{0}));
        if (found == begun_.end() || found->first != count) {
            return std::nullopt;
        }
        const auto next = std::next(found);
        return std::make_pair(found->second, next == begun_.end() ? int64_t{-1} : next->second);
    }

private:
    void run() {
        for (uint32_t count = 1000; !stop_; ++count) {
            model_.change([count](ctrsim::SerialControllerState& state) {
                for (int i = 0; i < 4; ++i) {
                    state.status[8 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
                }
            });
            begun_.emplace_back(count, localMsOfDay());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ctrsim::SerialController& model_;
    std::atomic<bool> stop_{false};
    std::vector<std::pair<uint32_t, int64_t>> begun_;
    std::thread thread_;
};

} // namespace

// A line that drops answers, and one whose acknowledges stop for a while: the link stays online
// through its tries, seconds, with the last answer in its images. Every record holds a count the
// controller held within the record's period (the acquisition and store periods, and the half
// second a poll of a working line may take) or the markers, never one of seconds ago stamped as
// new; the counts come back once the line does.
TEST(CtrSessionSerialRecording, ARecordHoldsWhatTheControllerHeldWithinItsPeriodOrTheMarkers) {
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    controller.addFault({ctrsim::Fault::Kind::Drop, 18, 8, 0, 30});
    controller.addFault({ctrsim::Fault::Kind::LateAcknowledge, 18, 2, 3000, 60});
    const TempFolder project;
    copySerialLinkProject(project);
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    StrokeCounter counter(model);
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--record-dir", folder.string(), "--store", "200", "--acq", "100", "--seconds", "20"});
    counter.stop();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::filesystem::path measurements = folder / "temporary_m.nc";
    const std::vector<std::string> strokes = valuesOf(measurements, "g5");
    const std::vector<std::string> times = valuesOf(measurements, "timeline");
    const std::vector<std::string> dates = valuesOf(measurements, "dateline");
    ASSERT_EQ(strokes.size(), times.size());
    ASSERT_FALSE(dates.empty());
    if (dates.front() != dates.back()) {
        GTEST_SKIP() << "the recording crossed midnight";
    }
    // The record's period, the poll's half second, and one acquisition and poll more for the
    // cycle that read the images before the record took them.
    const int64_t oldest = 200 + 500 + 100 + 200;
    std::size_t counts = 0;
    std::size_t markersAfterCounts = 0;
    std::size_t countsAfterMarkers = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i) + " at " + times[i]);
        if (strokes[i] == "-1") {
            markersAfterCounts += counts > 0 ? 1 : 0;
            continue;
        }
        countsAfterMarkers += markersAfterCounts > 0 ? 1 : 0;
        ++counts;
        const int64_t stamp = std::stoll(times[i]);
        const std::optional<std::pair<int64_t, int64_t>> held =
            counter.heldFrom(static_cast<uint32_t>(std::stoll(strokes[i])));
        ASSERT_TRUE(held.has_value()) << strokes[i] << " is no count of the controller";
        EXPECT_LE(held->first, stamp + 50) << strokes[i] << " is recorded before the controller held it";
        EXPECT_TRUE(held->second < 0 || held->second >= stamp - oldest)
            << strokes[i] << " was gone " << stamp - held->second << " ms before its record";
    }
    EXPECT_GT(counts, 20U);
    EXPECT_GT(markersAfterCounts, 0U) << "the failing line left no marks";
    EXPECT_GT(countsAfterMarkers, 0U) << "the counts did not come back";
}

TEST(CtrSessionSerialRecording, RecordsTheControllersValues) {
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    recordAndCheck(controller);
}

TEST(CtrSessionSerialRecording, RecordsOnlyTheControllersValuesWhileTheLineFails) {
    for (const ctrsim::Fault::Kind kind : {ctrsim::Fault::Kind::Drop, ctrsim::Fault::Kind::Garble,
                                           ctrsim::Fault::Kind::Noise, ctrsim::Fault::Kind::LateAnswer}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ctrsim::SerialController model(ctrsim::demoSerialState());
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        // The first polls fail; the connection comes online after them. A try whose acknowledge
        // noise spoiled costs the error pause, so that two of them take two of the three seconds
        // the line otherwise gets: the session stays long enough for a loaded machine to bring the
        // link up behind them and record the controller.
        controller.addFault({kind, 18, 2, 300});
        recordAndCheck(controller, 8);
    }
}

// A value that struct.lst lists without an address (an evaluation the program computes from its
// equation) is no value of the link: every record holds its marker, never the read's starting 0,
// and --read prints novalue for it, while the controller's values come in.
TEST(CtrSessionSerialRecording, AListedValueWithoutAddressIsRecordedAsTheMarker) {
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const TempFolder project;
    copySerialLinkProject(project);
    project.write("struct.lst",
                  project.read("struct.lst") + "000012\tLONG\t4\tM0\tEVAL\tCtrl.Flow\t1.0000\tCtrl.Mode * 2\r\n");
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--record-dir", folder.string(), "--store", "200", "--acq", "100", "--seconds", "2"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const Outcome read = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                  controller.devicePath(), "--seconds", "1", "--read"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_NE(read.out.find("\tCtrl.Flow\tnovalue\n"), std::string::npos) << read.out;
    const std::filesystem::path measurements = folder / "temporary_m.nc";
    const std::vector<std::string> flows = valuesOf(measurements, "g12");
    ASSERT_FALSE(flows.empty());
    for (const std::string& value : flows) {
        EXPECT_EQ(value, "-2147483648");
    }
    EXPECT_EQ(valuesOf(measurements, "g1").back(), "1234");
}
