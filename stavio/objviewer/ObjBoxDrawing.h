#pragma once

// Marks of the object viewer's class diagram.

#include "platform/Dc.h"

#include <cstdint>

// A diamond filled black with its corners at the middles of the box's edges, from (x, y) to
// (x + width, y + height).
void drawDiamond(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
