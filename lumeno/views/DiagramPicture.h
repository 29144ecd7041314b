#pragma once

// The base of the pictures of a debug view's diagram surfaces: a state machine or an activity
// drawn by the diagram library, laid out once when the picture is made. It keeps the zoom that its
// window was given and first fits a large diagram into a window of moderate size.

#include "lumeno/surface/VisObj.h"

#include <memory>

class DomElement;

// What both pictures share: the diagram's handle and size, the fit into a first window, the zoom
// and the isotropic drawing.
class DiagramPicture : public VisObj {
public:
    // The window first shows at most this much of a diagram at zoom 100.
    static constexpr int32_t fitWidth = 800;
    static constexpr int32_t fitHeight = 600;
    static constexpr double zoomLimitHigh = 1000.0;
    static constexpr double zoomLimitLow = 10.0;

    // Builds the diagram of `element` (none: the picture stays empty).
    explicit DiagramPicture(std::shared_ptr<const DomElement> element);

    // The size at the current zoom: the diagram's own size times fit factor x 100 / zoom.
    void getExtent(int16_t& cx, int16_t& cy) override;
    // The diagram across the context's whole device, scaled by the fit factor and the zoom.
    void drawStatic(const DrawContext& ctx) override;
    int onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) override;
    platform::Rect getRect(const ViewState& view) override;
    void setDiagramZoom(double zoom) override;

    // A larger zoom value shows the diagram smaller; each step stops at its limit.
    void zoomStepUp();
    void zoomStepDown();

    // Measures the diagram by drawing it once; a diagram larger than 800 x 600 is fitted into that.
    void measureAndFit();

    int getHandle() const { return handle_; }
    const DomElement* getElement() const { return element_.get(); }
    // The diagram's size fitted into the first window (rounded up); the drawing keeps the
    // diagram's own size, so that a fit is never applied twice.
    platform::Size getDiagramSize() const;
    double getFitFactor() const { return fitFactor_; }
    double getZoom() const { return zoom_; }

protected:
    // Asks the view to draw the picture again; a picture drawn without a view has nothing to ask.
    static void repaint(const DrawContext& ctx);
    // Serves a redraw that a zoom change asked for.
    void serveRedraw(const DrawContext& ctx);

    int handle_ = 0;
    std::shared_ptr<const DomElement> element_;
    int32_t size_[2] = {0, 0};
    int16_t redraw_ = 0;
    double fitFactor_ = 1.0;
    double zoom_ = 100.0;
};
