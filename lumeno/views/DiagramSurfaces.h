#pragma once

// The debug view's surfaces of a module's state machines and activities: per diagram a picture
// surface and an icon surface, both named by a running number, and the state elements told which
// picture shows them.

#include "lumeno/views/DebugView.h"

#include <memory>
#include <string>

class Surface;

// The hooks that give every debug view the picture and icon surfaces of its module's state
// machines, then of its activities.
DebugViewHooks diagramDebugViewHooks();

// An icon surface of a diagram, named `name`: the compile driver's internal state-machine picture
// at the origin.
std::unique_ptr<Surface> makeDiagramIconSurface(const std::string& name);
