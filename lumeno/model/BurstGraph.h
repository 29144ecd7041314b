#pragma once

// The length of the burst graph, which only the simulation library knows, and only once its first
// burst has ended.

#include <cstdint>

class PlugInSystem;

// The length in ms, asking the simulation library while the run-time system object has none; the
// first length it tells starts the time zoom again at the model's initial level, whose span is now
// a share of the burst graph. 0 or less while none is known.
int64_t fetchBurstGraphTime(PlugInSystem& system);
