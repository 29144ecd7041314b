// What the compilation reads of a project as it lies on disk: pictures named as Windows-made
// projects name them, activities nested beyond all reason, activities that loop for ever and
// statements nested too deep. Each is compiled by lumeno-dump --compile on a copy of the sample,
// the deep activity by the program's controller export as well.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The sample with `activity` added to the activities of its tank definition.
void addActivity(const TempFolder& project, const std::string& activity) {
    const std::string section = "<ACTIVITYCHARTS DID=\"6950\">";
    editModel(project, section, section + activity);
}

// `levels` CODE elements inside one another, each with its level as its DID, the innermost
// holding `inner`.
std::string nestedCode(int levels, const std::string& inner) {
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * 40);
    for (int level = 1; level <= levels; ++level) {
        text += "<CODE DID=\"" + std::to_string(100000 + level) + "\">";
    }
    text += inner;
    for (int level = 1; level <= levels; ++level) {
        text += "</CODE>";
    }
    return text;
}

// An activity whose action holds `levels` levels of code nodes and a flow inside the innermost:
// the action lies at level 1 below the activity, the flow at levels + 2.
std::string deepActivity(int levels) {
    return R"(<ACTIVITY DID="6990" Name="Deep" TYP="PERM"><START DID="6991"><FLOW DID="6992" NewState="Down"/></START>)"
           R"(<ACTION DID="6993" Name="Down">)" +
           nestedCode(levels, R"(<FLOW DID="6996" NewState="End"/>)") +
           R"(<FLOW DID="6994" NewState="End"/></ACTION><END DID="6995"/></ACTIVITY>)";
}

// The lines for the modelling tool that hold `part`.
std::vector<std::string> linesWith(const Outcome& run, const std::string& part) {
    std::vector<std::string> found;
    std::copy_if(run.toolLines.begin(), run.toolLines.end(), std::back_inserter(found),
                 [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    return found;
}

// A run that ended by itself, not by a signal, and said it failed.
void failedWithExitCode(const Outcome& run) {
    EXPECT_GT(run.exitCode, 0) << "exit code -1 is an end by a signal\n" << run.err.substr(0, 2000);
}

// A project made on Windows names its pictures with backslashes and in another letter case than
// the folder holds them. The visualisation's pictures and the controller's are looked up alike:
// started as the modelling tool starts it (KSML_SYS set) a name counts from the model's folder;
// without it only its last part counts, in the folder "bmp". Either way the file is found, and the
// controller's picture file holds the same picture as for the sample's own name.
TEST(CompileTruth, PicturesNamedAsOnWindowsAreFoundAndReachTheControllersPictureFile) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder sampleOut;
    const Outcome original = runDump(sample.path(), {"--compile", sampleOut.path().string()});
    ASSERT_EQ(original.exitCode, 0) << original.err;

    struct Case {
        const char* toolFolder; // KSML_SYS; null: unset
        const char* folder;     // where the project holds the picture
    };
    for (const Case c : {Case{VORLANE_DATA_DIR, "bilder"}, Case{nullptr, "bmp"}}) {
        const ScopedVariable toolFolder("KSML_SYS", c.toolFolder);
        const TempFolder project;
        copySample(project);
        std::filesystem::create_directories(project / c.folder);
        std::filesystem::copy_file(project / "bmp" / "half1.bmp", project / c.folder / "pumpe.bmp");
        // The sample's own picture of the visualisation, found where this start looks for it.
        if (c.toolFolder) {
            std::filesystem::copy_file(project / "bmp" / "blue24.bmp", project / "blue24.bmp");
        }
        for (const std::string bitmap : {R"(<WBITMAP DID="980" Filename=")", R"(<CBITMAP DID="990" Filename=")"}) {
            editModel(project, bitmap + "half1.bmp\"", bitmap + "Bilder\\Pumpe.BMP\"");
        }
        const TempFolder out;
        const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
        EXPECT_EQ(run.exitCode, 0) << c.folder << "\n" << run.err << testing::PrintToString(run.toolLines);
        EXPECT_TRUE(linesWith(run, "Pumpe").empty()) << testing::PrintToString(run.toolLines);
        EXPECT_EQ(out.read("ksml.bmp"), sampleOut.read("ksml.bmp")) << c.folder;
    }
    // The sample's own picture file holds the picture: 16 x 16 pixels, the left half set.
    const std::string pictures = sampleOut.read("ksml.bmp");
    EXPECT_TRUE(pictures.starts_with(std::string("\x10\0\x10\0\x01\x01", 6)));
    EXPECT_EQ(pictures.substr(6, 16), std::string(8, '\0') + std::string(8, '\xFF'));
}

// The document itself refuses elements nested deeper than any model writes them, before any
// reader walks them: the run ends with the file and the line, and no signal.
TEST(CompileTruth, AnActivityThreeHundredThousandLevelsDeepIsRefusedWithAMessage) {
    const TempFolder project;
    copySample(project);
    addActivity(project, deepActivity(300000));
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    failedWithExitCode(run);
    const std::string said = run.err + run.out + testing::PrintToString(run.toolLines);
    EXPECT_NE(said.find("levels of nested elements, the limit of a document"), std::string::npos)
        << said.substr(0, 2000);
    EXPECT_NE(said.find("modul.xml"), std::string::npos) << said.substr(0, 2000);
}

TEST(CompileTruth, TheControllerExportRefusesTheDeepActivityToo) {
    const std::string common = std::string(TEST_BIN_DIR) + "/common";
    const TempFolder runtime;
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    const TempFolder project;
    copySample(project);
    addActivity(project, deepActivity(300000));
    const ProgramOutcome run = runProgram(common, {"/EXPCTR", "/NO_BREAK", "/P=" + project.path().string()});
    EXPECT_GT(run.exitCode, 0) << "exit code -1 is an end by a signal\n" << run.err.substr(0, 2000);
    EXPECT_NE((run.out + run.err).find("levels of nested elements, the limit of a document"), std::string::npos)
        << run.err.substr(0, 2000);
}

// Nodes of an activity are read down to 64 levels below it, as states of a state machine are; the
// level below is refused once, at its place.
TEST(CompileTruth, AnActivityIsReadToItsNestingLimitAndRefusedBelowIt) {
    struct Case {
        int codeLevels;
        bool refused;
    };
    // The flow inside the innermost code node at the limit, and one level below it.
    for (const Case c : {Case{62, false}, Case{63, true}}) {
        const TempFolder project;
        copySample(project);
        addActivity(project, deepActivity(c.codeLevels));
        const TempFolder out;
        const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
        const std::vector<std::string> refusals = linesWith(run, "ACTIVITY: nesting deeper than 64 levels not read");
        if (!c.refused) {
            EXPECT_EQ(run.exitCode, 0) << c.codeLevels << "\n" << run.err << testing::PrintToString(run.toolLines);
            EXPECT_TRUE(refusals.empty()) << testing::PrintToString(refusals);
            EXPECT_NE(out.read("module.c").find("char CModulTankDef_Deep_PERM(void)"), std::string::npos);
            continue;
        }
        failedWithExitCode(run);
        ASSERT_EQ(refusals.size(), 1U) << testing::PrintToString(run.toolLines);
        EXPECT_NE(refusals[0].find("ACTIVITY/DID 6990/ACTION/DID 6993/"), std::string::npos) << refusals[0];
        EXPECT_NE(refusals[0].find("/CODE/DID 100063/FLOW/DID 6996/"), std::string::npos) << refusals[0];
    }
}

// An action whose flow comes back to it with no condition compiles into a jump that never ends
// the controller's cycle: the compilation reports it at the flow and fails.
TEST(CompileTruth, AnActivityThatLoopsForEverIsReportedAtItsFlow) {
    const TempFolder project;
    copySample(project);
    addActivity(project, R"(<ACTIVITY DID="6980" Name="Spin" TYP="PERM">)"
                         R"(<START DID="6981"><FLOW DID="6982" NewState="Again"/></START>)"
                         R"(<ACTION DID="6983" Name="Again"><CODE DID="6984"><![CDATA[$Level = $Level + 1]]></CODE>)"
                         R"(<FLOW DID="6985" NewState="Again"/></ACTION></ACTIVITY>)");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    failedWithExitCode(run);
    const std::vector<std::string> loops = linesWith(run, "Activity: endless loop Again -> Again");
    ASSERT_EQ(loops.size(), 1U) << testing::PrintToString(run.toolLines);
    EXPECT_NE(loops[0].find("ACTIVITY/DID 6980/ACTION/DID 6983/FLOW/DID 6985/"), std::string::npos) << loops[0];
}

// A statement nested deeper than the statement parser's stack is reported as that, with the place
// of its method and the line in it.
TEST(CompileTruth, AStatementNestedTooDeepIsReportedWithItsPlace) {
    const TempFolder project;
    copySample(project);
    const std::string body = "IF $Level > limit THEN\n";
    editModel(project, body, "IF $Level > limit THEN\n\tlimit := " + std::string(10000, '(') + "1;\n");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    failedWithExitCode(run);
    const std::vector<std::string> deep = linesWith(run, "statement nested too deep");
    ASSERT_EQ(deep.size(), 1U) << testing::PrintToString(run.toolLines);
    EXPECT_NE(deep[0].find("PROC/DID 6901/"), std::string::npos) << deep[0];
    EXPECT_NE(deep[0].find(", line: 1"), std::string::npos) << deep[0];
}

} // namespace
