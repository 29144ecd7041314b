#pragma once

// The simple nodes of a state machine: states, sub-machines, their entry and exit points,
// choices and end states.

#include "stavio/diagram/C_Tracker.h"

#include <memory>
#include <string>
#include <vector>

class DiagramRoot;

// A TRANSITION child of `source`'s element: read with `source` as its source and handed to the root.
void readTransitionChild(const DomElement& child, C_Tracker* source, DiagramRoot& root);
// Every TRANSITION child of `element`, in document order.
void readTransitionChildren(const DomElement& element, C_Tracker* source, DiagramRoot& root);

// The texts of a state's text block: "Entry/ ", "Do/ " and "Exit/ " lines, drawn below a rule
// when there are any.
struct StateTexts {
    std::vector<std::u16string>* entry;
    std::vector<std::u16string>* during;
    std::vector<std::u16string>* exit;
    std::size_t count() const { return entry->size() + during->size() + exit->size(); }
};
// Adds an ENTER, DURING or EXIT child's description; false for any other child.
// What states and unit states share: a rounded box with a kind marker, a name, a description and
// a block of entry, do and exit texts.
class StateBoxNode : public C_Tracker {
public:
    StateTexts texts() { return {&entryTexts, &doTexts, &exitTexts}; }

    std::u16string name;
    std::u16string description;
    platform::Color background = 0;
    std::int32_t historyKind = 0;
    std::vector<std::u16string> entryTexts;
    std::vector<std::u16string> doTexts;
    std::vector<std::u16string> exitTexts;

protected:
    // "Name", "Desc", "Type" and "BkCol"; registers the name.
    void readHeadingOf(const DomElement& element, DiagramRoot& root);
    // Places the box (of width x height without a stored size), keeps it tall enough for its text
    // block, fills it, draws the marker and the name and description lines; answers the text box
    // below them.
    platform::Rect drawBox(std::int32_t x, std::int32_t y, platform::Dc& dc, std::int32_t width, std::int32_t height);
};

class StateNode final : public StateBoxNode {
public:
    std::int32_t smNodeType() const override { return smState; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;
};

class EntryPointNode;
class ExitPointNode;
class TransitionNode;

class SubMachineNode final : public C_Tracker {
public:
    std::int32_t smNodeType() const override { return smSubMachine; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;
    // Places and draws its entry and exit points on its border, once every node of the diagram
    // has its place: each on the top or bottom border, whichever faces the other ends of its
    // transitions, left or right of the name as they lie; none on another, on the name or on the
    // symbol, and each point's name outside the box beside its circle, away from its lines.
    void drawPoints(const std::vector<std::unique_ptr<TransitionNode>>& links, platform::Dc& dc);

    std::vector<std::unique_ptr<EntryPointNode>> entryPoints;
    std::vector<std::unique_ptr<ExitPointNode>> exitPoints;
    std::u16string name;
    platform::Color background = 0;
    // Where its name was drawn in the last drawing; empty without a name.
    platform::Rect nameRect{};
};

// Entry and exit points share their reading and placing; only the cross and the default place
// tell them apart.
class ConnectionPointNode : public C_Tracker {
public:
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;
    // Whether it belongs to a sub-machine, which places it on its own border.
    bool onSubMachine() const { return parent && parent->smNodeType() == smSubMachine; }

    std::u16string name;
    // Where its name was drawn in the last drawing; empty when no name was drawn.
    platform::Rect nameRect{};

protected:
    virtual bool isExit() const = 0;

private:
    // A point named "<node>.<point>" sits on the border of the node registered under <node>.
    platform::Rect dottedPlace(const platform::Rect& stored, bool positioned) const;

    const DiagramRoot* root_ = nullptr;
};

class EntryPointNode final : public ConnectionPointNode {
public:
    std::int32_t smNodeType() const override { return smEntryPoint; }

protected:
    bool isExit() const override { return false; }
};

class ExitPointNode final : public ConnectionPointNode {
public:
    std::int32_t smNodeType() const override { return smExitPoint; }

protected:
    bool isExit() const override { return true; }
};

class ChoiceNode final : public C_Tracker {
public:
    std::int32_t smNodeType() const override { return smChoice; }
    void read(const DomElement& element, DiagramRoot& root);
    // The diamond of a branch.
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
    std::u16string description;
};

class EndStateNode final : public C_Tracker {
public:
    std::int32_t smNodeType() const override { return smEndState; }
    // Every end state is named "Endpoint", so a transition reaches the one read last.
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
};

bool readStateText(const DomElement& child, StateTexts texts);
void drawStateTexts(platform::Dc& dc, platform::Rect& box, const StateTexts& texts);
// Name line (bold, centred) and the description in brackets (normal, left).
void drawTitleLines(platform::Dc& dc, platform::Rect& box, std::u16string_view name, std::u16string_view description);
// Height that shows every line of a block of `lines` text lines under a name and a description.
constexpr std::int32_t textBlockHeight(std::size_t lines) {
    return static_cast<std::int32_t>(lines + 2) * 18 + 10;
}
// An entry or exit point, of a sub-machine or of the machine itself.
bool isConnectionPoint(const C_Tracker& node);
// A point of a sub-machine is a circle of this diameter centred on the sub-machine's border.
constexpr std::int32_t connectionPointSize = 14;
// The room a sub-machine's point takes along the border: the circle and its name beside it.
constexpr std::int32_t pointSlotWidth(std::int32_t nameWidth) {
    return connectionPointSize + 2 + nameWidth + 6;
}
// How far the sub-machine symbol in the bottom-right corner keeps the points from the right edge.
constexpr std::int32_t subMachineSymbolRoom = 44;
// The diamond of a branch or choice with its description centred in it ("\n" breaks a line).
void drawDiamond(platform::Dc& dc, const platform::Rect& rect, std::u16string_view description);
