#pragma once

// The program's state as the start makes it, over settings of the test's own, with the program's
// menu texts.

#include "AppFakes.h"

#include "common/app/state/CommonAppState.h"

#include <memory>

struct ProgramState {
    MapSettings settings;
    CommonAppState state{std::make_unique<CLang>("menues.txt", VORLANE_DATA_DIR), std::make_unique<CLang>(),
                         std::make_unique<CLang>(), settings};
};
