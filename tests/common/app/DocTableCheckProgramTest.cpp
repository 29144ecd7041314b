// The documentation export checks the element lists of the model's documentation tables, which
// the project's simulation library holds, against the module tree it builds: a name that the
// module lacks is reported at its table and the export fails. The test library and a library
// built from the sample as the README says hold the tables alike, so the same cases run on both.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/SimTrace.h"
#include "support/SimulationLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

enum class Library { test, builtFromModel };

class DocTableCheckProgram : public ::testing::TestWithParam<Library> {};

TEST_P(DocTableCheckProgram, AnUnknownNameOfATableFailsTheExport) {
    struct Case {
        const char* list;
        int exitCode;
        bool reported;
    };
    const TempFolder runtime;
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    // The library built from the sample once; each case's project takes a copy of it.
    const TempFolder built;
    if (GetParam() == Library::builtFromModel) {
        copySampleProject(built.path());
        const std::string failed = buildSimulationLibrary(built.path(), built.path() / "out");
        ASSERT_EQ(failed, "");
    }
    for (const Case& c : {Case{"level,mode", 0, false}, Case{"level, mode", 0, false}, Case{"level,nope", 1, true}}) {
        SCOPED_TRACE(c.list);
        const TempFolder root;
        const std::filesystem::path project = root.path() / "demo";
        std::filesystem::create_directory(project);
        copySampleProject(project);
        if (GetParam() == Library::builtFromModel) {
            for (const char* name : {"sim.so", "struct.lst"}) {
                std::filesystem::copy_file(built.path() / name, project / name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        } else {
            placeSimulationLibrary(project, "sim");
        }
        const std::string sampleList = "elems=\"level,mode\"";
        std::string model = root.read("demo/modul.xml");
        const std::size_t at = model.find(sampleList);
        ASSERT_NE(at, std::string::npos);
        root.write("demo/modul.xml", model.replace(at, sampleList.size(), "elems=\"" + std::string(c.list) + "\""));
        const SimTrace trace;

        const ProgramOutcome run =
            runProgram(std::string(TEST_BIN_DIR) + "/common", {"/EXPQHTML=UK", "/NO_BREAK", "/P=" + project.string()});

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // The sample's one table, on the root's controller surface 111, asked back once.
        if (GetParam() == Library::test) {
            EXPECT_EQ(trace.count("SIM_GetDtElements"), 1U);
        }
        EXPECT_EQ(run.err.find("Element nope not found (") != std::string::npos, c.reported) << run.err;
        EXPECT_EQ(run.err.find("DOCTAB/DID 1111/") != std::string::npos, c.reported) << run.err;
        EXPECT_EQ(run.err.find("Element  mode not found"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, DocTableCheckProgram, ::testing::Values(Library::test, Library::builtFromModel),
                         [](const ::testing::TestParamInfo<Library>& info) {
                             return info.param == Library::test ? std::string("TestLibrary")
                                                                : std::string("BuiltFromTheModel");
                         });

} // namespace
