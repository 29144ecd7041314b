#pragma once

// The nodes of an activity: actions, branches, connector labels, the start and end points, and
// the flows between them. The root owns them all; a flow is read by the node it leaves.

#include "stavio/diagram/TransitionNode.h"

#include <string>
#include <vector>

class DiagramRoot;

class ActionNode final : public C_Tracker {
public:
    std::int32_t actNodeType() const override { return actAction; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
    std::u16string desc;
    platform::Color fillColour = 0;
    std::int32_t actionKind = 0;
    std::vector<std::u16string> codeLines;
};

class BranchNode final : public C_Tracker {
public:
    std::int32_t actNodeType() const override { return actBranch; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
    std::u16string desc;
};

// A connector: a circle with its description, where flows leave the page and come back.
class LabelNode final : public C_Tracker {
public:
    std::int32_t actNodeType() const override { return actLabel; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
    std::u16string desc;
};

// Always named "Start"; reads the flows it starts.
class StartNode final : public C_Tracker {
public:
    std::int32_t actNodeType() const override { return actStart; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
};

// Named "End" unless its Name attribute names it otherwise, as the model names it; reads the flows
// it holds, as the model does.
class EndNode final : public C_Tracker {
public:
    std::int32_t actNodeType() const override { return actEnd; }
    void read(const DomElement& element, DiagramRoot& root);
    void draw(std::int32_t originX, std::int32_t originY, platform::Dc& dc) override;

    std::u16string name;
};

class FlowNode final : public TransitionNode {
public:
    std::int32_t smNodeType() const override { return 0; }
    std::int32_t actNodeType() const override { return actFlow; }
};
