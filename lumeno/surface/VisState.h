#pragma once

// What the surface objects of a run share, whatever view shows them: the last decoded position of
// each axis, which relative coordinates count from, the count of open conditions, the emulated
// displays and the numbers of the charts. What belongs to one open view is in its ViewState.

#include <cstdint>
#include <map>

class DisplayEmulation;
class Modul;

struct VisState {
    // Reset to 0 before the objects of each surface are decoded.
    int32_t lastX = 0;
    int32_t lastY = 0;
    // The condition brackets that the model check found open so far, over all surfaces.
    int16_t openConditions = 0;
    // The emulated embedded displays that the display objects show and touch; null where nothing
    // emulates them (headless runs).
    DisplayEmulation* displayEmulation = nullptr;
    // The multi-element charts that exist now, and the last chart number given in each module:
    // the settings file keys a chart by its module and this number.
    int32_t chartCount = 0;
    std::map<const Modul*, int16_t> chartNumbers;
};
// The current run's.
VisState& visState();
