#pragma once

// The lines and labels of an activity's flows once its nodes have their places: a flow whose line
// would run through a node it does not join goes around it instead, on lines parallel to the
// picture's edges, and every flow's label stands beside its own line, off every node and every
// other label.

#include "platform/Dc.h"

#include <vector>

class DiagramRoot;

// Gives the flows of a laid-out activity their bend points and label places (a label keeps the
// place the layout gave it while that lies beside its line and off everything else); `measure`
// measures the labels as the drawing does. A diagram with a node without a laid-out place is left
// as it is.
void routeFlows(DiagramRoot& root, platform::Dc& measure);

// Whether the segment from `a` to `b` runs through the inside of `rect` (its border excluded).
bool segmentCrossesRect(platform::Point a, platform::Point b, const platform::Rect& rect);
