// The module's side of its views: what their windows draw and show.

#include "lumeno/model/Modul.h"

#include "lumeno/surface/Surface.h"
#include "lumeno/surface/ViewState.h"
#include "platform/Dc.h"

void Modul::drawSurface(const DrawContext& ctx, std::string_view name, int16_t type) {
    Surface* surface = surfaces_ ? surfaces_->findByTypeAndName(type, name) : nullptr;
    // A debug module's diagrams and the energy surfaces are drawn in the view's own mapping.
    if (!(isDebugView && name != "0" && name.find("Energy") == std::string::npos)) {
        ctx.dc.setWindowExt(100, 100);
        ctx.dc.setViewportExt(100, -100);
        ctx.dc.setWindowOrg(viewGeometry.horOffset, -viewGeometry.vertOffset);
    }
    if (!surface) {
        return;
    }
    ctx.view.modul = this;
    ctx.view.surface = surface;
    for (VisObj* object = surface->getFirstVisObj(); object; object = object->nextVisible()) {
        if (object->getVisible()) {
            object->drawStatic(ctx);
        }
    }
}

void Modul::updateViewTitles() {
    for (SurfaceView* view : openViews().views) {
        view->redraw();
    }
}
