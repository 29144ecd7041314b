#pragma once

// The keyboard focus of a surface window over the objects it shows, in the order of its object
// list: Tab moves to the next object that can be operated, Shift+Tab back to the one before, and
// Enter or Space clicks the focused object's centre. The focus rectangle is drawn inverting, so
// drawing it again removes it.

#include "lumeno/surface/VisObj.h"
#include "platform/DcTypes.h"

#include <vector>

namespace platform {
class Dc;
}

using ViewObjectList = std::vector<VisObjOfSurface>;

// Operable and enabled.
bool isFocusable(VisObj& object);
// Null when no object of the list is focusable.
VisObj* firstFocusable(const ViewObjectList& list);
// The next focusable object after `focused`, wrapping to the head of the list once; null when the
// end is reached a second time (no object is focusable).
VisObj* nextFocusable(const ViewObjectList& list, VisObj* focused);
// The last focusable object before `focused`; `focused` itself when there is none.
VisObj* previousFocusable(const ViewObjectList& list, VisObj* focused);

// The list entry of the object; null when it is not listed.
const VisObjOfSurface* entryOf(const ViewObjectList& list, const VisObj* object);

// The device point of the object's centre, where a keyboard click presses: its rectangle moved by
// its entry's offset when `withOffset`, y turned downwards (halves towards zero).
platform::Point focusClickPoint(const ViewState& view, const VisObjOfSurface& entry, bool withOffset);
// The focus rectangle of an object: its rectangle widened by 10 on each side and moved by its
// entry's offset (surface coordinates).
platform::Rect focusRectOf(const ViewState& view, const VisObjOfSurface& entry);

// Draws the frame of `rect` inverting, with a black pen of width 2 and no fill, in the context's
// current mapping.
void drawInvertedFrame(platform::Dc& dc, const platform::Rect& rect);

// The spin step of a numeric element: its value one step down (`down`) or up, moved onto the step
// grid when it has decimals, and kept within its low and high values.
class Element;
double spinStepValue(Element& element, bool down);
// The first visible object of the chain, from `first` on, whose rectangle holds the point.
VisObj* visibleObjectAt(const ViewState& view, VisObj* first, platform::Point point);
