/*
 * Chooses which object of a surface's list holds the keyboard focus and works out the geometry for
 * clicking and framing it. The searches walk the list in order and accept an object only through
 * isFocusable; no focus is stored here, so the caller passes the focused object in and keeps the
 * result. The spin step and the point search serve the spin buttons: one finds the object under a
 * point, the other the value to give it.
 */
#include "lumeno/views/ViewFocus.h"

#include "lumeno/elements/ENum.h"
#include "platform/Dc.h"

#include <cmath>

bool isFocusable(VisObj& object) {
    return object.isOperable() == 1 && object.getEnabled() != 0;
}

VisObj* firstFocusable(const ViewObjectList& list) {
    for (const VisObjOfSurface& entry : list) {
        if (entry.object && isFocusable(*entry.object)) {
            return entry.object;
        }
    }
    return nullptr;
}

const VisObjOfSurface* entryOf(const ViewObjectList& list, const VisObj* object) {
    for (const VisObjOfSurface& entry : list) {
        if (entry.object == object) {
            return &entry;
        }
    }
    return nullptr;
}

// A focused object that is not listed leaves the start at 0, so the search begins at the head.
// With A, B, C listed and B disabled, A leads to C; from C the start is 3, the loop does not run
// and firstFocusable gives A.
VisObj* nextFocusable(const ViewObjectList& list, VisObj* focused) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].object == focused) {
            start = i + 1;
            break;
        }
    }
    for (std::size_t i = start; i < list.size(); ++i) {
        if (list[i].object && isFocusable(*list[i].object)) {
            return list[i].object;
        }
    }
    return firstFocusable(list);
}

// Remembers the last focusable object passed on the way to the focused one. Unlike the forward
// search it does not wrap, so the first focusable object keeps the focus.
VisObj* previousFocusable(const ViewObjectList& list, VisObj* focused) {
    VisObj* previous = nullptr;
    for (const VisObjOfSurface& entry : list) {
        if (entry.object == focused) {
            break;
        }
        if (entry.object && isFocusable(*entry.object)) {
            previous = entry.object;
        }
    }
    return previous ? previous : focused;
}

platform::Point focusClickPoint(const ViewState& view, const VisObjOfSurface& entry, bool withOffset) {
    platform::Rect rect = entry.object->getRect(view);
    if (withOffset) {
        rect = {rect.left + entry.offsetX, rect.top + entry.offsetY, rect.right + entry.offsetX,
                rect.bottom + entry.offsetY};
    }
    // Top and bottom are negated before halving: top -20 and bottom -41 give (20 + 41) / 2 = 30.
    return {(rect.left + rect.right) / 2, (-rect.top - rect.bottom) / 2};
}

platform::Rect focusRectOf(const ViewState& view, const VisObjOfSurface& entry) {
    const platform::Rect rect = entry.object->getRect(view);
    // As y points upwards, the top grows by adding and the bottom by subtracting: 50 and 20 become
    // 60 and 10.
    return {rect.left - 10 + entry.offsetX, rect.top + 10 + entry.offsetY, rect.right + 10 + entry.offsetX,
            rect.bottom - 10 + entry.offsetY};
}

void drawInvertedFrame(platform::Dc& dc, const platform::Rect& rect) {
    const platform::Rop2 rop = dc.setRop2(platform::Rop2::Not);
    const platform::Pen pen = dc.selectPen(platform::Pen::solid(platform::rgb(0, 0, 0), 2));
    // Not would invert a filled interior as well, so the null brush keeps the change to the frame.
    const platform::Brush brush = dc.selectBrush(platform::Brush::null());
    dc.rectangle(rect);
    dc.selectBrush(brush);
    dc.selectPen(pen);
    dc.setRop2(rop);
}

double spinStepValue(Element& element, bool down) {
    auto* number = dynamic_cast<ENum*>(&element);
    const double step = number ? number->getStep() : 1.0;
    double value = element.getValue() + (down ? -step : step);
    // The lift is a hundredth of the last decimal: with 2 decimals it is 1 / 10^4 = 0.0001.
    if (const int32_t decimals = element.getDecimals(); decimals > 0 && number) {
        // Lifted a little above the grid first, so that a value just under a step is not pulled
        // back down by the rounding of its decimals.
        value += 1.0 / std::pow(10.0, decimals + 2);
        value = number->snapToStep(value);
    }
    // The limits are applied after snapping, because the grid point may lie outside them.
    if (value < element.getLow()) {
        value = element.getLow();
    }
    if (value > element.getHigh()) {
        value = element.getHigh();
    }
    // The model's range may reach beyond what the element's type holds: such a step is no step.
    if (number && !number->typeHoldsValue(value)) {
        return element.getValue();
    }
    return value;
}

VisObj* visibleObjectAt(const ViewState& view, VisObj* first, platform::Point point) {
    for (VisObj* object = first; object; object = object->nextVisible()) {
        const platform::Rect rect = object->getRect(view);
        if (rect.left <= point.x && point.x <= rect.right && rect.bottom <= point.y && point.y <= rect.top) {
            return object;
        }
    }
    return nullptr;
}
