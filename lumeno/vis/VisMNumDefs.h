#pragma once

// The definitions of multi-element charts: a trend chart of the recorded histories, a spider
// chart of the current values against their limits, and a chart that an outside display control
// shows. They exist only as built-in definitions.

#include "lumeno/vis/VisDef.h"

#include <cstdint>
#include <string_view>

class VisMNum;

class VisMNumDef : public VisDef {
public:
    VisMNumDef(std::string_view name, int16_t hasControls) : VisDef(name, 13, 0), hasControls(hasControls) {}

    virtual platform::Rect getRect(VisMNum* chart);
    virtual void drawStatic(platform::Dc& dc, VisMNum* chart);
    virtual void drawChart(platform::Dc& dc, VisMNum* chart);
    virtual void restart(platform::Dc& dc, VisMNum* chart);
    virtual void start(VisMNum* chart);
    virtual void stop(VisMNum* chart);
    virtual int onClick(VisMNum* chart, int32_t x, int32_t y, int key);

    // 1 when a chart of the definition makes zoom and scroll controls.
    int16_t hasControls;
};

class VisMNumDefHisto : public VisMNumDef {
public:
    VisMNumDefHisto(std::string_view name, int16_t textHeight) : VisMNumDef(name, 1), textHeight(textHeight) {}

    // The inverse of the chart's background, set at every drawing.
    int32_t axisColor = 0;
    // Places the unit label.
    int16_t textHeight;
    // While set the chart part draws everything; set by every static drawing.
    int32_t firstDrawing = 1;
};

class VisMNumDefSpider : public VisMNumDef {
public:
    VisMNumDefSpider(std::string_view name, int32_t valueColor, int32_t webFillColor, int32_t limitColor,
                     int32_t outlineColor)
        : VisMNumDef(name, 0), valueColor(valueColor), webFillColor(webFillColor), limitColor(limitColor),
          outlineColor(outlineColor) {}

    int32_t valueColor;
    int32_t webFillColor;
    int32_t limitColor;
    int32_t outlineColor;
};

class VisMNumDefOcx : public VisMNumDef {
public:
    // The control's kind text is not kept: both controls behave the same.
    VisMNumDefOcx(std::string_view name, std::string_view /*controlKind*/) : VisMNumDef(name, 0) {}
};
