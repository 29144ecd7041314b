#pragma once

// The test build of the simulation library (sim.so, sim-partial.so) in a test's project folder,
// with its trace of calls in a file of the test's.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Copies the built library `variant` ("sim" or "sim-partial") into the folder as "sim.so". A file
// there before is removed first, not overwritten: a run may still have it loaded.
inline void placeSimulationLibrary(const std::filesystem::path& folder, const std::string& variant) {
    std::filesystem::remove(folder / "sim.so");
    std::filesystem::copy_file(std::filesystem::path(TEST_BIN_DIR) / (variant + ".so"), folder / "sim.so");
}

// The calls that the simulation library writes while this lives, one line each.
class SimTrace {
public:
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::istringstream in(folder_.read("trace"));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // The calls named `name`.
    std::size_t count(const std::string& name) const {
        std::size_t found = 0;
        for (const std::string& line : lines()) {
            if (line == name || line.starts_with(name + " ")) {
                ++found;
            }
        }
        return found;
    }
    void clear() const { std::filesystem::remove(folder_ / "trace"); }

private:
    TempFolder folder_;
    ScopedVariable variable_{"SIMLIB_TRACE", (folder_ / "trace").c_str()};
};
