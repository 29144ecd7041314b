// ctr-session recording ctrsim over a noisy serial line: random bytes in front of every answer.
// Each record holds what the controller holds or no value; the no-value markers and the
// controller's values are those the program records of the same controller without a line and on
// a clean one.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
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

namespace {

// What ctr-session --read prints of the serial-link project from the controller on `device`.
Outcome readValues(const TempFolder& project, const std::string& device, const std::vector<std::string>& switches) {
    std::vector<std::string> arguments{"--project", project.path().string(), "--device", device};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    arguments.insert(arguments.end(), {"--read", "--seconds", onlineSeconds});
    return runTool(sessionProgram, arguments);
}

} // namespace

// Each form of answer a controller may use, and noise in front of it that forms a frame of the
// short answer's length, flag offset and check byte, or a thousand random bytes: the session comes
// online and reads exactly what the same controller gives on a clean line in its plain form.
TEST(LinkNoise, EveryAnswerFormReadsExactlyAndNoiseShapedLikeAnAnswerIsNeverRead) {
    struct Case {
        const char* name;
        std::vector<std::string> controller;
        std::vector<std::string> session;
    };
    const std::vector<std::string> secondStyle{"--serial"};
    const std::vector<std::string> firstStyle{"--serial", "--style", "1"};
    const Case cases[] = {
        {"short answers", {"--serial", "--short-answers"}, {}},
        {"short answers in full frames", {"--serial", "--short-answers", "--full-answers"}, {}},
        {"the first style in full frames", {"--serial", "--style", "1", "--full-answers"}, {"--style", "1"}},
        {"a made-up short answer behind the acknowledge", {"--serial", "--fault", "forge:18:1000000"}, {}},
        {"a made-up short answer behind noise", {"--serial", "--fault", "forge:18:1000000:0:500"}, {}},
        {"a made-up answer to short answers",
         {"--serial", "--short-answers", "--fault", "forge:18:1000000:0:200"},
         {}},
        {"a made-up answer in the first style",
         {"--serial", "--style", "1", "--fault", "forge:18:1000000:0:200"},
         {"--style", "1"}},
        {"a thousand noise bytes", {"--serial", "--fault", "noise:18:1000000:0:1000"}, {}},
    };
    const TempFolder project;
    copySerialLinkProject(project);
    // The plain forms on a clean line, for each style.
    CtrsimProcess cleanSecond(secondStyle);
    CtrsimProcess cleanFirst(firstStyle);
    ASSERT_FALSE(cleanSecond.device().empty()) << cleanSecond.errors();
    ASSERT_FALSE(cleanFirst.device().empty()) << cleanFirst.errors();
    // Each session stays its time on the line: they run side by side.
    auto referenceSecond = std::async(std::launch::async, [&] { return readValues(project, cleanSecond.device(), {}); });
    auto referenceFirst =
        std::async(std::launch::async, [&] { return readValues(project, cleanFirst.device(), {"--style", "1"}); });
    std::vector<std::unique_ptr<CtrsimProcess>> controllers;
    std::vector<std::future<Outcome>> reads;
    for (const Case& c : cases) {
        controllers.push_back(std::make_unique<CtrsimProcess>(c.controller));
        ASSERT_FALSE(controllers.back()->device().empty()) << c.name << ": " << controllers.back()->errors();
        reads.push_back(std::async(std::launch::async, [&, device = controllers.back()->device(), c] {
            return readValues(project, device, c.session);
        }));
    }
    const Outcome second = referenceSecond.get();
    const Outcome first = referenceFirst.get();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Outcome read = reads[k].get();
        EXPECT_EQ(read.exitCode, 0) << read.err;
        const std::vector<std::string> got = lines(read.out);
        const std::vector<std::string> wanted = lines((c.session.empty() ? second : first).out);
        ASSERT_EQ(got.size(), wanted.size()) << read.out;
        // The measured values, up to the parameters, which no fetch was asked for.
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(got[i], wanted[i]);
        }
        EXPECT_EQ(got.back(), "online 1");
    }
}
