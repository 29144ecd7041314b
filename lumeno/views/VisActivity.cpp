/*
 * Keeps the marked node of an activity's diagram in line with its step element, repainting only
 * after a change.
 */
#include "lumeno/views/VisActivity.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Activity.h"
#include "stavio/Stavio.h"

VisActivity::VisActivity(Activity& activity) : DiagramPicture(activity.document), activity_(activity) {}

// The comparison is exact: 2.0 names the second node, while 0 and 2.5 name none.
const DomElement* VisActivity::nodeOfStep(double value) const {
    int32_t number = 1;
    for (const ActvObj* node = activity_.getFirstChild(); node; node = node->getNext(), ++number) {
        if (static_cast<double>(number) == value) {
            return node->domNode;
        }
    }
    return nullptr;
}

void VisActivity::update(const DrawContext& ctx) {
    if (step_) {
        const double value = step_->getShownValue();
        const int32_t state = step_->getState();
        // Without evaluated_, a first value and state of 0 would equal the initial fields and mark
        // nothing.
        if (!evaluated_ || value != lastValue_ || state != lastState_) {
            evaluated_ = true;
            lastValue_ = value;
            lastState_ = state;
            setActVisNode(handle_, nodeOfStep(step_->getValue()), 0);
            repaint(ctx);
        }
    }
    serveRedraw(ctx);
}
