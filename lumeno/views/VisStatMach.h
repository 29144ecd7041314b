#pragma once

// The picture of a state machine on a debug view's surface (type 31): the machine's diagram with
// the active state of the machine and of each of its unit states framed in red, as the machine's
// state elements report them.

#include "lumeno/views/DiagramPicture.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

class Element;

class VisStatMach : public DiagramPicture {
public:
    static constexpr std::size_t maxStateElements = 10;

    // `machine` is the MACHINE element as the model keeps it.
    explicit VisStatMach(std::shared_ptr<const DomElement> machine);

    // Marks the states that the state elements name, once one of them changed.
    void update(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::StatMach; }
    // Measures the diagram and fits it (see measureAndFit), then passes the call on.
    void fitDiagram(CWnd* window) override;
    // The element whose value names a state of the machine (the first one names the machine's
    // own); at most ten are kept. `chain` is the module's first element, where the state elements
    // of unit states are found.
    using VisObj::setActiveNode;
    void setActiveNode(Element* element, Element* chain);

    std::size_t stateElementCount() const { return count_; }
    Element* stateElement(std::size_t index) const { return index < count_ ? states_[index] : nullptr; }
    // The active node of each machine and unit state, by its name.
    const std::map<std::string, const DomElement*>& currentNodes() const { return current_; }

    std::string context;

private:
    // Searches `parent`'s states for the one `text` names, notes it in the current nodes and goes
    // on into an active unit state or region; false when none matched.
    bool searchActiveState(std::string_view text, const DomElement& parent);
    // The value text of the state element of `machine`'s unit state `state`; empty without one.
    std::string unitStateText(std::string_view machine, std::string_view state) const;

    std::array<Element*, maxStateElements> states_{};
    Element* chain_ = nullptr;
    std::size_t count_ = 0;
    std::array<double, maxStateElements> lastValues_{};
    std::array<int32_t, maxStateElements> lastStates_{};
    std::map<std::string, const DomElement*> current_;
    std::map<std::string, const DomElement*> previous_;
    // The first update marks what the values name even when none changed since the picture was
    // made, so the picture shows the state from the start.
    bool evaluated_ = false;
};
