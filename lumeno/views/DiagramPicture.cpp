/*
 * Draws a diagram made by the diagram library and keeps its scale. The constructor gets the
 * handle, measureAndFit takes the size from a first drawing and derives the fit factor, and
 * drawStatic and getExtent combine that factor with the zoom. A zoom change draws nothing itself:
 * it raises redraw_, which serveRedraw later turns into a repaint.
 */
#include "lumeno/views/DiagramPicture.h"

#include "interfaces/DomElement.h"
#include "lumeno/surface/SurfaceView.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/Stavio.h"

#include <algorithm>
#include <cmath>

DiagramPicture::DiagramPicture(std::shared_ptr<const DomElement> element) : element_(std::move(element)) {
    if (element_) {
        int number = 0;
        if (generateVisSM(&number, element_.get(), 0) == 0) {
            handle_ = number;
            // Laid out as the documentation's picture is; a failed layout keeps the drawing's own.
            layoutVisSM(handle_);
        }
    }
}

void DiagramPicture::getExtent(int16_t& cx, int16_t& cy) {
    // Fit 0.5 at zoom 200 gives 0.25, so a width of 1000 becomes 250; drawStatic uses the
    // reciprocal, 4, for its window extent.
    const double scale = fitFactor_ * 100.0 / zoom_;
    cx = static_cast<int16_t>(static_cast<double>(size_[0]) * scale);
    cy = static_cast<int16_t>(static_cast<double>(size_[1]) * scale);
}

void DiagramPicture::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    const int32_t right = dc.width();
    const int32_t bottom = dc.height();
    const double scale = zoom_ / (fitFactor_ * 100.0);
    const auto windowX = static_cast<int32_t>(right * scale);
    const auto windowY = static_cast<int32_t>(bottom * scale);
    const int saved = dc.saveDc();
    // A tiny device can truncate an extent to 0, which carries no scale; the present mapping then
    // stays.
    if (windowX != 0 && windowY != 0) {
        dc.setMapMode(platform::MapMode::Isotropic);
        dc.setWindowExt(windowX, windowY);
        dc.setViewportExt(right, bottom);
    }
    drawVisSM(handle_, &dc, size_, 1);
    dc.restoreDc(saved);
}

int DiagramPicture::onInput(const DrawContext&, int32_t, int32_t, int32_t) {
    return 0;
}

platform::Rect DiagramPicture::getRect(const ViewState&) {
    const platform::Size fitted = getDiagramSize();
    // Surface y grows upwards from the top edge at 0, so the bottom is the negative height.
    return {0, 0, fitted.cx, -fitted.cy};
}

platform::Size DiagramPicture::getDiagramSize() const {
    return {static_cast<int32_t>(std::ceil(size_[0] * fitFactor_)),
            static_cast<int32_t>(std::ceil(size_[1] * fitFactor_))};
}

void DiagramPicture::setDiagramZoom(double zoom) {
    if (zoom > 0.0) {
        zoom_ = zoom;
    }
    redraw_ = 1;
}

void DiagramPicture::zoomStepUp() {
    // Tested before the step, so 759.375 still goes to 1139.0625 and the next call leaves it
    // there.
    if (zoom_ < zoomLimitHigh) {
        zoom_ *= 1.5;
    }
    redraw_ = 1;
}

void DiagramPicture::zoomStepDown() {
    if (zoom_ > zoomLimitLow) {
        zoom_ *= 2.0 / 3.0;
    }
    redraw_ = 1;
}

void DiagramPicture::measureAndFit() {
    // Measured at 1:1 on a scratch picture: the size does not depend on the window's mapping.
    platform::BitmapResult scratch = platform::Bitmap::create(1, 1);
    if (!scratch.ok()) {
        return;
    }
    platform::Dc dc(scratch.bitmap);
    drawVisSM(handle_, &dc, size_, 1);
    fitFactor_ = 1.0;
    if (size_[0] > fitWidth || size_[1] > fitHeight) {
        // The tighter side decides: 1000 x 1200 gives min(0.8, 0.5) = 0.5, shown as 500 x 600.
        fitFactor_ = std::min(static_cast<double>(fitWidth) / size_[0], static_cast<double>(fitHeight) / size_[1]);
    }
}

void DiagramPicture::repaint(const DrawContext& ctx) {
    if (ctx.view.shownIn) {
        ctx.view.shownIn->redraw();
    }
}

void DiagramPicture::serveRedraw(const DrawContext& ctx) {
    if (redraw_ == 1) {
        // Cleared first, so that a drawing set off by the repaint does not ask for another.
        redraw_ = 0;
        repaint(ctx);
    }
}
