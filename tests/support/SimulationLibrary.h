#pragma once

// A project's simulation library, built as the README says: the compilation's sources in an output
// folder, gcc's shared object of them and of the run-time's stand-ins in the project folder as
// sim.so, and the compilation's struct.lst beside it, from which the main program reaches the
// elements.

#include "support/ProgramRun.h"

#include <filesystem>
#include <string>

// Empty when the library was built; otherwise what failed, with the tool's messages.
inline std::string buildSimulationLibrary(const std::filesystem::path& project, const std::filesystem::path& out) {
    const std::string runtime = std::string(FIXTURES_DIR) + "/target-runtime";
    const std::string interfaces = std::string(FIXTURES_DIR) + "/../../interfaces";
    const ProgramOutcome compiled = runProgram(std::string(TEST_BIN_DIR) + "/lumeno-dump",
                                               {"--project", project.string(), "--compile", out.string()});
    if (compiled.exitCode != 0) {
        return "the compilation failed: " + compiled.err + compiled.out;
    }
    const std::string o = out.string();
    const ProgramOutcome built =
        runProgram("/usr/bin/gcc", {"-shared", "-fPIC", "-std=c99", "-Wall", "-Werror", "-I", o, "-I", runtime, "-I",
                                    interfaces, o + "/module.c", o + "/source.c", "-x", "c", o + "/project.tio", "-x",
                                    "none", runtime + "/runtime_calls.c", o + "/simulation.c", "-pthread", "-o",
                                    (project / "sim.so").string()});
    if (built.exitCode != 0) {
        return "gcc refused the sources: " + built.err + built.out;
    }
    std::filesystem::copy_file(out / "struct.lst", project / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);
    return {};
}
