// ctr-session recording ctrsim over a noisy serial line: random bytes in front of every answer.
// Each record holds what the controller holds or no value; the no-value markers and the
// controller's values are those the program records of the same controller without a line and on
// a clean one.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The recorded elements of a measurement file, by their variable names.
std::vector<std::string> recordedVariables(const std::filesystem::path& file) {
    const Outcome header = runTool("/usr/bin/ncdump", {"-h", file.string()});
    std::vector<std::string> names;
    const std::regex variable(R"(\s(g\d+)\(endless\))");
    for (std::sregex_iterator it(header.out.begin(), header.out.end(), variable), end; it != end; ++it) {
        names.push_back((*it)[1].str());
    }
    return names;
}

struct Recording {
    Outcome outcome;
    std::filesystem::path measurements;
};

Recording record(const TempFolder& project, const std::string& device, const std::string& name,
                 const std::string& seconds) {
    const std::filesystem::path folder = project / name;
    Recording recording;
    recording.outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", device, "--record-dir",
                                 folder.string(), "--store", "100", "--acq", "50", "--seconds", seconds});
    recording.measurements = folder / "temporary_m.nc";
    return recording;
}

} // namespace

TEST(LinkNoise, ANoisyLineRecordsOnlyTheControllersValuesOrNone) {
    const TempFolder project;
    copySerialLinkProject(project);

    CtrsimProcess clean({"--serial"});
    ASSERT_FALSE(clean.device().empty()) << clean.errors();
    ASSERT_TRUE(clean.pullCable());
    const Recording silent = record(project, clean.device(), "silent", "1");
    ASSERT_TRUE(clean.plugIn());
    const Recording reference = record(project, clean.device(), "clean", "1.5");
    ASSERT_EQ(reference.outcome.exitCode, 0) << reference.outcome.err;

    CtrsimProcess noisy({"--serial", "--fault", "noise:18:1000000:0:5", "--fault", "noise:153:1000000:0:5"});
    ASSERT_FALSE(noisy.device().empty()) << noisy.errors();
    const Recording run = record(project, noisy.device(), "noisy", "8");
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.err;

    const std::vector<std::string> variables = recordedVariables(run.measurements);
    ASSERT_EQ(variables, recordedVariables(reference.measurements));
    ASSERT_FALSE(variables.empty());
    for (const std::string& variable : variables) {
        SCOPED_TRACE(variable);
        const std::vector<std::string> none = valuesOf(silent.measurements, variable);
        const std::vector<std::string> controllers = valuesOf(reference.measurements, variable);
        ASSERT_FALSE(none.empty());
        ASSERT_FALSE(controllers.empty());
        const std::set<std::string> allowed{none.front(), controllers.back()};
        const std::vector<std::string> values = valuesOf(run.measurements, variable);
        // About eighty records; a loaded machine may lose some periods.
        ASSERT_GE(values.size(), 40U);
        std::map<std::string, int> seen;
        for (const std::string& value : values) {
            ++seen[value];
            EXPECT_TRUE(allowed.contains(value)) << value;
        }
        // The answers behind the noise are found: the link is online and records the controller.
        EXPECT_EQ(values.back(), controllers.back());
        EXPECT_GT(seen[controllers.back()], static_cast<int>(values.size()) / 2);
    }
}
