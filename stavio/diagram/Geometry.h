#pragma once

// The geometry that diagrams are routed and drawn with: turning points, arrow heads, and where a
// line between two rectangles leaves and enters them. The arithmetic is double precision with the
// roundings the stored diagrams were laid out with, so that a diagram lands on the same pixels.

#include "platform/Dc.h"

#include <cstdint>

platform::Point rotatePoint(platform::Point p, platform::Point centre, double angle);
double pointDistance(platform::Point p, std::int32_t x, std::int32_t y);
// Degrees from "down the screen" to the direction from (x1, y1) to (x2, y2), negative to the left;
// 0 when both ends coincide.
std::int32_t arrowAngle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Open head with its tip at (x, y), in the current pen.
void drawArrowHead(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t angle);
// A line with an open head at (x2, y2).
void drawArrowLine(platform::Dc& dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// A line with a closed, white-filled head at (x2, y2).
void drawHollowArrow(platform::Dc& dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

enum BorderCode : std::int32_t { noBorder = 0, bottomBorder = 1, topBorder = 2, leftBorder = 3, rightBorder = 4 };

// Where the line through (x1, y1) and (x2, y2) crosses the border of `rect` within the segment:
// the border's code, the point in `out`. Without a crossing the code is noBorder and `out` holds
// the last point found on a border's extent, or stays as it was.
std::int32_t intersectLineRect(double x1, double y1, double x2, double y2, const platform::Rect& rect,
                               platform::Point& out);
platform::Point centreOf(const platform::Rect& rect);
// The points where the line between the centres leaves `a` and enters `b`; answers their border
// codes as (code of a, code of b).
platform::Point dockingPoints(const platform::Rect& a, const platform::Rect& b, platform::Point& pa,
                              platform::Point& pb);
