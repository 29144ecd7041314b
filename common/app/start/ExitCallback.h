#pragma once

#include <cstdint>

// The exit function the plug-in hands the simulation library: it queues the close of the
// program's main window, which then closes as its close command would; without windows it does
// nothing. Callable from any thread; answers 0.
int16_t exitCallback();
