// A module's side of its views: the surface lookups that the views ask, the drawing of a surface
// into a view's context, and the keys pressed in a view.

#include "lumeno/model/Modul.h"

#include "lumeno/model/BoxModules.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>
#include <vector>

namespace {

// Windows virtual-key codes of the keys that the model's key codes name.
namespace vk {
constexpr int16_t enter = 13;
constexpr int16_t escape = 27;
constexpr int16_t space = 32;
constexpr int16_t left = 37;
constexpr int16_t up = 38;
constexpr int16_t right = 39;
constexpr int16_t down = 40;
constexpr int16_t f1 = 112;
constexpr int16_t f10 = 121;
constexpr int16_t f11 = 122;
constexpr int16_t f12 = 123;
} // namespace vk

// The model's codes of the cursor keys, as the controller's keyboard reports them.
bool isCursorKey(int16_t virtualKey, int16_t modelKey) {
    return (virtualKey == vk::up && modelKey == 328) || (virtualKey == vk::down && modelKey == 336) ||
           (virtualKey == vk::left && modelKey == 331) || (virtualKey == vk::right && modelKey == 333);
}

// Surface units as a view shows them: one unit a pixel, y upwards, the origin moved by the module's
// scroll offsets. The drawing of a view leaves the map mode to its caller.
void applyViewMapping(platform::Dc& dc, const ViewGeometry& geometry, bool withMapMode) {
    if (withMapMode) {
        dc.setMapMode(platform::MapMode::Isotropic);
    }
    dc.setWindowExt(100, 100);
    dc.setWindowOrg(geometry.horOffset, -geometry.vertOffset);
    dc.setViewportExt(100, -100);
}

} // namespace

bool isActionKey(int16_t virtualKey, int16_t modelKey) {
    if (isCursorKey(virtualKey, modelKey)) {
        return true;
    }
    if (virtualKey >= vk::f1 && virtualKey <= vk::f10) {
        // Three ranges of function-key codes, each in key order.
        const int16_t n = virtualKey - vk::f1;
        return modelKey == 315 + n || modelKey == 340 + n || modelKey == 631 + n;
    }
    switch (virtualKey) {
    case vk::enter:
        return modelKey == 13;
    case vk::escape:
        return modelKey == 27;
    case vk::space:
        return modelKey == 32;
    case vk::f11:
        return modelKey == 325;
    case vk::f12:
        return modelKey == 326 || modelKey == 390;
    default:
        return false;
    }
}

bool isElementKey(int16_t virtualKey, int16_t modelKey) {
    // Digits, letters and the keys between them are their own codes.
    if (isCursorKey(virtualKey, modelKey) || (virtualKey >= 48 && virtualKey <= 122 && modelKey == virtualKey)) {
        return true;
    }
    if (virtualKey >= vk::f1 && virtualKey <= vk::f10) {
        return modelKey == 315 + (virtualKey - vk::f1);
    }
    if (virtualKey == vk::f11) {
        return modelKey == 27;
    }
    if (virtualKey == vk::f12) {
        return modelKey == 13 || modelKey == 390;
    }
    return false;
}

Surface* Modul::findSurface(int16_t type, std::string_view name) const {
    return surfaces_ ? surfaces_->findByTypeAndName(type, name) : nullptr;
}

Surface* Modul::findCtrSurface(std::string_view name) const {
    return findSurface(Surface::SURFACE_CTR, name);
}

VisObj* Modul::findFirstVisObj(int16_t type, std::string_view name) const {
    const Surface* surface = findSurface(type, name);
    return surface ? surface->getFirstVisObj() : nullptr;
}

void Modul::callDiagramHook(int16_t type, std::string_view name) {
    if (VisObj* first = findFirstVisObj(type, name)) {
        first->diagram();
    }
}

void Modul::getSurfaceExtent(std::string_view name, int16_t type, int16_t* width, int16_t* height) {
    if (VisObj* first = findFirstVisObj(type, name)) {
        first->getExtent(*width, *height);
    }
}

void Modul::drawSurface(const DrawContext& ctx, std::string_view name, int16_t type) {
    ctx.view.modul = this;
    // A debug module's diagrams are drawn in the view's own mapping; its main and energy surfaces
    // scroll with the module.
    if (!opensNumbered(*this, name)) {
        applyViewMapping(ctx.dc, viewGeometry, false);
    }
    Surface* surface = findSurface(type, name);
    if (surfaces_) {
        ctx.view.surface = surface;
    }
    VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
    if (first) {
        first->drawConnections(ctx);
        first->evalConditions(ctx.view);
    }
    // The HTML documentation shows an emulated display as a picture of its own.
    const bool skipDisplayObjects = skipDisplays != 0 && hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML);
    const PlugInSystem* system = plugInSystem();
    for (VisObj* object = first; object; object = object->nextVisible()) {
        // A protocol download goes on while a large surface is drawn; its progress is let through
        // between two objects.
        if (system && system->getProtocolState() == 1) {
            lumenoHost().handlePendingMessage();
        }
        if (!object->getVisible() || (skipDisplayObjects && object->getType() == VisType::Display)) {
            continue;
        }
        object->drawStatic(ctx);
    }
    if (isBoxModul(this)) {
        if (const auto view = views.find(std::string(name)); view != views.end() && view->second) {
            view->second->setButtonPos();
        }
    }
}

int16_t Modul::printSurface(const DrawContext& ctx) {
    ctx.view.modul = this;
    VisObj* first = findFirstVisObj(Surface::SURFACE_PRINT, "0");
    if (!first) {
        return 0;
    }
    first->evalConditions(ctx.view);
    for (VisObj* object = first; object; object = object->nextVisible()) {
        if (object->getVisible()) {
            object->drawDynamic(ctx);
        }
    }
    return 0;
}

void Modul::clearViews() {
    for (Modul* child = firstChild_.get(); child; child = child->getNext()) {
        child->clearViews();
    }
    if (!surfaces_) {
        return;
    }
    for (const auto& [label, view] : views) {
        platform::Dc* dc = view ? view->backBuffer() : nullptr;
        if (!dc) {
            continue;
        }
        ViewState& state = view->viewState();
        Surface* surface = findSurface(Surface::SURFACE_VIS, label);
        state.modul = this;
        state.surface = surface;
        VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
        if (!first) {
            continue;
        }
        const int saved = dc->saveDc();
        // Drawn where the view shows the surface, scrolled or not: an object drawn at the unscrolled
        // place would stand beside its picture.
        applyViewMapping(*dc, viewGeometry, true);
        const DrawContext ctx{state, *dc};
        first->evalConditions(state);
        bool vanished = false;
        for (VisObj* object = first; object; object = object->getNext()) {
            if (object->visibilityChanged()) {
                if (object->getVisible()) {
                    object->drawStatic(ctx);
                } else {
                    vanished = true;
                }
            }
        }
        // The charts start again from their empty picture.
        for (VisObj* object = first; object; object = object->getNext()) {
            if (object->getVisible()) {
                object->drawChart(ctx);
            }
        }
        dc->restoreDc(saved);
        const platform::Rect changed = dc->takeChanged();
        if (vanished) {
            view->redraw();
        } else if (ViewWindow* window = view->window(); window && !changed.isEmpty()) {
            window->invalidate(&changed);
        }
    }
}

void Modul::setWindowHeight(int16_t height, std::string_view name) {
    if (const auto view = views.find(std::string(name)); view != views.end() && view->second) {
        view->second->setFensterhoehe(height, std::string(name), false);
    }
}

void Modul::setWindowWidth(int16_t width, std::string_view name) {
    if (const auto view = views.find(std::string(name)); view != views.end() && view->second) {
        view->second->setFensterbreite(width, std::string(name), false);
    }
}

void Modul::updateViews() {
    for (Modul* child = firstChild_.get(); child; child = child->getNext()) {
        child->updateViews();
    }
    if (debugView) {
        debugView->updateViews();
    }
    for (const auto& [label, view] : views) {
        if (view) {
            updateViewObjects(*view, findSurface(Surface::SURFACE_VIS, view->getSurfaceLabel()), true, false);
        }
    }
    if (isDebugView) {
        for (std::size_t n = 0; n < numberedViews.size(); ++n) {
            if (SurfaceView* view = numberedViews[n]) {
                updateViewObjects(*view, findSurface(Surface::SURFACE_VIS, std::to_string(n + 1)), false, false);
            }
        }
    }
    if (!surfaces_) {
        return;
    }
    for (const auto& [label, view] : signalViews) {
        if (view) {
            updateViewObjects(*view, findSurface(Surface::SIGNAL, view->getSurfaceLabel()), true, true);
        }
    }
}

void Modul::updateViewObjects(SurfaceView& view, Surface* surface, bool mapped, bool signal) {
    ViewState& state = view.viewState();
    state.modul = this;
    if (surfaces_) {
        state.surface = surface;
    }
    platform::Dc* dc = view.backBuffer();
    if (!dc) {
        return;
    }
    VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
    const int saved = dc->saveDc();
    if (mapped) {
        applyViewMapping(*dc, viewGeometry, true);
    }
    const DrawContext ctx{state, *dc};
    bool appeared = false;
    // The window shows just what the objects drew, each object's pixels as a box of their own, so
    // that a changed value at one corner and one at the other do not bring all between to the
    // screen. What was drawn before and not shown yet goes with them.
    std::vector<platform::Rect> drawn;
    const auto noteDrawn = [&] {
        const platform::Rect box = dc->takeChanged();
        if (!box.isEmpty() && std::none_of(drawn.begin(), drawn.end(), [&](const platform::Rect& shown) {
                return platform::unite(shown, box) == shown;
            })) {
            drawn.push_back(box);
        }
    };
    noteDrawn();
    if (first) {
        first->evalConditions(state);
        noteDrawn();
    }
    if (signal) {
        for (VisObj* object = first; object; object = object->nextVisible()) {
            object->visibilityChanged();
            object->update(ctx);
            noteDrawn();
        }
    } else {
        for (VisObj* object = first; object; object = object->getNext()) {
            // An object that appeared or vanished changes what lies under it: the whole picture is
            // drawn again.
            if (object->visibilityChanged()) {
                appeared = true;
            }
            if (object->getVisible()) {
                object->update(ctx);
                noteDrawn();
            }
        }
    }
    dc->restoreDc(saved);
    if (appeared) {
        view.redraw();
    } else if (ViewWindow* window = view.window()) {
        for (const platform::Rect& box : drawn) {
            window->invalidate(&box);
        }
    }
}

void Modul::updateViewTitles() {
    for (const auto& [label, view] : views) {
        if (!view) {
            continue;
        }
        if (ViewWindow* window = view->window()) {
            window->setFrameTitle(platform::windows1252ToUtf16(surfaceViewTitle(*this, label)));
        }
        view->redraw();
    }
    if (debugView) {
        debugView->updateViewTitles();
    }
    for (Modul* child = firstChild_.get(); child; child = child->getNext()) {
        child->updateViewTitles();
    }
}

void Modul::handleKeyDown(const DrawContext& ctx, int16_t virtualKey, std::string_view name) {
    for (VisObj* object = findFirstVisObj(Surface::SURFACE_VIS, name); object; object = object->getNext()) {
        object->onKeyDown(ctx, this, virtualKey, name);
    }
    getRoot()->updateViews();
}

void Modul::setEmbDisplay(EmbDisplay* display) {
    embDisplay = display;
    for (Modul* child = firstChild_.get(); child; child = child->getNext()) {
        // An independent module and everything below it keep their own display.
        if (child->smType != 1) {
            child->setEmbDisplay(display);
        }
    }
    if (surfaces_) {
        surfaces_->bindEmbDisplays(display);
    }
}
