#pragma once

// The definitions of multi-element charts: a trend chart of the recorded histories, a spider
// chart of the current values against their limits, and a chart that an outside display control
// shows. They exist only as built-in definitions.

#include "lumeno/fields/VisDef.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Element;
class VisMNum;

class VisMNumDef : public VisDef {
public:
    VisMNumDef(std::string_view name, int16_t hasControls) : VisDef(name, 13, 0), hasControls(hasControls) {}

    virtual platform::Rect getRect(VisMNum* chart);
    virtual void drawStatic(const DrawContext& ctx, VisMNum* chart);
    virtual void drawChart(const DrawContext& ctx, VisMNum* chart);
    virtual void restart(const DrawContext& ctx, VisMNum* chart);
    virtual void start(VisMNum* chart);
    virtual void stop(VisMNum* chart);
    virtual int onClick(ViewState& view, VisMNum* chart, int32_t x, int32_t y, int key);

    // 1 when a chart of the definition makes zoom and scroll controls.
    int16_t hasControls;
};

class VisMNumDefHisto : public VisMNumDef {
public:
    VisMNumDefHisto(std::string_view name, int16_t textHeight) : VisMNumDef(name, 1), textHeight(textHeight) {}

    platform::Rect getRect(VisMNum* chart) override;
    void drawStatic(const DrawContext& ctx, VisMNum* chart) override;
    void drawChart(const DrawContext& ctx, VisMNum* chart) override;
    void restart(const DrawContext& ctx, VisMNum* chart) override;
    int onClick(ViewState& view, VisMNum* chart, int32_t x, int32_t y, int key) override;

    // Reads the chart's points again from the recording over the current view.
    void rebuildPoints(VisMNum* chart);
    // Appends the elements' current values at the cursor time.
    void appendNewPoint(VisMNum* chart);
    // Places the chart's points at their times on the current view, when they were placed under
    // another one (a time zoom or a moved window that read nothing again).
    static void placePointsOnView(VisMNum* chart);
    // "t = 59 sec     ", "t = 1 min     ", ... for a view width in ms.
    static std::string spanLabel(int64_t viewWidth);
    // The record step of a compressed playback view `steps` records wide.
    static int32_t compressedStep(int64_t steps);
    // A record value as a point entry: normalised numbers (5 no value), binary states + 10 (50 no
    // value), texts 200 or 100. `bytes` holds the value in the element's byte size, host order.
    static float pointValue(Element& element, std::span<const uint8_t> bytes);

    // The parts of the chart drawing, in drawing order.
    void drawScales(platform::Dc& dc, VisMNum* chart);
    void drawGrid(platform::Dc& dc, VisMNum* chart);
    void drawAxes(platform::Dc& dc, VisMNum* chart);
    // Every point with `fromStart`, else the newest segment only.
    void drawCurves(platform::Dc& dc, VisMNum* chart, bool fromStart);
    void drawCursor(platform::Dc& dc, VisMNum* chart);
    // The documentation's finished picture: frame, scales, grid, axes and every buffered curve, the
    // time divisions as NS gives them, binary rows from BO, no cursor.
    void drawDocumentation(platform::Dc& dc, VisMNum* chart);

    // Places the unit label.
    int16_t textHeight;
};

class VisMNumDefSpider : public VisMNumDef {
public:
    VisMNumDefSpider(std::string_view name, int32_t valueColor, int32_t webFillColor, int32_t limitColor,
                     int32_t outlineColor)
        : VisMNumDef(name, 0), valueColor(valueColor), webFillColor(webFillColor), limitColor(limitColor),
          outlineColor(outlineColor) {}

    // Around the web, its spokes and the names at their ends.
    platform::Rect getRect(VisMNum* chart) override;
    void drawStatic(const DrawContext& ctx, VisMNum* chart) override;
    void drawChart(const DrawContext& ctx, VisMNum* chart) override;
    // The rectangle of half sizes a and b around the centre.
    virtual platform::Rect halfSizeRect(int32_t a, int32_t b);
    // The angle of element `index` of `count`.
    static double angleOf(std::size_t index, std::size_t count);

    int32_t valueColor;
    int32_t webFillColor;
    int32_t limitColor;
    int32_t outlineColor;
};

class VisMNumDefOcx : public VisMNumDef {
public:
    // The control's kind text is not kept: both controls behave the same.
    VisMNumDefOcx(std::string_view name, std::string_view /*controlKind*/) : VisMNumDef(name, 0) {}

    platform::Rect getRect(VisMNum* chart) override;
    void start(VisMNum* chart) override;
    void stop(VisMNum* chart) override;
};
