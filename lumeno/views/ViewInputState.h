#pragma once

// What the surface windows of a run share about clicks beside what the run's open views keep
// (OpenViews: the pressed and captured objects, the clicked module, the focus rectangle): where
// the pressed objects were found, the object awaiting a release, each module's active object that
// the pop-up commands act on, and the requests the commands leave for the main program.

#include "lumeno/views/ViewCommands.h"
#include "platform/DcTypes.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

class Modul;
class VisObj;

struct ViewInputState {
    // Where the module's click handling found the pressed element field and the pressed object
    // (OpenViews), in surface coordinates of the module that found them.
    platform::Point pressedFieldPoint;
    platform::Point pressedObjectPoint;
    // The host offset of that module's handling: an object found by an outer module keeps the
    // outer one's, so that its menu opens where the pointer is whichever module handles it.
    platform::Point pressedFieldOffset;
    platform::Point pressedObjectOffset;
    // The object that took a press and waits for its release.
    VisObj* awaitingRelease = nullptr;
    // The object of each module that its last click chose; the pop-up commands act on it.
    std::map<const Modul*, VisObj*> activeObjects;

    // What the pop-up commands left for the main program.
    ViewRequests requests;
};

// The current run's.
ViewInputState& viewInputState();

// The module's active object; null when it has none.
VisObj* activeObjectOf(const Modul* modul);

