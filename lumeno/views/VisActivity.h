#pragma once

// The picture of an activity on a debug view's surface (type 39): the activity's diagram with its
// current step framed in red, as the activity's step element reports it.

#include "lumeno/views/DiagramPicture.h"

#include <cstdint>
#include <string>

class Activity;
class DomElement;
class Element;

class VisActivity : public DiagramPicture {
public:
    // Draws the activity's ACTIVITY element; `activity` gives the nodes a step value names.
    explicit VisActivity(Activity& activity);

    // Marks the node that the step element's value numbers, once the value changed.
    void update(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Activity; }

    // The element whose value numbers the active node; none: nothing is marked.
    void setStepElement(Element* element) { step_ = element; }
    Element* getStepElement() const { return step_; }
    Activity& getActivity() const { return activity_; }
    // The node a step value stands for: the activity's top-level nodes counted from 1 in model
    // order; null for any other value.
    const DomElement* nodeOfStep(double value) const;

    std::string context;

private:
    Activity& activity_;
    Element* step_ = nullptr;
    double lastValue_ = 0.0;
    int32_t lastState_ = 0;
    bool evaluated_ = false;
};
