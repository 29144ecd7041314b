// What the program's controller export writes into project.io behind the calibration values: the
// display's two empty lines, with or without the embedded HMI and its display, before the embedded
// HMI's block; the sources that include it still compile.

#include "support/HeadlessProgram.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string calibrationEnd = "\t} EEP_Kali; // Changeable calibration values\r\n\r\n";

TEST(CompileProjectIo, TheDisplayLinesFollowTheCalibrationValuesWithAndWithoutADisplay) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        // What stands between the calibration struct's end and the embedded HMI's block.
        std::string between;
    };
    const std::string display =
        "<EMB_HMI DID=\"6\" SX=\"128\" SY=\"64\" NX=\"21\" NY=\"8\" CX=\"6\" CY=\"8\" ExpBmp=\"1\" "
        "Zoom=\"2\" FontAssigns=\"A=Mono\"/>";
    const std::pair<std::string, std::string> withoutHmi{"LC=GR+UK, EH=1", "LC=GR+UK, EH=0"};
    // The diagnosis runs on the embedded HMI.
    const std::pair<std::string, std::string> noDiagnosis{"KALI_ON DIAG_ON", "KALI_ON"};
    const Case cases[] = {
        {"embedded HMI", {}, "extern EEP_Kali QL_MRAM kaliEd;\r\n\r\n\r\n\r\n"},
        {"no embedded HMI", {withoutHmi, noDiagnosis}, "\r\n\r\n"},
        {"no embedded HMI and no display", {withoutHmi, noDiagnosis, {display, ""}}, "\r\n\r\n"},
    };
    const HeadlessProgram program;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder project;
        copySample(project);
        for (const auto& [from, to] : c.edits) {
            editModel(project, from, to);
        }
        const ProgramOutcome run = program.run(project, {"/EXPCTR", "/NO_BREAK"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string io = project.read("project.io");
        const std::size_t end = io.find(calibrationEnd);
        ASSERT_NE(end, std::string::npos) << io;
        const std::string expected = c.between + "\r\n#ifndef NO_EMB_HMI\r\n";
        EXPECT_EQ(io.substr(end + calibrationEnd.size(), expected.size()), expected) << io;
        const Outcome gcc = runTool(
            "/usr/bin/gcc", {"-fsyntax-only", "-std=c99", "-Wall", "-Werror", "-I", project.path().string(), "-I",
                             std::string(FIXTURES_DIR) + "/target-runtime", (project / "source.c").string()});
        EXPECT_EQ(gcc.exitCode, 0) << gcc.err << gcc.out;
    }
}

} // namespace
