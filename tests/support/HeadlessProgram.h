#pragma once

// The program started as a modelling tool starts an export: without a display, with a runtime
// folder of its own (so that no instance of the user's counts) and the tool folder of the source
// tree.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

class HeadlessProgram {
public:
    HeadlessProgram()
        : display_("DISPLAY", nullptr), wayland_("WAYLAND_DISPLAY", nullptr),
          runtimeFolder_("XDG_RUNTIME_DIR", runtime_.path().c_str()), toolFolder_("KSML_SYS", nullptr) {}

    // Runs the program on the project with the switches and the project's "/P=" after them.
    ProgramOutcome run(const TempFolder& project, std::vector<std::string> switches) const {
        switches.push_back("/P=" + project.path().string());
        return runProgram(TEST_BIN_DIR "/common", switches);
    }

private:
    const TempFolder runtime_;
    const ScopedVariable display_;
    const ScopedVariable wayland_;
    const ScopedVariable runtimeFolder_;
    const ScopedVariable toolFolder_;
};
