#pragma once

// Where a view's window stood, how large it was and, for diagram pictures, its zoom, kept so that
// the next run opens the same surfaces at the same places. A record is known by its module name,
// surface number, surface type and module-view flag.

#include <cstdint>
#include <memory>
#include <string>

struct WindowState {
    // 1 when the surface was found marked open and opened, 0 when closed.
    void setOpen(int16_t open) { this->open = open; }

    std::unique_ptr<WindowState> next;
    // The module's C name.
    std::string moduleName;
    int16_t surfaceType = 0;
    // The frame window's normal placement, screen pixels.
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t open = 0;
    std::string surfaceNumber;
    // Of a diagram picture; 100 for every other view.
    double zoom = 100.0;
    // 1 for a module's debug view.
    int16_t moduleView = 0;
};
