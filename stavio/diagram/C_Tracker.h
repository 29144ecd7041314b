#pragma once

// The base of every node of a diagram: the element it was read from, its rectangle of the last
// drawing, its parent and its number, and the seven operations through which a diagram is freed,
// told apart, hit-tested, searched, drawn and placed. Also the drawing that several kinds share.

#include "interfaces/DomElement.h"
#include "platform/Dc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Kinds as smNodeType() answers them (state-machine nodes) ...
enum SmNodeType : std::int32_t {
    smStateMachine = 1,
    smState = 2,
    smUnitState = 3,
    smRegion = 4,
    smTransition = 5,
    smSubMachine = 6,
    smEndState = 7,
    smChoice = 8,
    smEntryPoint = 9,
    smExitPoint = 10,
};
// ... and as actNodeType() answers them (activity nodes); 0 is "not of this diagram kind".
enum ActNodeType : std::int32_t {
    actActivity = 1,
    actAction = 2,
    actBranch = 3,
    actFlow = 4,
    actStart = 5,
    actEnd = 6,
    actLabel = 7,
};

class C_Tracker {
public:
    // Numbered by the run's node counter.
    C_Tracker();
    virtual ~C_Tracker();
    C_Tracker(const C_Tracker&) = delete;
    C_Tracker& operator=(const C_Tracker&) = delete;

    virtual std::int32_t smNodeType() const { return 0; }
    virtual std::int32_t actNodeType() const { return 0; }
    // This node when (x, y) lies in its rectangle (right and bottom edges outside), else null.
    virtual C_Tracker* hitTest(std::int32_t x, std::int32_t y);
    // This node when it was read from `element`, else null.
    virtual C_Tracker* findTracker(const DomElement* element);
    // The plain picture: a hollow rounded box on the rectangle as it stands.
    virtual void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc);
    // "x", "y", "xe", "ye" of the element as left, top, right, bottom; -1 for each that is missing
    // or empty. A diagram that was laid out answers the place the layout gave instead.
    virtual void readPosition(platform::Rect& out) const;

    C_Tracker* parent = nullptr;
    const DomElement* node = nullptr;
    platform::Rect rect{-1, -1, -1, -1};
    // Where the next arrow that enters this node without a route of its own ends, per drawing.
    platform::Point anchor;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::uint16_t nodeId = 0;
    // The place the diagram's layout gave, in the form of the stored one; none before a layout.
    std::optional<platform::Rect> laidOut;

protected:
    void storeOrigin(std::int32_t x, std::int32_t y) {
        originX = x;
        originY = y;
    }
};

// The rectangle of a box-shaped node: its stored place and size, its stored place with the default
// size, or the next place of the layout cursor; the two latter push the cursor down by `height`.
platform::Rect placeBox(const platform::Rect& stored, std::int32_t originX, std::int32_t originY, std::int32_t width,
                        std::int32_t height);

// One line of a node's text block, drawn into `box`, whose top then moves one line down. A box too
// low for the line grows so that the line shows in full.
void drawTextLine(platform::Dc& dc, platform::Rect& box, std::u16string_view text, std::uint32_t format, bool bold);
// The state-kind marker outside the top-left corner (x, y): a black disc with an arc, lettered "H"
// for kind 2 and "H+" for kind 3; nothing for kind 0.
void drawHistoryMarker(platform::Dc& dc, std::int32_t kind, std::int32_t x, std::int32_t y);
// Width of the widest line and the height of all lines (split at line feeds) in the current font.
platform::Size textBlockExtent(platform::Dc& dc, std::u16string_view text);
// A rounded box on `rect` filled with `fill`, in the current pen.
void drawFilledBox(platform::Dc& dc, const platform::Rect& rect, platform::Color fill);
