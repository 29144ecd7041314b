// A module's side of its views: the surface lookups that the views ask, the drawing of a surface
// into a view's context, and the keys pressed in a view.

#include "lumeno/model/Modul.h"

#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/VisObj.h"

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
    if (isCursorKey(virtualKey, modelKey)) {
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
    // Digits, letters and the keys between them are their own codes.
    return virtualKey >= 48 && virtualKey <= 122 && modelKey == virtualKey;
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
    Surface* surface = findSurface(type, name);
    if (surfaces_) {
        ctx.view.surface = surface;
    }
    VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
    if (!first) {
        return;
    }
    first->drawConnections(ctx);
    first->evalConditions(ctx.view);
    // The HTML documentation shows an emulated display as a picture of its own.
    const bool skipDisplayObjects = skipDisplays != 0 && hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML);
    for (VisObj* object = first; object; object = object->nextVisible()) {
        if (!object->getVisible() || (skipDisplayObjects && object->getType() == VisType::Display)) {
            continue;
        }
        object->drawStatic(ctx);
    }
}

void Modul::updateViews() {
    for (Modul* child = firstChild_.get(); child; child = child->getNext()) {
        child->updateViews();
    }
    if (debugView) {
        debugView->updateViews();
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
