#pragma once

// Drawing a whole diagram: its title tag, its nodes, and its transitions or flows.

#include "stavio/diagram/DiagramRoots.h"

// Draws the diagram with its title ("stm" or "act" and its name) and leaves its extent in the
// root's maxX and maxY.
void drawDiagram(DiagramRoot& root, bool activity, platform::Dc& dc);

// A transition into `target` from outside the machine: a short arrow from above.
platform::Point drawInitialTransition(platform::Dc& dc, TransitionNode& transition, const DiagramRoot& root);
// A transition back into its own node: a loop on the node's top edge.
platform::Point drawSelfTransition(platform::Dc& dc, TransitionNode& transition);
// Where the marker of the transitions whose target names no node stands: at (400, 50), or, when a
// node lies there, right of every node (at the same height), so that it hides none.
platform::Point unresolvedMarkerPlace(const DiagramRoot& root, platform::Dc& dc);
// A transition whose target names no node: the same red box at `at` for every such one.
platform::Point drawUnresolvedTransition(platform::Dc& dc, TransitionNode& transition, platform::Point at);
