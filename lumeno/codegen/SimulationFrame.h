#pragma once

// The simulation frame: the C source that makes the simulation export's program a library that
// the main program's simulation mode binds. It holds the library's entry points over the program's
// images, runs the model's task functions on a simulated clock and exchanges the images with the
// main program in the layout its simulation connection reads. The simulation export writes it as
// simulation.c beside module.c.

#include <cstdint>
#include <string>
#include <vector>

// What the main program checks in the head of the simulation's parameters: the project's device id
// and parameter version, as the model defines them (0 without a define).
struct SimulationParamCheck {
    int32_t deviceId = 0;
    int32_t version = 0;
};

// The file's text for a program whose task functions are "execute" + each of `tasks` (INIT and
// PARAMUPD among them, PERM when the model has it).
std::string simulationFrameText(const std::vector<std::string>& tasks, SimulationParamCheck check);
