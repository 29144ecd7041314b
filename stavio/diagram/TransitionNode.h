#pragma once

// An arrow between two nodes of a diagram: a state machine's TRANSITION or an activity's FLOW,
// from the node whose element holds it to the node that its "NewState" names, with bend points
// and a label. Its rectangle is its label's, so a hit on a transition is a hit on its label.

#include "stavio/diagram/C_Tracker.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class DiagramRoot;

class TransitionNode : public C_Tracker {
public:
    std::int32_t smNodeType() const override { return smTransition; }
    // Reads the element's texts, bend points ("X1"/"Y1", "X2"/"Y2" ... up to the first missing
    // or empty X) and label colour.
    void read(const DomElement& element, const DiagramRoot& root);
    // The description, and the condition in brackets on a line of its own when it is shown.
    std::u16string labelText() const;

    std::u16string desc;
    std::u16string cond;
    std::u16string targetName;
    platform::Color labelColour = 0;
    bool showCond = true;
    C_Tracker* source = nullptr; // not owned
    C_Tracker* target = nullptr; // not owned; resolved once the diagram is read
    std::vector<platform::Point> bendPoints;
    // The top-left corner of the label where the diagram's layout put it; none before a layout.
    std::optional<platform::Point> labelAt;
};

// The pen of a transition or flow: red and 3 pixels wide while it is active.
platform::Pen linkPen(const DiagramRoot& root, const C_Tracker& link);
// The label rectangle of `extent` at the link's stored offset ("x", "y") from `reference`, which
// becomes the link's origin; a missing offset counts as -1.
platform::Rect labelAtStoredOffset(TransitionNode& link, platform::Point reference, platform::Size extent);
// The label text in `format` on the label colour.
void drawLabel(platform::Dc& dc, const platform::Rect& label, std::u16string_view text, platform::Color background,
               std::uint32_t format);

// Pair key (target id << 16 | source id) to the next offset of parallel arrows, for one drawing.
using PairOffsets = std::map<std::uint32_t, std::int32_t>;

// Draws a transition or flow whose source and target are both known and different, and answers
// the bottom-right corner of its label.
platform::Point drawTransition(platform::Dc& dc, TransitionNode& link, PairOffsets& pairOffsets,
                               const DiagramRoot& root);
