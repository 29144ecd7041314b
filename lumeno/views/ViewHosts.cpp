#include "lumeno/views/ViewHosts.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ModulMenus.h"
#include "lumeno/views/ViewInputState.h"

#include <string>

namespace {

SurfaceView* viewIn(const std::map<std::string, SurfaceView*>& views, std::string_view name) {
    const auto found = views.find(std::string(name));
    return found != views.end() ? found->second : nullptr;
}

} // namespace

IconViewHost* iconHostOf(SurfaceView* view) {
    return view ? view->viewState().iconViews : nullptr;
}

ViewHosts::ViewHosts(SurfaceView& view, ViewState& state) : view_(view), state_(state) {
    state.iconViews = this;
    state.elemFields = this;
}

bool ViewHosts::savedPlacement(Modul* modul, std::string_view surfaceName, platform::Rect& frame) {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    if (::openModulSurface(modul, surfaceName, Surface::SURFACE_VIS, &left, &top, &width, &height,
                           modul ? modul->isDebugView : 0) != 1) {
        return false;
    }
    frame = {left, top, left + width, top + height};
    return true;
}

void ViewHosts::openModulSurface(Modul* modul, std::string_view surfaceName, const platform::Rect& frame) {
    if (!modul) {
        return;
    }
    if (SurfaceView* open = viewIn(modul->views, surfaceName); open && open->window()) {
        open->window()->raiseFrame();
        return;
    }
    const std::string name(surfaceName);
    SurfaceView* opened = openSurfaceView(modul->getName().c_str(), modul, name, Surface::SURFACE_VIS);
    if (opened && opened->window()) {
        opened->window()->setFramePlacement(frame);
    }
}

void ViewHosts::showElementMenu(VisObj* object, platform::Point at) {
    // The element menu opens where the right button went down in this view.
    if (const CCustomView* custom = view_.customView()) {
        at = custom->lastRightClick();
    }
    showMenu(elementMenuEntries(currentMenuFacts(), elementMenuFactsOf(object)), at);
}

void ViewHosts::showModulMenu(Modul* modul, platform::Point at) {
    if (modul) {
        showMenu(modulMenuEntries(currentMenuFacts()), at);
    }
}

void ViewHosts::showMenu(const std::vector<MenuEntry>& entries, platform::Point at) {
    ViewWindow* window = view_.window();
    if (!window) {
        reportNotDone("a pop-up menu (no window)");
        return;
    }
    // What runs while the menu is open must not leave the operator a different access level.
    const int16_t level = elementState().accessLevel;
    window->popupMenu(menuItems(entries, hostMenuTexts()), at);
    elementState().accessLevel = level;
}

void ViewHosts::showModulInfo(Modul* modul) {
    if (modul) {
        ::showModulInfo(*modul);
    }
}

IconViewHost* ViewHosts::ownWindow(Modul* modul, std::string_view surfaceName, int16_t type) {
    if (!modul) {
        return nullptr;
    }
    return iconHostOf(viewIn(type == Surface::SIGNAL ? modul->signalViews : modul->views, surfaceName));
}

IconViewHost* ViewHosts::numberedWindow(Modul* modul, int16_t number) {
    if (!modul || number < 1 || number > static_cast<int16_t>(modul->numberedViews.size())) {
        return nullptr;
    }
    return iconHostOf(modul->numberedViews[static_cast<std::size_t>(number - 1)]);
}

void ViewHosts::openSignalView(Modul* /*modul*/, std::string_view /*surfaceName*/) {
    reportNotDone("the module's signal view");
}

void ViewHosts::updateViews() {
    if (Modul* modul = view_.getModulPtr()) {
        modul->getRoot()->updateViews();
    }
}

std::unique_ptr<SpinControl> ViewHosts::makeSpinControl(const platform::Rect& rect) {
    ViewWindow* window = view_.window();
    return window ? window->makeSpinControl(rect) : nullptr;
}

void ViewHosts::addTool(int32_t id, const platform::Rect& rect, std::u16string_view text) {
    state_.toolTips.add(id, rect, text);
}

void ViewHosts::updateTool(int32_t id, const platform::Rect& rect, std::u16string_view text) {
    state_.toolTips.update(id, rect, text);
}

platform::Point ViewHosts::scrollPosition() const {
    const Modul* modul = view_.getModulPtr();
    return modul ? platform::Point{modul->viewGeometry.horOffset, modul->viewGeometry.vertOffset} : platform::Point{};
}
