/*
 * Answers what module icons, click handling and element fields ask of a view, either from the view
 * and its state or by passing the request to the window-opening functions. The constructor enters
 * the object in the view state under both of its roles, and iconHostOf reads it back from there.
 * Finding another window therefore runs from the module's view tables over the view and its state
 * to that view's host. Both pop-up menus pass through showMenu.
 */
#include "lumeno/views/ViewHosts.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ModulMenus.h"
#include "lumeno/views/ViewCommands.h"
#include "lumeno/views/ViewInputState.h"

#include <string>

namespace {

// Uses find rather than indexing, so asking for an unknown name adds no null entry to the module's
// table.
SurfaceView* viewIn(const std::map<std::string, SurfaceView*>& views, std::string_view name) {
    const auto found = views.find(std::string(name));
    return found != views.end() ? found->second : nullptr;
}

} // namespace

IconViewHost* iconHostOf(SurfaceView* view) {
    return view ? view->viewState().iconViews : nullptr;
}

// The state holds plain pointers to this object, so it must live as long as the state may use
// them.
ViewHosts::ViewHosts(SurfaceView& view, ViewState& state) : view_(view), state_(state) {
    state.iconViews = this;
    state.elemFields = this;
}

void ViewHosts::openModulSurface(Modul* modul, std::string_view surfaceName) {
    openModulWindow(modul, std::string(surfaceName));
}

// The point passed in is used only when the view has no custom view.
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
        errHandler().send(ErrHandler::Severity::Log, "A view without a window shows no pop-up menu\r\n");
        return;
    }
    // What runs while the menu is open must not leave the operator a different access level.
    const int16_t level = elementState().accessLevel;
    window->popupMenu(menuItems(entries, hostMenuTexts()), at);
    elementState().accessLevel = level;
}

// The global qualifier on the call is needed because this member hides the free function of the
// same name.
void ViewHosts::showModulInfo(Modul* modul) {
    if (modul) {
        ::showModulInfo(*modul);
    }
}

// Signal views have a table of their own, so the type decides where the name is looked up; any
// type but SIGNAL searches the ordinary views. An unknown name ends as null through iconHostOf.
IconViewHost* ViewHosts::ownWindow(Modul* modul, std::string_view surfaceName, int16_t type) {
    if (!modul) {
        return nullptr;
    }
    return iconHostOf(viewIn(type == Surface::SIGNAL ? modul->signalViews : modul->views, surfaceName));
}

// Numbers count from 1 while the vector counts from 0. With three views, 1 to 3 are accepted and 3
// reads index 2; 0 and 4 give null, as does a slot holding no view.
IconViewHost* ViewHosts::numberedWindow(Modul* modul, int16_t number) {
    if (!modul || number < 1 || number > static_cast<int16_t>(modul->numberedViews.size())) {
        return nullptr;
    }
    return iconHostOf(modul->numberedViews[static_cast<std::size_t>(number - 1)]);
}

void ViewHosts::openSignalView(Modul* modul, std::string_view surfaceName) {
    openSignalWindow(modul, std::string(surfaceName));
}

// The update starts at the root of the module tree, not at this view's own module.
void ViewHosts::updateViews() {
    if (Modul* modul = view_.getModulPtr()) {
        modul->getRoot()->updateViews();
    }
}

std::unique_ptr<SpinControl> ViewHosts::makeSpinControl(const platform::Rect& rect) {
    ViewWindow* window = view_.window();
    return window ? window->makeSpinControl(rect) : nullptr;
}

// Tool tips go into the view state, so unlike the spin buttons they need no window.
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
