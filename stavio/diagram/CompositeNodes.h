#pragma once

// The containers of a state machine: unit states, which hold states, unit states, sub-machines,
// entry and exit points, concurrent regions and texts; and regions, which hold states, unit
// states and regions. Each lays its children out inside itself, frames the active ones, and
// lets them answer hit tests and lookups before itself.

#include "stavio/diagram/StateMachineNodes.h"

#include <memory>
#include <string>
#include <vector>

class RegionNode;

class UnitStateNode final : public StateBoxNode {
public:
    std::int32_t smNodeType() const override { return smUnitState; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;
    C_Tracker* hitTest(std::int32_t x, std::int32_t y) override;
    C_Tracker* findTracker(const DomElement* element) override;
    // The children in the order they are drawn.
    std::vector<C_Tracker*> children() const;

    DiagramRoot* root = nullptr;
    std::vector<std::unique_ptr<SubMachineNode>> subMachines;
    std::vector<std::unique_ptr<EntryPointNode>> entryPoints;
    std::vector<std::unique_ptr<ExitPointNode>> exitPoints;
    std::vector<std::unique_ptr<StateNode>> states;
    std::vector<std::unique_ptr<UnitStateNode>> unitStates;
    std::vector<std::unique_ptr<RegionNode>> regions;
};

class RegionNode final : public C_Tracker {
public:
    std::int32_t smNodeType() const override { return smRegion; }
    // A region has no name in the name map and takes no transitions.
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;
    C_Tracker* hitTest(std::int32_t x, std::int32_t y) override;
    C_Tracker* findTracker(const DomElement* element) override;
    std::vector<C_Tracker*> children() const;

    std::u16string name;
    std::u16string description;
    DiagramRoot* root = nullptr;
    std::vector<std::unique_ptr<StateNode>> states;
    std::vector<std::unique_ptr<UnitStateNode>> unitStates;
    std::vector<std::unique_ptr<RegionNode>> regions;
};
