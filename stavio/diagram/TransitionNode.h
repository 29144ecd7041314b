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
    // The points its line ran through in the last drawing, first end to last; empty when it drew
    // no line between two nodes.
    std::vector<platform::Point> drawnPath;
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

// Where a link between two different nodes leaves and enters them without bend points: on the
// borders facing each other, at a diamond's corner, the two directions between the same nodes
// 20 pixels apart. `shift` moves the label off the middle and `format` aligns it.
struct LinkEnds {
    platform::Point from;
    platform::Point to;
    std::int32_t fromBorder = 0;
    std::int32_t toBorder = 0;
    std::int32_t shift = 0;
    std::uint32_t format = 0;
};
LinkEnds straightEnds(const C_Tracker& source, const platform::Rect& sourceRect, const C_Tracker& target,
                      const platform::Rect& targetRect, PairOffsets& pairOffsets);
// The points the link's line runs through, first end to last, given its straight ends.
std::vector<platform::Point> linkPath(const TransitionNode& link, const platform::Rect& sourceRect,
                                      const platform::Rect& targetRect, const LinkEnds& ends);

// Draws a transition or flow whose source and target are both known and different, and answers
// the bottom-right corner of its label.
platform::Point drawTransition(platform::Dc& dc, TransitionNode& link, PairOffsets& pairOffsets,
                               const DiagramRoot& root);
