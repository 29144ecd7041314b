#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";

// The Java export of the sample project, as the modelling tool starts it: the main surface's
// objects of every kind become rows of the two files, and the files compile.
TEST(JavaExport, TheProgramWritesTheSampleMainSurfaceAsJavaThatCompiles) {
    const TempFolder runtime;
    const TempFolder project;
    copySampleProject(project.path());
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ScopedVariable toolFolder("KSML_SYS", nullptr);

    const ProgramOutcome outcome = runProgram(program, {"/EXPJAVA", "/NO_BREAK", "/P=" + project.path().string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(project.read("Common.log").find("Java-Export finished\r\n"), std::string::npos)
        << project.read("Common.log");

    const std::string visdata = project.read("visdata.java");
    for (const char* row :
         {"= new RectPart(", "= new ArcPart(", "= new CirclePart(", "= new BitmapPart(", "\"jpg\\\\blue24.jpg\"",
          "= new Picture(", "= new PlacedPicture(", "= new NumberText(", "= new ModuleIcon("}) {
        EXPECT_NE(visdata.find(row), std::string::npos) << row << " in " << visdata;
    }
    const std::string comdata = project.read("comdata.java");
    EXPECT_NE(comdata.find("public class comdata"), std::string::npos);
    // The number field's element is declared, made and read by its row; the project's struct.lst
    // stays the controller export's.
    for (const char* row :
         {"\tpublic NumberElement e_1;", "\t\te_1 = new NumberElement(\"e_1\", \"", "\t\treader.read(e_1);"}) {
        EXPECT_NE(comdata.find(row), std::string::npos) << row << " in " << comdata;
    }
    const TempFolder sample;
    copySampleProject(sample.path());
    EXPECT_EQ(project.read("struct.lst"), sample.read("struct.lst"));

    if (std::system("command -v javac >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no javac";
    }
    const std::string command = "javac -encoding windows-1252 -d '" + (project / "classes").string() + "' '" +
                                (project / "visdata.java").string() + "' '" + (project / "comdata.java").string() +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << visdata;
}

} // namespace
