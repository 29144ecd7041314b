/*
 * Pins down how CommandLine reads the program's arguments: the start mode, conflicts with
 * controller export, switch values, the project path, the recording file name, unknown switches
 * and the request for help. Most tests walk a table of argument lists, build a fresh CommandLine
 * for each row and print the failing row's arguments. No row depends on another, so cases can be
 * added or reordered freely.
 */
#include "common/app/state/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, TheFirstGivenSwitchInTheFixedOrderChoosesTheMode) {
    struct Case {
        std::vector<std::string> arguments;
        StartMode mode;
    };
    // The order of the arguments does not matter: /EXPHTML before /SIM still simulates, and
    // /PCAPPL before /EXPJAVA still exports Java. A switch matches at the start of an argument and
    // by exact case, so /SIMX counts, while x/SIM and /sim fall back to Visualize.
    const std::vector<Case> cases = {
        {{}, StartMode::Visualize},
        {{"/VIS"}, StartMode::Visualize},
        {{"/SIM"}, StartMode::Simulate},
        {{"/SIMX"}, StartMode::Simulate},
        {{"/EXPHTML", "/SIM"}, StartMode::Simulate},
        {{"/PCAPPL", "/EXPJAVA"}, StartMode::ExportJava},
        {{"/EXPQHTML=EN"}, StartMode::ExportQuickHtml},
        {{"/EXPHTML=EN", "/EXPCTR"}, StartMode::ExportHtml},
        {{"/EXPCTR", "/IMPXML"}, StartMode::ExportCtr},
        {{"/PCAPPL"}, StartMode::PcApplication},
        // A path that holds a switch's text switches nothing.
        {{"/P=/data/SIM/plant", "/REC_FILE=/home/EXPCTR/a.qlf"}, StartMode::Visualize},
        {{"x/SIM"}, StartMode::Visualize},
        {{"/sim"}, StartMode::Visualize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine(c.arguments).startMode(), c.mode) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, ControllerExportGoesWithNoOtherStartSwitch) {
    struct Case {
        std::vector<std::string> arguments;
        bool conflict;
    };
    // Only pairs with /EXPCTR conflict; /SIM with /EXPHTML is allowed, since the fixed order
    // settles it. The text /SIM inside the /P= path must not count as a switch.
    const std::vector<Case> cases = {
        {{"/EXPCTR"}, false},
        {{"/EXPCTR", "/IMPXML", "/NO_BREAK", "/P=/x/SIM"}, false},
        {{"/EXPCTR", "/SIM"}, true},
        {{"/EXPCTR", "/VIS"}, true},
        {{"/EXPCTR", "/EXPJPG"}, true},
        {{"/EXPCTR", "/EXPXML"}, true},
        {{"/EXPCTR", "/EXPQHTML=DE"}, true},
        {{"/EXPCTR", "/PCAPPL"}, true},
        {{"/SIM", "/EXPHTML"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine(c.arguments).hasConflict(), c.conflict) << testing::PrintToString(c.arguments);
    }
    EXPECT_EQ(CommandLine::conflictText(),
              "/EXPCTR can not be combined with /VIS, /SIM, /PCAPPL, /EXPHTML, /EXPQHTML, /EXPJPG, /EXPXML, /EXPJAVA");
}

TEST(CommandLine, ValuesAndThePathAreTheWholeRestOfTheirArgument) {
    // The 300-letter directory name shows that a long path comes back uncut; substr(3) drops just
    // the "/P=".
    const std::string longPath = "/P=/" + std::string(300, 'd');
    const CommandLine line({"/EXPHTML=EN", "/P=/home/me/my plant", "/EXPQHTML"});
    EXPECT_EQ(line.switchValue("/EXPHTML"), "EN");
    EXPECT_EQ(line.switchValue("/EXPQHTML"), "");
    EXPECT_EQ(line.commandPath(), "/home/me/my plant");
    EXPECT_EQ(CommandLine({longPath}).commandPath(), longPath.substr(3));
    // An empty path gives the same "nopath" as a missing /P=, so callers cannot tell the two
    // apart.
    EXPECT_EQ(CommandLine({"/P="}).commandPath(), "nopath");
    EXPECT_EQ(CommandLine({}).commandPath(), "nopath");
    EXPECT_EQ(CommandLine({"/P=a=b"}).commandPath(), "a=b");
}

TEST(CommandLine, RecordingNamesAreCutAfterTheirExtension) {
    struct Case {
        std::string argument;
        std::optional<std::string> name;
    };
    // The name ends after the first .qlf in either case, keeping its spelling: a.QLF.qlf gives
    // a.QLF, and "a.qlfx /P=x" gives a.qlf. Surrounding quotes are dropped, and without the
    // extension there is no name.
    const std::vector<Case> cases = {
        {"/REC_FILE=/rec/run.qlf", "/rec/run.qlf"}, {"/REC_FILE=\"/rec/my run.QLF\"", "/rec/my run.QLF"},
        {"/REC_FILE=/rec/a.QLF.qlf", "/rec/a.QLF"}, {"/REC_FILE=/rec/a.qlfx /P=x", "/rec/a.qlf"},
        {"/REC_FILE=/rec/run.nc", std::nullopt},    {"/REC_FILE=", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordingFileName(c.argument), c.name) << c.argument;
    }
    const CommandLine line =
        CommandLine::fromArgv(3, std::array<const char*, 3>{"common", "/VIS", "/REC_FILE=x.qlf"}.data());
    EXPECT_EQ(line.recordingArgument(), "/REC_FILE=x.qlf");
    EXPECT_FALSE(CommandLine({"/VIS"}).recordingArgument());
}

} // namespace

namespace {

// A switch counts by the start of its argument, so a longer word still switches; an argument that
// stands where a switch would and begins with none is refused by name, a path without "/P=" too.
TEST(CommandLine, AnArgumentThatBeginsWithNoSwitchIsUnknown) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> unknown;
        bool help;
    };
    // The first offender is reported, so "/P" without its equals sign is named rather than the
    // path after it. A word with no leading slash or dash passes, which lets a quoted recording
    // name split at a space through.
    const std::vector<Case> cases = {
        {{}, std::nullopt, false},
        {{"/SIMX", "/EXPHTML=EN", "/P=/data/plant", "/REC_FILE=\"a", "b.qlf\""}, std::nullopt, false},
        {{"/CUST_VERS", "/SHOWVERS", "/VIS", "/PCAPPL", "/EXPQHTML", "/EXPCTR", "/EXPJAVA", "/EXPJPG", "/EXPXML",
          "/IMPXML", "/NO_BREAK", "/NO_STATUS", "/MAXIMIZED", "/DIS_SYSKEYS"},
         std::nullopt,
         false},
        {{"/VIS", "/BOGUS"}, "/BOGUS", false},
        {{"/sim"}, "/sim", false},
        {{"/P", "/data/plant"}, "/P", false},
        {{"/home/me/plant"}, "/home/me/plant", false},
        {{"--verbose"}, "--verbose", false},
        {{"/SIM", "--help"}, std::nullopt, true},
        {{"-h"}, std::nullopt, true},
        {{"plant"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const CommandLine line(c.arguments);
        EXPECT_EQ(line.unknownSwitch(), c.unknown) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.asksForHelp(), c.help) << testing::PrintToString(c.arguments);
    }
    EXPECT_TRUE(CommandLine::usageText().starts_with("usage: common "));
}

} // namespace
