// A module's windows: where the views of its surfaces open, from the window states of the last
// run and the surfaces' own settings.

#include "lumeno/model/ModulWindows.h"

#include "interfaces/CLang.h"
#include "lumeno/model/BoxModules.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/SurfaceDescription.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

int16_t openModulSurface(Modul* modul, std::string_view surfaceNumber, int16_t type, int16_t* left, int16_t* top,
                         int16_t* width, int16_t* height, int16_t moduleView) {
    if (!modul) {
        return 0;
    }
    Surface* surface = modul->findSurface(type, surfaceNumber);
    const bool autoOpen = surface && surface->autoOpen;
    const WindowStateKey key{modul->getCName(), std::string(surfaceNumber), type, moduleView};
    const auto giveOut = [&](const WindowStateRect& rect) {
        *left = rect.left;
        *top = rect.top;
        *width = static_cast<int16_t>(rect.right - rect.left);
        *height = static_cast<int16_t>(rect.bottom - rect.top);
    };
    WindowStateList& list = windowStateList();
    // A state recorded in this run (a view closed and opened again) wins over the file's.
    if (WindowState* state = findWindowState(list.head.get(), key)) {
        giveOut({state->left, state->top, state->right, state->bottom, state->zoom});
        state->setOpen(1);
        return 1;
    }
    const std::optional<WindowStateEntry> entry = findWindowStateEntry(list.fileText, key);
    if (!entry) {
        return 0;
    }
    if (entry->hasZoom && surface && surface->getFirstVisObj()) {
        surface->getFirstVisObj()->setDiagramZoom(entry->rect.zoom);
    }
    const bool open = entry->open || autoOpen;
    storeWindowState(key, entry->rect, open ? 1 : 0);
    giveOut(entry->rect);
    return open ? 1 : 2;
}

bool hasDebugViewStates() {
    const WindowStateList& list = windowStateList();
    for (const WindowState* state = list.head.get(); state; state = state->next.get()) {
        if (state->moduleView != 0) {
            return true;
        }
    }
    // A key line of the file ends in the module-view flag: "Modul, ...: Root_Pump, 0, 0, 1".
    constexpr std::string_view keyMark = "ModulView:";
    const std::string_view text = list.fileText;
    for (std::size_t at = text.find(keyMark); at != std::string_view::npos; at = text.find(keyMark, at + 1)) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view key = text.substr(at, end - at);
        const std::size_t comma = key.rfind(',');
        if (comma != std::string_view::npos && platform::atoiC(key.substr(comma + 1)) != 0) {
            return true;
        }
    }
    return false;
}

bool isBoxModul(const Modul* modul) {
    const RunModel& model = runModel();
    return modul && (modul == model.aboutBox || modul == model.vdmBox);
}

ModulWindowState& modulWindowState() {
    return RunBinding<ModulWindowState>::current();
}

std::string Modul::composeViewTitle(std::string_view surfaceNumber, std::string_view appended) {
    std::string title;
    Modul* named = this;
    if (isDebugView != 0) {
        const bool energy = surfaceNumber.find("Energy") != std::string_view::npos;
        const CLang* menu = hostMenuTexts();
        const std::u16string prefix = menu ? menu->getText(energy ? "EnergyView" : "ModulDebug") : std::u16string();
        title += platform::utf16ToWindows1252(prefix);
        title += ": ";
        if (outer_) {
            named = outer_;
        }
    }
    std::string name = named->getFullNameNarrow(systemSettings().viewOption != 0 ? 3 : 4);
    // A module without a description would give its window an empty caption (a debug view's
    // "Module debug: " with nothing behind it), which tells the windows apart by nothing: its
    // instance path names it instead.
    if (name.empty()) {
        name = named->getFullNameNarrow(1);
    }
    title += name;
    if (!outer_) {
        std::u16string info = platform::windows1252ToUtf16(title);
        info.resize(std::min<std::size_t>(info.size(), 99));
        modulWindowState().rootInfo = std::move(info);
    }
    title += appended;
    return title;
}

std::string surfaceViewTitle(Modul& modul, std::string_view surfaceNumber) {
    if (modul.isDebugView != 0 || isBoxModul(&modul)) {
        return modul.composeViewTitle(surfaceNumber, "");
    }
    return modul.composeViewTitle(surfaceNumber, ": " + std::string(surfaceNumber));
}

namespace {

// The simulation library learns of each embedded display a module got.
void announceDisplay(const EmbDisplay& display, const std::string& instance) {
    const SimNewScreenFn newScreen = simEntries().NewScreen;
    if (hasMode(MODE_EXPORT_CTR) || !newScreen) {
        return;
    }
    newScreen(static_cast<int16_t>(display.number), static_cast<int16_t>(display.sy), static_cast<int16_t>(display.sx),
              static_cast<int16_t>(display.expBmp), instance.c_str(), 0);
}

} // namespace

void Modul::assignEmbDisplay() {
    EmbDisplays& displays = runEmbDisplays();
    // A module, then the walk of its next sibling, then that of its first sub-module: the siblings
    // of a chain come before all their sub-modules, whose chains follow from the last sibling's.
    std::vector<Modul*> chain;
    for (Modul* modul = this; modul; modul = modul->getNext()) {
        chain.push_back(modul);
        if (modul->embDisplay || modul->arraySize != 1) {
            continue;
        }
        const std::list<EmbDisplay>& definitions = embDisplayList();
        const EmbDisplay* chosen = nullptr;
        for (const EmbDisplay& definition : definitions) {
            if ((definition.getOwner() && definition.getOwner() == modul->definition_) ||
                (!definition.getOwner() && !modul->outer_)) {
                chosen = &definition;
                break;
            }
        }
        if (!chosen && !definitions.empty() && displays.displays.empty()) {
            chosen = &definitions.front();
        }
        if (chosen) {
            const int32_t number = displays.maxNumber() + 1;
            EmbDisplay& copy = displays.addDisplay(chosen->numberedCopy());
            copy.number = number;
            announceDisplay(copy, modul->getName());
            modul->setEmbDisplay(&copy);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->firstChild_) {
            (*it)->firstChild_->assignEmbDisplay();
        }
    }
}

void recordSurfaceViewState(SurfaceView& view, const platform::Rect& placement, double zoom) {
    Modul* modul = view.getModulPtr();
    if (!modul) {
        return;
    }
    recordViewWindowState({modul->getCName(), view.getSurfaceLabel(), view.getSurfaceType(), modul->isDebugView},
                          {static_cast<int16_t>(placement.left), static_cast<int16_t>(placement.top),
                           static_cast<int16_t>(placement.right), static_cast<int16_t>(placement.bottom), zoom});
}

// --- Opening views ------------------------------------------------------------------------------

namespace {

// Views are made in the running modes and in the exports that draw surfaces; the controller and
// picture exports alone make none.
constexpr uint16_t modesWithViews =
    MODE_VISUALIZE | MODE_EXPORT_JAVA | MODE_EXPORT_XML | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_SIMULATE;
// The frame's size is corrected at most this often until its client area has the surface's size.
constexpr int sizeCorrections = 5;
// The documentation's pictures of state machines and signals are this wide and high.
constexpr int32_t docPictureSize = 2000;

bool isSet(int32_t value) {
    return value != Surface::notSet;
}

// The frame of a view: with a saved size at the saved place; else as large as the surface's objects
// (surface y grows upwards, so the lowest point at -400 gives a frame 450 high).
platform::Rect frameRect(int32_t x, int32_t y, int32_t width, int32_t height, platform::Rect surface) {
    if (width != 0 && height != 0) {
        return {x, y, x + width, y + height};
    }
    platform::Rect rect = surface;
    rect.left = 0;
    if (rect.top < 0) {
        rect.bottom += rect.top;
        rect.top = 0;
    }
    rect.bottom = 50 - rect.bottom;
    rect.right += 20;
    return rect;
}

// The surface's own place and size, the frame corrected until its client area has the size asked.
// A size the last run saved is the operator's and stays as it was: the surface's own size is that of
// a window opened for the first time.
void placeFrame(ViewWindow& window, platform::Rect& rect, const Surface& surface, bool savedSize) {
    if (isSet(surface.posX)) {
        if (!isSet(surface.sizeX)) {
            rect.right += surface.posX - rect.left;
        }
        rect.left = surface.posX;
    }
    if (isSet(surface.posY)) {
        const int32_t top = std::abs(surface.posY);
        if (!isSet(surface.sizeY)) {
            rect.bottom += top - rect.top;
        }
        rect.top = top;
    }
    window.setFramePlacement(rect);
    const bool sizeX = !savedSize && isSet(surface.sizeX) && surface.sizeX != 0;
    const bool sizeY = !savedSize && isSet(surface.sizeY) && surface.sizeY != 0;
    for (int pass = 0; pass < sizeCorrections; ++pass) {
        const platform::Size client = window.clientSize();
        if ((!sizeX || client.cx == surface.sizeX) && (!sizeY || client.cy == std::abs(surface.sizeY))) {
            break;
        }
        const platform::Rect frame = window.framePlacement();
        const int32_t borderX = (frame.right - frame.left) - client.cx;
        const int32_t borderY = (frame.bottom - frame.top) - client.cy;
        if (sizeX) {
            rect.right = rect.left + surface.sizeX + borderX;
        }
        if (sizeY) {
            rect.bottom = rect.top + std::abs(surface.sizeY) + borderY;
        }
        window.setFramePlacement(rect);
    }
    if (surface.topmost) {
        window.raiseFrame();
    }
}

// The emulated display of the module on the view that hosts it, and the documentation's pictures
// of its state machines and signals there.
void makeEmbeddedDisplay(SurfaceView& view, const EmbDisplay& display) {
    ModulWindowState& windows = modulWindowState();
    if (!windows.displays) {
        return;
    }
    const bool html = hasMode(MODE_EXPORT_HTML);
    const DisplayRequest request{html ? 0 : display.number,
                                 display.sx,
                                 display.sy,
                                 display.zoom,
                                 html,
                                 display.expBmp,
                                 display.fbmPath,
                                 display.bkCol,
                                 display.fgCol,
                                 display.bh,
                                 display.bitsPerPixel,
                                 systemSettings().dtdOption};
    windows.displays->make_display(view, request);
    windows.displays->make_smdoku(view, docPictureSize, docPictureSize);
    windows.displays->make_signaldoku(view, docPictureSize, docPictureSize);
}

// A window without a saved place opens where the window area put its new frame, the next place
// of its cascade, rather than over the others at the area's corner.
platform::Rect atNewFramePlace(const ViewWindow& window, platform::Rect rect) {
    const platform::Rect offered = window.framePlacement();
    return {rect.left + offered.left, rect.top + offered.top, rect.right + offered.left, rect.bottom + offered.top};
}

void showWideSurface(ViewWindow& window, const platform::Rect& rect) {
    if (systemSettings().desktopWidth < rect.right) {
        window.showScrollBar(ViewWindow::Bar::Horizontal, true);
    }
}

} // namespace

SurfaceView* Modul::openView(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& surfaceName) {
    SurfaceView* view = nullptr;
    if (const auto open = views.find(surfaceName); open != views.end()) {
        view = open->second;
    }
    // The documentation shows a surface as a new window draws it: an open one is made anew. Its
    // window ends after the work under way, so it leaves the table now.
    if (view && hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML) && view->DestroyWindow()) {
        views.erase(surfaceName);
        view = nullptr;
    }
    if (!view && hasMode(modesWithViews)) {
        const std::string title = surfaceViewTitle(*this, surfaceName);
        view = openSurfaceView(title.c_str(), this, surfaceName, Surface::SURFACE_VIS);
        if (!view) {
            return nullptr;
        }
        views[surfaceName] = view;
        if (embDisplay && !mainView) {
            mainView = view;
            makeEmbeddedDisplay(*view, *embDisplay);
        }
        Surface* surface = findSurface(Surface::SURFACE_VIS, surfaceName);
        VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
        ViewState& state = view->viewState();
        platform::Rect extent = first ? first->getAbsRect(state) : platform::Rect{};
        if (isBoxModul(this)) {
            extent.bottom -= 30;
        }
        setWindowHeight(static_cast<int16_t>(extent.bottom), surfaceName);
        setWindowWidth(static_cast<int16_t>(extent.right), surfaceName);
        const bool placeGiven = x != nextFramePlace && y != nextFramePlace;
        platform::Rect rect = frameRect(placeGiven ? x : 0, placeGiven ? y : 0, width, height, extent);
        if (ViewWindow* window = view->window()) {
            // Only a place and size of the last run are the operator's; any other window opens at
            // the next place of the window area.
            const bool savedSize = placeGiven && width != 0 && height != 0;
            if (!savedSize) {
                rect = atNewFramePlace(*window, rect);
            }
            if (surface) {
                placeFrame(*window, rect, *surface, savedSize);
                if (!surface->sizeable) {
                    window->fixFrameSize();
                }
            }
            showWideSurface(*window, rect);
            if (isBoxModul(this)) {
                const int32_t shift = systemSettings().desktopWidth / 2 - (rect.right - rect.left) / 2;
                rect = {rect.left + shift, rect.top + 200, rect.right + shift, rect.bottom + 200};
                window->removeSystemMenu();
            }
            window->setFramePlacement(rect);
        }
        if (first && systemSettings().getTooltipMode() > 0) {
            first->addTooltip(state, 0, 0);
        }
        if (first && modulWindowState().interactiveOpen && outer_) {
            first->runEnterActions(this);
        }
        platform::Dc* picture = view->backBuffer();
        const std::optional<DrawContext> ctx =
            picture ? std::optional<DrawContext>(DrawContext{state, *picture}) : std::nullopt;
        for (VisObj* object = first; object; object = object->getNext()) {
            object->startChart();
            object->openChart(ctx ? &*ctx : nullptr);
        }
    }
    const auto open = views.find(surfaceName);
    if (open == views.end() || !open->second) {
        return nullptr;
    }
    if (ViewWindow* window = open->second->window()) {
        window->raiseFrame();
    }
    return open->second;
}

void Modul::openNumberedView(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& surfaceName) {
    const int32_t n = platform::atoiC(surfaceName);
    Surface* surface = findSurface(Surface::SURFACE_VIS, surfaceName);
    VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
    if (n < 1 || n > static_cast<int32_t>(numberedViews.size()) || !first) {
        return;
    }
    SurfaceView*& slot = numberedViews[static_cast<std::size_t>(n - 1)];
    if (!slot && hasMode(modesWithViews)) {
        const std::string title = composeViewTitle(surfaceName, surfaceName);
        slot = openSurfaceView(title.c_str(), this, surfaceName, Surface::SURFACE_VIS);
        if (!slot) {
            return;
        }
        first->fitDiagram(nullptr);
        const platform::Rect extent = first->getAbsRect(slot->viewState());
        platform::Rect rect;
        if (width > 0 && height > 0) {
            rect = {0, 0, width, height};
            slot->setFensterhoehe(static_cast<int16_t>(height - 50), surfaceName, true);
            slot->setFensterbreite(static_cast<int16_t>(width - 20), surfaceName, true);
        } else {
            rect = {0, 0, extent.right + 50, 50 - extent.bottom};
            slot->setFensterhoehe(static_cast<int16_t>(rect.bottom), surfaceName, true);
            slot->setFensterbreite(static_cast<int16_t>(rect.right), surfaceName, true);
        }
        if (ViewWindow* window = slot->window()) {
            showWideSurface(*window, rect);
            window->setFramePlacement({x, y, x + rect.right, y + rect.bottom});
        }
    }
    if (slot && slot->window()) {
        slot->window()->raiseFrame();
    }
}

SurfaceView* Modul::openSignalView(int32_t x, int32_t y, int32_t width, int32_t height, std::string surfaceName) {
    ModulWindowState& windows = modulWindowState();
    if (surfaceName.empty()) {
        std::vector<SurfaceChoice::Entry> entries;
        for (Surface* s = surfaces_.get(); s; s = s->getNext()) {
            if (s->getType() == Surface::SIGNAL) {
                entries.push_back({s->getName(), shownSurfaceDescription(*this, *s)});
            }
        }
        if (entries.size() == 1) {
            surfaceName = entries.front().name;
        } else if (entries.size() > 1) {
            if (windows.signalChoice) {
                surfaceName = windows.signalChoice->choose("SigSelect", entries);
            } else if (!windows.noChoiceReported) {
                windows.noChoiceReported = true;
                errHandler().send(ErrHandler::Severity::Warning,
                                  {ErrHandler::freeText, "No main program: a signal surface could not be chosen"}, "");
            }
        }
    }
    if (const auto open = signalViews.find(surfaceName); open != signalViews.end() && open->second) {
        if (ViewWindow* window = open->second->window()) {
            window->raiseFrame();
        }
        return open->second;
    }
    Surface* surface = findSurface(Surface::SIGNAL, surfaceName);
    VisObj* first = surface ? surface->getFirstVisObj() : nullptr;
    if (!first || !hasMode(modesWithViews)) {
        return nullptr;
    }
    const std::string title = composeViewTitle(surfaceName, "");
    SurfaceView* view = openSurfaceView(title.c_str(), this, surfaceName, Surface::SIGNAL);
    if (!view) {
        return nullptr;
    }
    signalViews[surfaceName] = view;
    const platform::Rect extent = first->getAbsRect(view->viewState());
    view->setFensterhoehe(static_cast<int16_t>(extent.bottom), surfaceName, false);
    view->setFensterbreite(static_cast<int16_t>(extent.right), surfaceName, false);
    platform::Rect rect = frameRect(x, y, width, height, extent);
    if (ViewWindow* window = view->window()) {
        if (width == 0 || height == 0) {
            rect = atNewFramePlace(*window, rect);
        }
        showWideSurface(*window, rect);
        window->setFramePlacement(rect);
    }
    return view;
}

Modul* Modul::getDebugView() {
    if (!debugView && debugViewPending) {
        debugViewPending = 0;
        if (const auto& make = modulWindowState().debugViewMaker) {
            make(*this);
        }
    }
    return debugView.get();
}

void Modul::openStartViews() {
    ModulWindowState& windows = modulWindowState();
    // Only a debug view that was open at the end of the last run, or placed in this one, can open
    // now: without any such state the debug views stay unbuilt.
    const bool debugViewsPlaced = hasDebugViewStates();
    std::vector<Modul*> pending{this};
    // The module's surfaces, then the walk of its next sibling, its debug view and its first
    // sub-module; a stack keeps that order without nesting.
    while (!pending.empty()) {
        Modul* modul = pending.back();
        pending.pop_back();
        if (!isBoxModul(modul)) {
            for (Surface* surface = modul->surfaces_.get(); surface; surface = surface->getNext()) {
                windows.interactiveOpen = false;
                modul->openIfMarked(*surface);
                windows.interactiveOpen = true;
            }
        }
        Modul* debug = debugViewsPlaced ? modul->getDebugView() : modul->debugView.get();
        for (Modul* next : {modul->firstChild_.get(), debug, modul->next_.get()}) {
            if (next) {
                pending.push_back(next);
            }
        }
    }
}

void Modul::openIfMarked(Surface& surface) {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    const std::string& name = surface.getName();
    const int16_t found = openModulSurface(this, name, surface.getType(), &left, &top, &width, &height, isDebugView);
    if (found != 1 && !surface.autoOpen) {
        return;
    }
    if (surface.getType() == Surface::SURFACE_VIS) {
        if (opensNumbered(*this, name)) {
            openNumberedView(left, top, width, height, name);
        } else {
            openView(left, top, width, height, name);
        }
    } else if (surface.getType() == Surface::SIGNAL) {
        openSignalView(left, top, width, height, name);
    }
}

bool opensNumbered(const Modul& modul, std::string_view surface) {
    return modul.isDebugView != 0 && surface != "0" && surface.find("Energy") == std::string_view::npos;
}

void Modul::forgetView(SurfaceView* view) {
    for (SurfaceView*& numbered : numberedViews) {
        if (numbered == view) {
            numbered = nullptr;
        }
    }
}

int16_t Modul::isSurfaceEmpty(std::string_view surface, int16_t type) const {
    return findFirstVisObj(type, surface) ? 0 : 1;
}

Modul* Modul::findModulWithSurface(int16_t type, std::string_view surface) {
    for (Modul* modul = this; modul; modul = modul->outer_) {
        if (modul->findSurface(type, surface)) {
            return modul;
        }
    }
    return nullptr;
}

void Modul::applyVisLanguage() {
    if (systemSettings().getTooltipMode() <= 0) {
        return;
    }
    for (Modul* modul = this; modul; modul = modul->next_.get()) {
        if (modul->surfaces_) {
            modul->surfaces_->applyLanguage(modul->views);
        }
        if (modul->firstChild_) {
            modul->firstChild_->applyVisLanguage();
        }
    }
}

void Modul::applyScrollOffset(int16_t type, std::string_view surfaceName) {
    Surface* surface = findSurface(type, surfaceName);
    if (surface && (viewGeometry.horPos != 0 || viewGeometry.vertPos != 0)) {
        surface->addTooltips(views, static_cast<int16_t>(-viewGeometry.horOffset),
                             static_cast<int16_t>(-viewGeometry.vertOffset));
    }
}
