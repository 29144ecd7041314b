#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";

TEST(CommandLine, ConflictingSwitchesWithoutADisplayPrintMessage10028AndEnd1) {
    TempFolder project;
    TempFolder runtime;
    copySampleProject(project.path());
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable folder("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ProgramOutcome outcome = runProgram(program, {"/EXPCTR", "/SIM", "/P=" + project.path().string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("/EXPCTR can not be combined with /VIS, /SIM, /PCAPPL, /EXPHTML, /EXPQHTML, /EXPJPG, "
                               "/EXPXML, /EXPJAVA"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("10028"), std::string::npos) << outcome.err;
    // Nothing of the start ran past the check: no instance lock was taken.
    EXPECT_FALSE(std::filesystem::exists(runtime.path() / "vorlane" / "common.sock"));
}

} // namespace

namespace {

// How often `part` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The start's own answers without a display: the usage on standard output, an unknown switch
// named with exit code 2, a project that cannot be imported named with the folder before any
// library is loaded, and an export that runs no simulation without the project's simulation
// library. Errors stand on standard error once each; standard output holds only the lines for the
// modelling tool.
TEST(CommandLine, TheStartSaysWhatItCannotDoOnStandardError) {
    enum class Project { Sample, Missing, Empty, Unreadable };
    struct Case {
        const char* name;
        Project project;
        std::vector<std::string> switches; // the project's "/P=" goes first
        int exitCode;
        std::vector<std::string> errTexts; // each once on standard error
        std::string outStart;              // how standard output begins; "-": only lines for the tool
    };
    const std::vector<Case> cases = {
        {"help", Project::Sample, {"--help"}, 0, {}, "usage: common [/P=FOLDER]"},
        {"an unknown switch",
         Project::Sample,
         {"/EXPHTML", "/SIMULATE", "/BOGUS"},
         2,
         {"Common: unknown switch /BOGUS (common --help lists the switches)\n"},
         ""},
        {"a folder that does not exist",
         Project::Missing,
         {"/EXPHTML"},
         1,
         {"Error 10028: Fatal error:\nThe project folder \"", "\" does not exist.\n"},
         "-"},
        {"a folder without modul.xml", Project::Empty, {"/EXPCTR"}, 1, {"\" holds no modul.xml.\n"}, "-"},
        {"an export without a simulation library", Project::Sample, {"/EXPQHTML=EN"}, 0, {}, "-"},
        {"a model file that does not parse",
         Project::Unreadable,
         {"/EXPCTR"},
         1,
         {"Common: An error occured during xml parsing: ", "Error 10004: The project could not be loaded."},
         "-"},
    };
    const TempFolder runtime;
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
    for (const Case& c : cases) {
        const TempFolder project;
        // The project lies one folder down: an export's documentation folders go beside it.
        const std::filesystem::path folder = project / (c.project == Project::Missing ? "none" : "demo");
        if (c.project != Project::Missing) {
            std::filesystem::create_directory(folder);
        }
        if (c.project == Project::Sample || c.project == Project::Unreadable) {
            copySampleProject(folder);
        }
        if (c.project == Project::Unreadable) {
            project.write("demo/modul.xml", "<MODEL");
        }
        std::vector<std::string> switches{"/P=" + folder.string()};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        const ProgramOutcome outcome = runProgram(program, switches);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        for (const std::string& text : c.errTexts) {
            EXPECT_EQ(occurrences(outcome.err, text), 1u) << c.name << ": " << text << " in " << outcome.err;
        }
        EXPECT_EQ(outcome.err.find("sim.dll"), std::string::npos) << c.name << ": " << outcome.err;
        if (c.outStart == "-") {
            std::istringstream lines(outcome.out);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_TRUE(line.starts_with("[COMMON") || line == "Common: piInitPlugIn: Doku-Export beendet\r")
                    << c.name << ": " << line;
            }
        } else if (c.outStart.empty()) {
            EXPECT_EQ(outcome.out, "") << c.name;
        } else {
            EXPECT_TRUE(outcome.out.starts_with(c.outStart)) << c.name << ": " << outcome.out;
            EXPECT_EQ(outcome.err, "") << c.name;
        }
        if (c.project == Project::Missing) {
            EXPECT_FALSE(std::filesystem::exists(folder)) << c.name;
        }
        if (c.exitCode == 2 || c.name == std::string("help")) {
            EXPECT_FALSE(std::filesystem::exists(folder / "Common.log")) << c.name << ": nothing ran";
        }
    }
    // The broken model file's reason reaches the modelling tool as its line too.
    const TempFolder broken;
    copySampleProject(broken.path());
    broken.write("modul.xml", "<MODEL");
    const ProgramOutcome outcome = runProgram(program, {"/EXPCTR", "/P=" + broken.path().string()});
    EXPECT_NE(outcome.out.find("[COMMON]\tmodul.xml\tSDL/\tAn error occured during xml parsing: "), std::string::npos)
        << outcome.out;
}

} // namespace
