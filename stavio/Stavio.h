#pragma once

// The diagram library's entry points: state machines and activities of the model built into laid
// out diagrams, drawn, marked and hit-tested. A diagram is named by its handle: n for the n-th
// state machine built, 0x80000000 | n for the n-th activity, 0 for none. Every entry point refuses
// a handle it never gave out or whose diagram SMCleanup freed: nothing happens, a lookup answers
// null.

#include "interfaces/DomElement.h"
#include "interfaces/Export.h"
#include "platform/DcTypes.h"

#include <cstdint>

namespace platform {
class Dc;
}
class C_Tracker;

extern "C" {
// Builds the diagram of `element` (an ACTIVITY element builds an activity, any other a state
// machine). *number 0 makes a new diagram and receives its handle; a handle rebuilds that diagram
// from the element, keeping what is marked active. Answers 0, or -1 for a null element or a handle
// that is refused (*number then stays as it was). `reserved` is not used.
STAVIO_API int generateVisSM(int* number, const DomElement* element, int reserved);
// Places the diagram's nodes so that its picture can be read (see diagram/DiagramLayout.h); the
// drawings that follow use those places. Answers 0, -1 for a refused handle, and -2 when the
// graph layout failed, which the library's messages then tell (the diagram keeps its own placing).
STAVIO_API int layoutVisSM(int handle);
// Lays out and draws the diagram, and writes its extent into size[0] and size[1] (left alone for
// handle 0). `flag` is not used.
STAVIO_API void drawVisSM(int handle, platform::Dc* dc, int* size, int flag);
// Makes `element` the diagram's active node, and adds it to (add != 0) or takes it from its marked
// elements.
STAVIO_API void setActVisNode(int handle, const DomElement* element, int add);
// Makes `element` the diagram's second active node.
STAVIO_API void setActVisNode2(int handle, const DomElement* element);
// Frees every diagram; called before the model's elements go away.
STAVIO_API void SMCleanup();
// The transition or flow whose label holds (x, y), edges included; null for none.
STAVIO_API C_Tracker* transHitTest2(int handle, int x, int y);
// Draws a line from (x1, y1) with an open arrow head at (x2, y2) in the current pen.
STAVIO_API void drawArrow(platform::Dc* dc, int x1, int y1, int x2, int y2);
// Left for callers of an older interface: they answer an empty rectangle, -1, and nothing.
STAVIO_API platform::Rect getStateRect(...);
STAVIO_API int stateHitTest();
STAVIO_API void SetZoomFactor(...);
STAVIO_API void Get_dXY0(...);
}

class StavioRun;
// What SMCleanup does for the current run, for the diagrams of `run` alone: a run that ends while
// a later one is current frees its own.
STAVIO_API void freeDiagramsOf(StavioRun& run);

// The deepest node whose rectangle of the last drawing holds the point; null for none.
STAVIO_API C_Tracker* stateHitTest2(int handle, platform::Point point);
// The node read from `element`; null for none.
STAVIO_API C_Tracker* findTracker(int handle, const DomElement* element);
// Where the line between the centres of `a` and `b` leaves `a` (pa) and enters `b` (pb); answers
// the border codes (1 bottom, 2 top, 3 left, 4 right, 0 none) as (code of a, code of b).
STAVIO_API platform::Point getDockingPts(const platform::Rect& a, const platform::Rect& b, platform::Point& pa,
                                         platform::Point& pb);
