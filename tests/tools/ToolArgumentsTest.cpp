// The tools answer their command lines alike: --help prints the usage on standard output and ends
// well; an option a tool does not know is named on standard error and ends with 2; an option
// without a value it takes is named too, before the usage.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string dumpProgram = TEST_BIN_DIR "/lumeno-dump";
const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";
const std::string viewProgram = TEST_BIN_DIR "/lumeno-view";

TEST(ToolArguments, HelpUnknownOptionsAndMissingValuesAnswerAlike) {
    const TempFolder project;
    copySample(project);
    const std::string folder = project.path().string();
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int exitCode;
        std::string out; // how standard output begins; empty: nothing on it
        std::string err; // how standard error begins; empty: nothing on it
    };
    const std::vector<Case> cases = {
        {dumpProgram, {"--help"}, 0, "usage: lumeno-dump --project <folder>", ""},
        {dumpProgram, {"--project", folder, "-h"}, 0, "usage: lumeno-dump --project <folder>", ""},
        {dumpProgram,
         {"--project", folder, "--x"},
         2,
         "",
         "lumeno-dump: unknown option --x (lumeno-dump --help lists the options)\n"},
        {dumpProgram, {"--summary", "--project"}, 2, "", "lumeno-dump: --project needs a value\nusage: lumeno-dump"},
        {dumpProgram,
         {"--project", folder, "--set", "50"},
         2,
         "",
         "lumeno-dump: --set does not take \"50\"\nusage: lumeno-dump"},
        {sessionProgram, {"--help"}, 0, "usage: ctr-session --project <folder>", ""},
        {sessionProgram, {"--project", folder, "-h"}, 0, "usage: ctr-session --project <folder>", ""},
        {sessionProgram,
         {"--project", folder, "--table"},
         2,
         "",
         "ctr-session: unknown option --table (ctr-session --help lists the options)\n"},
        {sessionProgram, {"--project", folder, "--device"}, 2, "", "ctr-session: --device needs a value\nusage: "},
        {sessionProgram,
         {"--project", folder, "--style", "3"},
         2,
         "",
         "ctr-session: --style does not take \"3\"\nusage: ctr-session"},
        {viewProgram, {"--help"}, 0, "usage: lumeno-view --project DIR", ""},
        {viewProgram, {"--project", folder, "-h"}, 0, "usage: lumeno-view --project DIR", ""},
        {viewProgram,
         {"--project", folder, "--x"},
         2,
         "",
         "lumeno-view: unknown option --x (lumeno-view --help lists the options)\n"},
        {viewProgram, {"--tree", "--open"}, 2, "", "lumeno-view: --open needs a value\nusage: lumeno-view"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runTool(c.program, c.arguments);
        const std::string name = c.program + " " + testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << name << ": " << outcome.err;
        EXPECT_TRUE(c.out.empty() ? outcome.out.empty() : outcome.out.starts_with(c.out)) << name << ": " << outcome.out;
        EXPECT_TRUE(c.err.empty() ? outcome.err.empty() : outcome.err.starts_with(c.err)) << name << ": " << outcome.err;
        if (c.exitCode == 2 && c.err.ends_with("\n")) {
            EXPECT_EQ(outcome.err, c.err) << name;
        }
    }
}

// A device that does not open is a failed session, named with the COM port it stands for, and
// nothing is printed as if the session had run.
TEST(ToolArguments, ASessionWhoseDeviceDoesNotOpenFailsNamingIt) {
    const TempFolder project;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "serial-link";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini"}) {
        std::filesystem::copy_file(fixture / name, project / name);
    }
    const std::string missing = (project / "does-not-exist").string();
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--read"}, std::vector<std::string>{"--record", "--seconds", "0.2"}}) {
        std::vector<std::string> arguments{"--project", project.path().string(), "--device", missing};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Outcome outcome = runTool(sessionProgram, arguments);
        EXPECT_EQ(outcome.exitCode, 1) << extra[0] << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << extra[0];
        // Message 10043 in the project's language names the port, its device and the reason.
        EXPECT_TRUE(outcome.err.starts_with("ctr-session: Die Schnittstelle COM1 (" + missing +
                                            ": No such file or directory) konnte nicht"))
            << extra[0] << ": " << outcome.err;
    }
}

} // namespace
