// ctr-session recording the simulated controller over the serial link, as the program does: the
// serial connection, the value interface, the exchange engine and its recording, read back with
// ncdump.

#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ncdump(const std::vector<std::string>& arguments) {
    const Outcome outcome = runTool("/usr/bin/ncdump", arguments);
    return outcome.exitCode == 0 ? outcome.out : "exit " + std::to_string(outcome.exitCode) + ": " + outcome.err;
}

// Records three seconds of the controller with a store period of 200 ms; the records hold only what
// the controller holds, or the no-value markers from before it came online.
void recordAndCheck(ctrsim::Controller& controller) {
    const TempFolder project;
    copySerialLinkProject(project);
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--record-dir", folder.string(), "--store", "200", "--acq", "100", "--seconds", "3"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ASSERT_TRUE(std::filesystem::exists(folder / "temporary.qlf"));
    const std::filesystem::path measurements = folder / "temporary_m.nc";
    EXPECT_EQ(ncdump({"-k", measurements.string()}), "classic\n");
    // About fifteen records; a loaded machine may lose some periods.
    const std::vector<std::string> strokes = valuesOf(measurements, "g5");
    EXPECT_GE(strokes.size(), 10U);
    EXPECT_LE(strokes.size(), 16U);
    struct Case {
        std::string variable;
        std::string controllerValue;
        std::string marker;
    };
    // An input's byte has the byte marker, which ncdump prints as a signed byte.
    const Case cases[] = {{"g2", "1", "-1"}, {"g5", "123456", "-1"}, {"g8", "2.5", "9.22337203685478e+18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const std::vector<std::string> values = valuesOf(measurements, c.variable);
        ASSERT_FALSE(values.empty());
        for (const std::string& value : values) {
            EXPECT_TRUE(value == c.controllerValue || value == c.marker) << value;
        }
        EXPECT_EQ(values.back(), c.controllerValue);
    }
    // Every parameter change while recording is a record of its own, at its time: the markers of the
    // start, then the controller's parameters once they were fetched.
    const std::filesystem::path parameters = folder / "temporary_p.nc";
    const std::vector<std::string> times = valuesOf(parameters, "timeline");
    ASSERT_GE(times.size(), 2U);
    EXPECT_LT(std::stoll(times.front()), std::stoll(times.back()));
    const Case parameterCases[] = {{"g10", "3", "-1"}, {"g11", "-42", "-32768"}};
    for (const Case& c : parameterCases) {
        SCOPED_TRACE(c.variable);
        const std::vector<std::string> values = valuesOf(parameters, c.variable);
        ASSERT_EQ(values.size(), times.size());
        EXPECT_EQ(values.front(), c.marker);
        EXPECT_EQ(values.back(), c.controllerValue);
    }
}

} // namespace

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
        // The first polls fail; the connection comes online after them.
        controller.addFault({kind, 18, 2, 300});
        recordAndCheck(controller);
    }
}
