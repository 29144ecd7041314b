/*
 * Shows one surface, chosen by module, number and type, in a window or without one.
 * createCustomView leaves that choice in the shared open-views record, where the constructor picks
 * it up; OnCreate then registers the view, and SetModul binds it again. Drawing goes into an
 * off-screen buffer from which OnPaint copies, so the buffer has to be drawn before the window is
 * invalidated. Sizes and scroll positions live in a ViewGeometry that belongs either to the view
 * or to its module, and SizeUpdate and scrollTo turn them into the offsets used for drawing.
 */
#include "lumeno/views/CCustomView.h"

#include "fundel/Fundel.h"
#include "interfaces/CCreateView.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/model/SurfacePicture.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/DiagramPicture.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>

namespace {

// The two boxes that the model loader makes for every project.
bool isAboutBox(const Modul* modul) {
    return modul && modul->getName() == "AboutBox_";
}

bool isBoxModul(const Modul* modul) {
    return isAboutBox(modul) || (modul && modul->getName() == "VDMBox_");
}

// Surfaces that a debug module's views keep in their own geometry: all but the main surface and
// the energy surfaces.
bool keepsOwnGeometry(const std::string& number, bool moduleView) {
    // In a debug module "1" keeps its own geometry, while "0" and a number containing "Energy" use
    // the module's.
    return moduleView && number != "0" && number.find("Energy") == std::string::npos;
}

// The exports that open views to document or export what they show, with or without a display.
constexpr uint16_t windowlessModes = MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_EXPORT_XML | MODE_EXPORT_JAVA;

// The maker of views in the exports, which document surfaces without a display: the main
// program's maker is asked for a window first; where it makes none, the view draws all the same,
// as a window's view does, and is kept until the run ends, before the model, with this maker.
class ExportViewMaker : public CCreateView {
public:
    explicit ExportViewMaker(std::unique_ptr<CCreateView> host) : host_(std::move(host)) {}
    CCustomView* createView(const char* title) override {
        // A null host_ counts as a maker that makes no window, so the view below is made.
        if (CCustomView* view = host_ ? host_->createView(title) : nullptr) {
            return view;
        }
        CCustomView& view = *windowless_.emplace_back(std::make_unique<CCustomView>());
        // No window exists to trigger this call, which registers the view and builds its object
        // list.
        view.OnCreate();
        return &view;
    }

private:
    std::unique_ptr<CCreateView> host_;
    // Ended before the main program's maker.
    std::list<std::unique_ptr<CCustomView>> windowless_;
};

bool isDebugModul(const Modul* modul) {
    return modul && modul->isDebugView != 0;
}

// The union of every object's rectangle on the module's first surface, its bottom lowered by 30;
// none when that surface has no objects.
std::optional<platform::Rect> boxObjectsRect(Modul& modul, ViewState& view) {
    Surface* first = modul.getFirstSurface();
    if (!first || !first->getFirstVisObj()) {
        return std::nullopt;
    }
    platform::Rect rect = surfaceObjectBox(*first, view);
    // Surface y grows upwards, so a smaller bottom lies lower; the strip gained keeps the close
    // button, which setButtonPos places at this edge, clear of the objects.
    rect.bottom -= 30;
    return rect;
}

std::u16string closeButtonText() {
    return dlgTexts().getText("Schliessen");
}

} // namespace

CCustomView::CCustomView() {
    const OpenViews::HandOver& handOver = openViews().handOver;
    modul_ = handOver.modul;
    number_ = handOver.number;
    type_ = handOver.type;
    state_.shownIn = this;
    state_.modul = modul_;
    // The lookup goes through modul_, number_ and type_, which have to be set by now;
    // chooseBackground depends on them too.
    state_.surface = getSurfacePtr();
    chooseBackground();
}

CCustomView::~CCustomView() {
    OpenViews& views = openViews();
    // OnClose2 may have taken the view off the list already; removing it again then finds nothing.
    views.views.remove(this);
    if (views.focusRectOwner == this) {
        views.focusRectOwner = nullptr;
        views.hasFocusRect = false;
    }
    if (!modul_) {
        return;
    }
    if (VisObj* first = firstObject()) {
        // The exit actions come before resetState, so they still meet the state the objects had
        // while shown.
        first->runExitActions(modul_);
        first->resetState();
    }
    const auto forget = [this](std::map<std::string, SurfaceView*>& map) {
        const auto entry = map.find(number_);
        // Another view may be entered under the same number by now; its entry stays.
        if (entry == map.end() || entry->second != this) {
            return false;
        }
        map.erase(entry);
        return true;
    };
    // The numbered slots are searched only when neither map held this view. A slot is set to null
    // rather than removed, which keeps the others at their places.
    if (!forget(modul_->views) && !forget(modul_->signalViews)) {
        for (SurfaceView*& numbered : modul_->numberedViews) {
            if (numbered == this) {
                numbered = nullptr;
            }
        }
    }
    if (modul_->mainView == this) {
        modul_->mainView = nullptr;
    }
}

// --- Life of the window --------------------------------------------------------------------------

void CCustomView::attachWindow(ViewWindow* window) {
    window_ = window;
}

int CCustomView::OnCreate() {
    if (isBoxModul(modul_)) {
        if (const std::optional<platform::Rect> rect = boxObjectsRect(*modul_, state_)) {
            surfaceRect_ = *rect;
            // setButtonPos does nothing while closeButton_ holds no value, so an empty rectangle
            // goes in before the real place is worked out.
            closeButton_ = platform::Rect{};
            if (window_) {
                window_->placeCloseButton(*closeButton_, closeButtonText(), false);
            }
            setButtonPos();
        }
    }
    openViews().views.push_front(this);
    buildObjectList();
    if (window_) {
        window_->showScrollBar(ViewWindow::Bar::Horizontal, false);
        window_->showScrollBar(ViewWindow::Bar::Vertical, false);
        // One timer is enough for all views, because OnTimer goes through the whole list of open
        // ones.
        if (modul_ && modul_->getName() == "Root") {
            window_->startTimer(topmostTimer, topmostPeriodMs);
        }
    }
    return 0;
}

void CCustomView::SetModul(Modul* modul, std::string number, int16_t type) {
    modul_ = modul;
    number_ = std::move(number);
    type_ = type;
    state_.modul = modul_;
    // Looked up with the new binding, so that drawing does not go on with the surface of the
    // previous one.
    state_.surface = getSurfacePtr();
    if (VisObj* first = firstObject()) {
        first->diagram();
    }
    // The view last bound names the module that printing and the CSV export take, except while the
    // preview shows the one it took.
    const PlugInSystem* system = plugInSystem();
    if (modul_ && !(system && system->isPreviewOpen())) {
        openViews().printModul = modul_;
    }
    chooseBackground();
}

void CCustomView::chooseBackground() {
    // White for signal surfaces and diagrams, else the model's, unless the surface names its own.
    background_ = (type_ == Surface::SIGNAL || hasOwnGeometry()) ? platform::rgb(255, 255, 255)
                                                                  : systemSettings().backgroundColor;
    if (const Surface* surface = getSurfacePtr(); surface && surface->backgroundColour != Surface::notSet) {
        background_ = static_cast<platform::Color>(surface->backgroundColour);
    }
}

bool CCustomView::DestroyWindow() {
    // The main surface refuses to close while its frame has no title. A view without a window is
    // not refused, as the test of window_ fails first.
    if (number_ == "0" && type_ == Surface::SURFACE_VIS && window_ && window_->frameTitle().empty()) {
        return false;
    }
    if (window_) {
        window_->destroy();
        return true;
    }
    // A window ends after the work under way; a view without one is no longer open from here and
    // is freed when the run ends, so that whoever holds it meanwhile holds a live view.
    OnClose2();
    return true;
}

void CCustomView::OnDestroy() {
    // Only the recording of the window state leaves the About box out; the charts below are
    // handled for it as well.
    if (!isAboutBox(modul_)) {
        const platform::Rect placement = window_ ? window_->framePlacement() : platform::Rect{};
        // A diagram picture keeps the zoom it was left with; every other view records the plain scale.
        const auto* picture = dynamic_cast<const DiagramPicture*>(firstObject());
        const double zoom = picture ? picture->getZoom() : 100.0;
        if (const auto& record = openViews().recordWindowState) {
            record(*this, placement, zoom);
        }
    }
    if (!modul_ || !modul_->getFirstSurface()) {
        return;
    }
    Surface* shown = modul_->getFirstSurface()->findByTypeAndName(Surface::SURFACE_VIS, number_);
    const std::filesystem::path folder = FDgetProjectFolder();
    for (VisObj* object = shown ? shown->getFirstVisObj() : nullptr; object; object = object->getNext()) {
        if (auto* chart = dynamic_cast<VisMNum*>(object)) {
            chart->saveSettings(folder);
        } else if (auto* full = dynamic_cast<FullViewSource*>(object)) {
            // Charts seen through a full view belong to the chain of another surface, so that
            // chain is walked too.
            for (VisObj* inner = full->shownSurface() ? full->shownSurface()->getFirstVisObj() : nullptr; inner;
                 inner = inner->getNext()) {
                if (auto* innerChart = dynamic_cast<VisMNum*>(inner)) {
                    innerChart->saveSettings(folder);
                }
            }
        }
        // stopChart is not passed along the chain, so each object needs its own call; a chart has
        // saved its settings by then.
        object->stopChart();
    }
}

void CCustomView::OnMove2(int32_t /*x*/, int32_t /*y*/) {
    openViews().viewMoved = true;
}

void CCustomView::OnClose2() {
    openViews().views.remove(this);
}

void CCustomView::OnMDIActivate(int32_t /*activate*/, void* /*activated*/, void* /*deactivated*/) {}

int CCustomView::OnMouseActivate() {
    OpenViews& views = openViews();
    if (views.modulActivated && modul_) {
        views.modulActivated(modul_);
    }
    return 1;
}

void CCustomView::beforeMessage() {
    OpenViews& views = openViews();
    // While the left button is down the view may still be dragged. viewMoved stays set meanwhile,
    // and a later message updates the titles once, however many moves came before.
    if ((modeFlags() & MODES_RUNNING) == 0 || !views.viewMoved || (window_ && window_->leftButtonDown())) {
        return;
    }
    views.viewMoved = false;
    if (modul_) {
        modul_->getRoot()->updateViewTitles();
    }
}

// --- What the view shows ---------------------------------------------------------------------------

Surface* CCustomView::getSurfacePtr() const {
    Surface* first = modul_ ? modul_->getFirstSurface() : nullptr;
    return first ? first->findByTypeAndName(type_, number_) : nullptr;
}

VisObj* CCustomView::firstObject() const {
    const Surface* surface = getSurfacePtr();
    return surface ? surface->getFirstVisObj() : nullptr;
}

const char* CCustomView::GetModulDesc() const {
    if (!modul_) {
        return "unknown module";
    }
    // description_ keeps the converted text alive: the pointer returned is good until the next
    // call or the end of the view.
    description_ = platform::utf16ToWindows1252(modul_->getDesc());
    return description_.c_str();
}

std::u16string CCustomView::toolTipAt(platform::Point point) const {
    const ViewToolTips::Tool* tool = state_.toolTips.at(point);
    return tool ? tool->text : std::u16string();
}

bool CCustomView::hasOwnGeometry() const {
    return isDebugModul(modul_) && keepsOwnGeometry(number_, true);
}

ViewGeometry* CCustomView::geometry() {
    // Null is answered only without a module; scrollTo relies on this when it later uses modul_
    // without a test of its own.
    if (!modul_) {
        return nullptr;
    }
    return hasOwnGeometry() ? &own_ : &modul_->viewGeometry;
}

void CCustomView::buildObjectList() {
    objects_.clear();
    Surface* first = modul_ ? modul_->getFirstSurface() : nullptr;
    // Asks for SURFACE_VIS rather than type_; where the module has no such surface of this number,
    // the list stays empty.
    const Surface* shown = first ? first->findByTypeAndName(Surface::SURFACE_VIS, number_) : nullptr;
    if (shown) {
        collectVisObjsOfSurface(*shown, [](const Surface& surface) { return surface.getFirstVisObj(); }, objects_);
    }
}

// --- Geometry and scrolling ------------------------------------------------------------------------

int16_t CCustomView::getFensterbreite(const std::string& number, bool moduleView) const {
    if (!modul_) {
        return 0;
    }
    // currentWidth_ is this view's copy of the width last set through it, so it stays the same
    // when another view writes the module's geometry.
    return keepsOwnGeometry(number, moduleView) ? own_.width : currentWidth_;
}

int16_t CCustomView::getFensterhoehe(const std::string& number, bool moduleView) const {
    if (!modul_) {
        return 0;
    }
    return keepsOwnGeometry(number, moduleView) ? own_.height : currentHeight_;
}

void CCustomView::setFensterbreite(int16_t value, const std::string& number, bool moduleView) {
    if (!modul_) {
        return;
    }
    (keepsOwnGeometry(number, moduleView) ? own_ : modul_->viewGeometry).width = value;
    currentWidth_ = value;
}

void CCustomView::setFensterhoehe(int16_t value, const std::string& number, bool moduleView) {
    if (!modul_) {
        return;
    }
    (keepsOwnGeometry(number, moduleView) ? own_ : modul_->viewGeometry).height = value;
    currentHeight_ = value;
}

// Answers 1 when the surface exceeds the client area on at least one axis, even if no offset
// changed. With a client area of 600 by 500 and a surface of 1000 by 400 only the horizontal bar
// is shown, and the answer is 1.
int16_t CCustomView::SizeUpdate(int16_t cx, int16_t cy) {
    // A nested pass leaves this true at its end. The outer pass then finds it true after changing
    // the bars and does not store its own cx and cy, which are out of date.
    sizePassDone_ = false;
    int16_t result = 0;
    if (modul_ && cx > 0 && cy > 0) {
        const bool moduleView = isDebugModul(modul_);
        const int16_t width = getFensterbreite(number_, moduleView);
        if (width != unmanagedWidth) {
            // Showing or hiding a bar sizes the client area again, which can run a nested pass;
            // the nested pass saw the final client size, so its sizes stand.
            if (window_) {
                window_->showScrollBar(ViewWindow::Bar::Horizontal, cx < width);
                // The height may be held as a negative number, so its absolute value is compared,
                // here and in calcVertpos.
                window_->showScrollBar(ViewWindow::Bar::Vertical, cy < std::abs(getFensterhoehe(number_, moduleView)));
            }
            if (!sizePassDone_) {
                ViewGeometry& g = *geometry();
                g.clientWidth = cx;
                g.clientHeight = cy;
            }
            const int16_t horizontal = calcHorpos();
            const int16_t vertical = calcVertpos();
            result = (horizontal == 1 || vertical == 1) ? 1 : 0;
        }
    }
    sizePassDone_ = true;
    return result;
}

int16_t CCustomView::calcHorpos() {
    if (!modul_) {
        return 0;
    }
    ViewGeometry& g = *geometry();
    const int32_t extent = hasOwnGeometry() ? g.width : getFensterbreite(number_, isDebugModul(modul_));
    if (g.clientWidth >= extent) {
        // Only the offset is cleared. horPos stays, so the old place returns when the client area
        // shrinks again.
        g.horOffset = 0;
        return 0;
    }
    // horPos is a percentage of the part that does not fit: an extent of 1000, a client width of
    // 600 and a horPos of 25 give 400 * 25 / 100 = 100. Dividing first would lose the remainder.
    g.horOffset = static_cast<int16_t>((extent - g.clientWidth) * g.horPos / 100);
    return 1;
}

int16_t CCustomView::calcVertpos() {
    if (!modul_) {
        return 0;
    }
    ViewGeometry& g = *geometry();
    const int32_t extent = std::abs(hasOwnGeometry() ? g.height : getFensterhoehe(number_, isDebugModul(modul_)));
    if (g.clientHeight >= extent) {
        g.vertOffset = 0;
        return 0;
    }
    g.vertOffset = static_cast<int16_t>((extent - g.clientHeight) * g.vertPos / 100);
    return 1;
}

// Positions are percentages, clipped to 0 to 100. A request beyond an end where the bar already
// stands returns without drawing: from 90 a step of 20 asks for 110 and lands on 100, and the next
// such step changes nothing.
void CCustomView::scrollTo(ViewWindow::Bar bar, int32_t position) {
    ViewGeometry* g = geometry();
    if (!g) {
        return;
    }
    const bool horizontal = bar == ViewWindow::Bar::Horizontal;
    int16_t& stored = horizontal ? g->horPos : g->vertPos;
    if (position < 0) {
        if (stored == 0) {
            return;
        }
        position = 0;
    } else if (position > 100) {
        if (stored == 100) {
            return;
        }
        position = 100;
    }
    if (window_) {
        window_->setScrollPos(bar, position);
    }
    // Stored before the offset is worked out, since calcHorpos and calcVertpos read it.
    stored = static_cast<int16_t>(position);
    if ((horizontal ? calcHorpos() : calcVertpos()) == 1) {
        invalidateAll();
    }
    // The tools of the fields and icons follow the picture.
    modul_->applyScrollOffset(type_, number_);
}

void CCustomView::scrollHorizontal(int32_t position) {
    scrollTo(ViewWindow::Bar::Horizontal, position);
}

void CCustomView::scrollVertikal(int32_t position) {
    scrollTo(ViewWindow::Bar::Vertical, position);
}

int32_t CCustomView::scrollBarPos(ViewWindow::Bar bar) {
    // The position of the window's own bar counts where there is one; a view without a window
    // falls back on the stored percentage.
    if (window_) {
        return window_->scrollPos(bar);
    }
    const ViewGeometry* g = geometry();
    return g ? (bar == ViewWindow::Bar::Horizontal ? g->horPos : g->vertPos) : 0;
}

void CCustomView::onScrollBar(ViewWindow::Bar bar, int32_t code, int32_t position) {
    const int32_t current = scrollBarPos(bar);
    switch (code) {
    case lineUp:
    case pageUp:
        // A page moves as far as a line, by 20 percentage points; scrollTo clips the result.
        scrollTo(bar, current - 20);
        break;
    case lineDown:
    case pageDown:
        scrollTo(bar, current + 20);
        break;
    case thumbPosition:
        scrollTo(bar, position);
        break;
    default:
        break;
    }
}

void CCustomView::OnHScroll(int32_t code, int32_t position) {
    onScrollBar(ViewWindow::Bar::Horizontal, code, position);
}

void CCustomView::OnVScroll(int32_t code, int32_t position) {
    onScrollBar(ViewWindow::Bar::Vertical, code, position);
}

void CCustomView::OnMouseWheel(int32_t delta) {
    // A wheel delta of 120, the usual notch, moves the picture 12 percentage points towards the
    // top; a negative delta moves it down.
    scrollTo(ViewWindow::Bar::Vertical, scrollBarPos(ViewWindow::Bar::Vertical) - delta / 10);
}

void CCustomView::OnSize(int32_t /*type*/, int16_t cx, int16_t cy) {
    const bool moved = SizeUpdate(cx, cy) == 1;
    // The sizes are recorded by now for a view without a window too; drawing the buffer from here
    // needs a window and a real area.
    if (!window_ || cx <= 0 || cy <= 0) {
        return;
    }
    // The buffer follows the client area; the window shows what a new size uncovers by itself,
    // and all of it only when the picture moved.
    if (moved || buffer_.width() != cx || buffer_.height() != cy) {
        drawBuffer({cx, cy});
    }
    if (moved) {
        window_->invalidate(nullptr);
    }
}

void CCustomView::setButtonPos() {
    if (!closeButton_ || !modul_) {
        return;
    }
    if (const std::optional<platform::Rect> rect = boxObjectsRect(*modul_, state_)) {
        surfaceRect_ = *rect;
    }
    const int32_t x = surfaceRect_.right / 2 - buttonWidth_ / 2;
    // Window y grows downwards, so the sign turns: objects that end at -100 give a lowered bottom
    // of -130, and the button reaches from 130 to 155.
    const int32_t y = -surfaceRect_.bottom;
    closeButton_ = platform::Rect{x, y, x + buttonWidth_, y + 25};
    if (window_) {
        window_->placeCloseButton(*closeButton_, closeButtonText(), true);
    }
}

void CCustomView::OnButtonClick() {
    if (window_) {
        window_->closeFrame();
    }
}

void CCustomView::OnTimer(int32_t /*id*/) {
    for (SurfaceView* view : openViews().views) {
        Modul* modul = view->getModulPtr();
        Surface* first = modul ? modul->getFirstSurface() : nullptr;
        const Surface* surface = first ? first->findByTypeAndName(view->getSurfaceType(), view->getSurfaceLabel())
                                       : nullptr;
        if (surface && surface->topmost && view->window()) {
            view->window()->raiseFrame();
        }
    }
}

// --- Drawing ---------------------------------------------------------------------------------------

void CCustomView::invalidateAll() {
    if (window_) {
        // Drawn first, because a paint that follows the invalidation only copies what the buffer
        // holds.
        drawBuffer();
        window_->invalidate(nullptr);
    }
}

// Serves drawing that touched just a part of the buffer: that box alone is invalidated, and
// nothing is when the box is empty.
void CCustomView::showChanged(platform::Dc& dc) {
    const platform::Rect box = dc.takeChanged();
    if (window_ && !box.isEmpty()) {
        window_->invalidate(&box);
    }
}

void CCustomView::drawBuffer(platform::Size size) {
    // A drawing object that lets messages through could reach here again; the picture under way
    // is finished first.
    if (drawing_) {
        return;
    }
    drawing_ = true;
    if (size.cx > 0 && size.cy > 0 && (size.cx != buffer_.width() || size.cy != buffer_.height())) {
        // The context draws on buffer_ and measureDc points to the context, so both are let go
        // before the bitmap is replaced.
        bufferDc_.reset();
        state_.measureDc = nullptr;
        platform::BitmapResult made = platform::Bitmap::create(size.cx, size.cy);
        // When no bitmap can be made, the old one stays and gets a new context below, so the view
        // goes on drawing at its former size.
        if (made.ok()) {
            buffer_ = std::move(made.bitmap);
        }
    }
    if (!bufferDc_ && !buffer_.isEmpty()) {
        bufferDc_ = std::make_unique<platform::Dc>(buffer_);
        // The objects size their texts as the buffer draws them.
        state_.measureDc = bufferDc_.get();
    }
    if (bufferDc_) {
        platform::Dc& dc = *bufferDc_;
        // Undoes at the end whatever mapping and origin the drawing sets, so that each picture
        // starts from the same state.
        const int saved = dc.saveDc();
        dc.setMapMode(platform::MapMode::Text);
        dc.setWindowOrg(0, 0);
        // Filled in plain pixels, before the scroll offset or the scaled mapping applies, so the
        // background covers the whole buffer wherever the view is scrolled.
        dc.fillRect({0, 0, buffer_.width(), buffer_.height()}, platform::Brush::solid(background_));
        if (hasOwnGeometry()) {
            dc.setWindowOrg(own_.horOffset * 4, own_.vertOffset * 4);
        } else {
            dc.setMapMode(platform::MapMode::Isotropic);
        }
        if (modul_) {
            modul_->drawSurface(DrawContext{state_, dc}, number_, type_);
            if (hasOwnGeometry()) {
                fetchDiagramExtent();
            }
        }
        if (const auto& simDraw = openViews().simDraw) {
            // Called after the surface is drawn, so what it draws lies on top of the objects.
            simDraw(dc);
        }
        dc.restoreDc(saved);
        // Whoever draws the whole picture shows the whole of it.
        dc.takeChanged();
    }
    drawing_ = false;
}

void CCustomView::fetchDiagramExtent() {
    if (!modul_) {
        return;
    }
    modul_->getSurfaceExtent(number_, type_, &own_.width, &own_.height);
    // The client size is unchanged, but the new extent can make bars appear or vanish. When
    // drawBuffer calls this, drawing_ is still set, so a resize caused by the bars does not start
    // a second picture.
    SizeUpdate(own_.clientWidth, own_.clientHeight);
}

void CCustomView::OnPaint(platform::Dc& target, const platform::Rect& update) {
    // A paint that arrives while the buffer is being drawn copies nothing, so no half-finished
    // picture is shown.
    if (!bufferDc_ || drawing_) {
        return;
    }
    target.bitBlt(update.left, update.top, update.right - update.left, update.bottom - update.top, *bufferDc_,
                  update.left, update.top);
}

void CCustomView::redraw() {
    invalidateAll();
}

// --- Making a view ---------------------------------------------------------------------------------

CCustomView* createCustomView(const char* title, Modul* modul, const std::string& number, int16_t type) {
    OpenViews& views = openViews();
    // Filled before the maker runs, because it is passed only the title and the view's constructor
    // reads the rest from here.
    views.handOver = {modul, number, type};
    // The cast keeps a maker that is already wrapped from being wrapped again on each call. A null
    // creator is wrapped as well, and the wrapper then makes every view itself.
    if (hasMode(windowlessModes) && !dynamic_cast<ExportViewMaker*>(views.creator.get())) {
        views.creator = std::make_unique<ExportViewMaker>(std::move(views.creator));
    }
    CCustomView* view = views.creator ? views.creator->createView(title) : nullptr;
    if (view) {
        // Beyond repeating the binding, this passes diagram() along the chain and sets the module
        // for printing, which the constructor leaves out.
        view->SetModul(modul, number, type);
    }
    return view;
}
