#pragma once

// The project's simulation library as the run has bound it: one pointer per entry point, null
// while the library is not loaded or lacks the name. Every call into the library goes through
// these pointers and only when its pointer is set, so a run without the library, or with a library
// that lacks a name, goes on without that call.

#include "interfaces/SimDll.h"

#include <cstdint>
#include <functional>
#include <string>

struct SimLibrary {
    SimDllEntries entries{};
    // The names missing from the library, each followed by ",", in the order they are bound.
    std::string missing;
};
// The current run's.
SimLibrary& simLibrary();
const SimDllEntries& simEntries();

// Looks the 51 names up through `lookup` (null for a missing name) in their binding order, keeps
// what was found and answers the missing names, each followed by ",", in that order.
std::string bindSimEntries(SimLibrary& library, const std::function<void*(const char* name)>& lookup);

// The calls that the rest of the library makes into the simulation. Each goes to the bound entry;
// without one it goes to the run's host, which says what it could not pass on in a simulating run.
void passLevelToSimulation(int16_t level);
void passDocumentationLanguageToSimulation(int16_t language);
int16_t simulationDiagnosisMode();
