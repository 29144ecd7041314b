#pragma once

// What the passes that turn a signal-flow surface into a C function hand to the surface's objects:
// the definition whose function is written, the surface whose chain is worked on, the function
// being written (last pass only) and the number of the next temporary variable.

#include "lumeno/surface/Surface.h"

#include <cstdint>

class Function;
class ModulDef;
class VisObj;

class SignalCode {
public:
    // The first object of the surface's chain; null without a surface or objects. A pass may
    // reorder the chain, so it is asked afresh each time.
    VisObj* chainHead() const { return surface ? surface->getFirstVisObj() : nullptr; }
    // The number of a new temporary variable.
    int16_t takeTempNumber() { return tempCounter++; }

    ModulDef* definition = nullptr;
    Surface* surface = nullptr;
    Function* function = nullptr;
    int16_t tempCounter = 1;
};
