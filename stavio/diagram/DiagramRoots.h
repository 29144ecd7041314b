#pragma once

// The root of a diagram built from a state machine or an activity of the model: the names its
// nodes registered, its transitions or flows, the highlight that the simulation sets, and the
// extent of its last drawing.

#include "stavio/diagram/ActivityNodes.h"
#include "stavio/diagram/CompositeNodes.h"
#include "stavio/diagram/StateMachineNodes.h"
#include "stavio/diagram/TransitionNode.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DiagramRoot : public C_Tracker {
public:
    // Numbers the nodes of the diagram read next from 2 on; the root itself is 0.
    DiagramRoot();

    virtual void read(const DomElement& element) = 0;
    // Lays out and draws every node 20 pixels below the origin (room for the title), each framed
    // when it is active.
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    void registerName(const std::u16string& name, C_Tracker* nodeToName);
    // Whether the element is highlighted: in the active set, or the last one set either way.
    bool isActive(const DomElement* element) const;
    // A red frame on the node's rectangle when its element is active.
    void frameIfActive(platform::Dc& dc, const C_Tracker& child) const;
    void extend(std::int32_t x, std::int32_t y);
    // Each transition's or flow's target from its "NewState"; null when no node has that name.
    void resolveTargets();
    // The nodes in the order they are drawn (for listing them).
    virtual std::vector<C_Tracker*> nodesInDrawingOrder() const = 0;

    const DomElement* activeNode = nullptr;
    const DomElement* activeNode2 = nullptr;
    std::u16string name;
    std::u16string desc;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    // What the layout placed, margins included; every drawing extends to it. Empty before a layout.
    platform::Size layoutExtent;
    platform::Color bkColour = platform::rgb(255, 255, 255);
    platform::Color globalColour = 0;
    std::map<std::u16string, C_Tracker*, std::less<>> nameMap;
    // The transitions (state machine) or flows (activity), in the order they were read.
    std::vector<std::unique_ptr<TransitionNode>> links;
    std::vector<const DomElement*> activeSet;

protected:
    void readNameAndDesc(const DomElement& element);

private:
    // Draws one node at the diagram's origin, grows the extent by it and frames it when active.
    void drawTopLevel(C_Tracker& child, std::int32_t originX, std::int32_t originY, platform::Dc& dc);
    // Grows the extent by the node and every node it holds, as drawn, red frame included.
    void extendByDrawn(const C_Tracker& node);
};

class StateMachineDiagram final : public DiagramRoot {
public:
    std::int32_t smNodeType() const override { return smStateMachine; }
    void read(const DomElement& element) override;
    C_Tracker* hitTest(std::int32_t x, std::int32_t y) override;
    C_Tracker* findTracker(const DomElement* element) override;
    std::vector<C_Tracker*> nodesInDrawingOrder() const override;

    std::vector<std::unique_ptr<StateNode>> states;
    std::vector<std::unique_ptr<UnitStateNode>> unitStates;
    std::vector<std::unique_ptr<SubMachineNode>> subMachines;
    std::vector<std::unique_ptr<EntryPointNode>> entryPoints;
    std::vector<std::unique_ptr<ExitPointNode>> exitPoints;
    std::vector<std::unique_ptr<EndStateNode>> endStates;
    std::vector<std::unique_ptr<ChoiceNode>> choices;
};

class ActivityDiagram final : public DiagramRoot {
public:
    std::int32_t actNodeType() const override { return actActivity; }
    void read(const DomElement& element) override;
    C_Tracker* hitTest(std::int32_t x, std::int32_t y) override;
    C_Tracker* findTracker(const DomElement* element) override;
    std::vector<C_Tracker*> nodesInDrawingOrder() const override;

    std::vector<std::unique_ptr<ActionNode>> actions;
    std::vector<std::unique_ptr<BranchNode>> branches;
    std::vector<std::unique_ptr<LabelNode>> labels;
    std::vector<std::unique_ptr<StartNode>> starts;
    std::vector<std::unique_ptr<EndNode>> ends;
};

// Asks `nodes` front to back and answers the first non-null answer of `ask`.
template <typename List, typename Ask> C_Tracker* firstAnswer(const List& nodes, Ask ask) {
    for (const auto& child : nodes) {
        if (C_Tracker* found = ask(*child)) {
            return found;
        }
    }
    return nullptr;
}

// The first non-null answer of `ask` over the lists, in their order.
template <typename Ask, typename... Lists> C_Tracker* firstAnswerIn(Ask ask, const Lists&... lists) {
    C_Tracker* found = nullptr;
    ((found = found ? found : firstAnswer(lists, ask)), ...);
    return found;
}

// The nodes of the lists, list after list.
template <typename... Lists> std::vector<C_Tracker*> listNodes(const Lists&... lists) {
    std::vector<C_Tracker*> nodes;
    (
        [&] {
            for (const auto& child : lists) {
                nodes.push_back(child.get());
            }
        }(),
        ...);
    return nodes;
}

// Makes a node of type T below `parent`, lets it read `element` and appends it to `list`.
template <typename T, typename Root>
T& readChild(std::vector<std::unique_ptr<T>>& list, C_Tracker* parent, const DomElement& element, Root& root) {
    auto child = std::make_unique<T>();
    child->parent = parent;
    T& made = *child;
    list.push_back(std::move(child));
    made.read(element, root);
    return made;
}

// The reader of a child element that makes a node of the list's type below `parent`.
template <typename T, typename Root>
std::function<void(const DomElement&)> childInto(std::vector<std::unique_ptr<T>>& list, C_Tracker* parent, Root& root) {
    return [&list, parent, &root](const DomElement& child) { readChild(list, parent, child, root); };
}
