#pragma once

// The documentation's diagrams drawn by the diagram library of the run.

#include "lumeno/export/ActivityDocOutput.h"

class StavioDocDrawer final : public DiagramDocDrawer {
public:
    int build(const DomElement& element) override;
    platform::Size draw(int handle, platform::Dc& dc) override;
};
