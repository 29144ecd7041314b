// A simulation library built from a model as the README says runs that model in ctr-session --sim:
// the sample and both models holding every form compile with their simulation frame under gcc's
// strictest C, the set-up binds every entry point, and the values read back are those the model's
// own tasks made of the start values. A library lacking entry points is refused, naming its file.

#include "support/ProgramRun.h"
#include "support/SimulationLibrary.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SimulationSessions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

struct ModelCase {
    const char* name;
    // modelgen --all-forms with this variant; the sample without one.
    const char* allForms;
    // An element whose start value (in the comment) the model's own tasks change, and the value
    // they make of it.
    const char* element;
    const char* madeValue;
};

const ModelCase modelCases[] = {
    // The tank's activity drains its level of 50.0 down to 9.0 (tenths in the image).
    {"sample", nullptr, "Root.Tank.Level", "90"},
    // The pump's cycle stops the idle pump, whose Stop sets Flush (0 at the start).
    {"sample", nullptr, "Root.Pump.Flush", "1"},
    // In the permanent task the method sets the parameter of 0 to no value, and the activity Settle
    // after it sets it to 1.
    {"all-forms hmi", "hmi", "Root.Forms.PAR_TS8", "1"},
    // A model without a permanent task does the same in its parameter update.
    {"all-forms plain", "plain", "Root.Forms.PAR_TS8", "1"},
};

void makeProject(const ModelCase& model, const fs::path& project) {
    if (model.allForms) {
        const Outcome made = runTool(TEST_BIN_DIR "/modelgen", {"--all-forms", model.allForms, "--out", project});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    } else {
        fs::create_directory(project);
        copySampleProject(project);
    }
}

TEST(SimulationLibrary, RunsTheModelsOwnTasksInTheSimulationSession) {
    for (const ModelCase& model : modelCases) {
        SCOPED_TRACE(std::string(model.name) + " " + model.element);
        const TempFolder folder;
        const fs::path project = folder / "project";
        ASSERT_NO_FATAL_FAILURE(makeProject(model, project));
        const TempFolder out;
        const std::string failure = buildSimulationLibrary(project, out.path());
        ASSERT_EQ(failure, "");

        const Outcome simulated = runTool(sessionProgram, {"--project", project.string(), "--sim", "--read"});
        ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
        // Every entry point was found and every image taken: no run-time message.
        EXPECT_EQ(simulated.err.find("message "), std::string::npos) << simulated.err;
        EXPECT_NE(simulated.out.find("online 2\n"), std::string::npos) << simulated.out;
        EXPECT_EQ(valuesRead(simulated.out)[model.element], model.madeValue) << simulated.out;
    }
}

// The simulation takes what the session writes into the model: the parameters written read back
// as written after a second of the free run, whose periods would show the model's old values again
// had it not taken them.
TEST(SimulationLibrary, TakesTheSessionsWritesIntoTheModel) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    fs::create_directory(project);
    copySampleProject(project);
    const TempFolder out;
    ASSERT_EQ(buildSimulationLibrary(project, out.path()), "");
    // The sample's list: 6 the counter, 13 the pump's mode, 55 the tank's level in tenths.
    const Outcome outcome = runTool(sessionProgram, {"--project", project.string(), "--sim", "--write", "6=7",
                                                     "--write", "13=1", "--write", "55=4.5", "--seconds", "1",
                                                     "--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::map<std::string, std::string> values = valuesRead(outcome.out);
    EXPECT_EQ(values["Root.counter"], "7") << outcome.out;
    EXPECT_EQ(values["Root.Pump.Mode"], "1") << outcome.out;
    EXPECT_EQ(values["Root.Tank.Level"], "45") << outcome.out;
}

// A library that lacks entry points is refused at its file: the run ends with 1, and the lines of
// its refusal name the library where the model, not read yet, would stand.
TEST(SimulationLibrary, ALibraryLackingEntryPointsIsRefusedAtItsFile) {
    const TempFolder project;
    copySampleProject(project.path());
    fs::copy_file(TEST_BIN_DIR "/sim-partial.so", project / "sim.so");
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--read"});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
    std::string said = outcome.out + outcome.err;
    for (const std::string& line : outcome.toolLines) {
        said += line + "\n";
    }
    EXPECT_NE(said.find("\t" + (project / "sim.so").string() + "\t"), std::string::npos) << said;
    EXPECT_NE(said.find("unable to find sim.DLL functions html_sim,simReset, "), std::string::npos) << said;
    EXPECT_EQ(said.find("???"), std::string::npos) << said;
}

// A named pipe where the library should be is refused by its name at once, not opened to wait for a
// writer that never comes: the session ends with 1.
TEST(SimulationLibrary, ANamedPipeAsTheLibraryIsRefusedByNameWithoutWaiting) {
    const TempFolder project;
    copySampleProject(project.path());
    ASSERT_EQ(::mkfifo((project / "sim.so").c_str(), 0600), 0);
    const ProgramOutcome outcome =
        runProgram(sessionProgram, {"--project", project.path().string(), "--sim", "--read"}, std::nullopt, 60);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find((project / "sim.so").string() + ": is a named pipe, not a file"), std::string::npos)
        << outcome.err;
}

} // namespace
