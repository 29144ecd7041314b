// The view's input, focus, commands and private messages. Points arrive in the view's pixels and
// become surface coordinates through the module's geometry (also in a view that keeps its own:
// the module's click handling works in the module's).

#include "lumeno/views/CCustomView.h"

#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/DiagramPicture.h"
#include "lumeno/views/ViewCommands.h"
#include "lumeno/views/ViewFocus.h"
#include "lumeno/views/ViewInput.h"
#include "lumeno/views/ViewInputState.h"
#include "lumeno/views/ViewKeys.h"
#include "platform/Bitmap.h"

namespace {

// The button state of a mouse message: the left button is held.
constexpr uint32_t leftButtonHeld = 0x0001;
constexpr uint32_t keyF10 = 121;
constexpr uint32_t charTab = 9;
constexpr uint32_t charEnter = 13;
constexpr uint32_t charSpace = 32;
// Tab as some keyboards deliver it, next to the plain one.
constexpr uint32_t charTabAlternative = 39;
constexpr uint32_t charCtrlP = 16;
constexpr uint32_t charCtrlQ = 17;

platform::Point moduleOffset(const Modul* modul) {
    return modul ? platform::Point{modul->viewGeometry.horOffset, modul->viewGeometry.vertOffset} : platform::Point{};
}

// The mapping of the painting: one unit a pixel, y upwards, shifted by the module's offsets.
void mapLikePainting(platform::Dc& dc, const Modul* modul) {
    const platform::Point offset = moduleOffset(modul);
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(offset.x, -offset.y);
}

// What the input draws and updates with: the view's picture, or a scratch picture while the view
// has no window.
class InputContext {
public:
    explicit InputContext(CCustomView& view) {
        platform::Dc* dc = view.backBuffer();
        if (!dc) {
            scratch_ = std::make_unique<platform::Bitmap>(std::move(platform::Bitmap::create(1, 1).bitmap));
            scratchDc_ = std::make_unique<platform::Dc>(*scratch_);
            dc = scratchDc_.get();
        }
        context_ = std::make_unique<DrawContext>(DrawContext{view.viewState(), *dc});
    }
    const DrawContext& get() const { return *context_; }

private:
    std::unique_ptr<platform::Bitmap> scratch_;
    std::unique_ptr<platform::Dc> scratchDc_;
    std::unique_ptr<DrawContext> context_;
};

} // namespace

// --- Mouse -----------------------------------------------------------------------------------------

void CCustomView::OnLButtonDown(uint32_t /*flags*/, platform::Point point) {
    lastMouse_ = point;
    if (!modul_) {
        return;
    }
    if (window_) {
        window_->captureMouse();
    }
    pressButton(InputContext(*this).get(), *modul_, number_, type_, surfacePointOf(point, moduleOffset(modul_)), 1);
    if (hasOwnGeometry()) {
        fetchDiagramExtent();
    }
}

void CCustomView::OnRButtonDown(uint32_t /*flags*/, platform::Point point) {
    setLastRightClick(point);
    lastMouse_ = point;
    if (!modul_) {
        return;
    }
    pressButton(InputContext(*this).get(), *modul_, number_, type_, surfacePointOf(point, moduleOffset(modul_)), 2);
    if (hasOwnGeometry()) {
        fetchDiagramExtent();
    }
}

void CCustomView::OnLButtonUp(uint32_t /*flags*/, platform::Point point) {
    lastMouse_ = point;
    if (window_) {
        window_->releaseMouse();
    }
    if (modul_) {
        releaseLeftButton(InputContext(*this).get(), *modul_, number_, type_,
                          surfacePointOf(point, moduleOffset(modul_)));
    }
}

void CCustomView::OnLButtonDblClk(uint32_t /*flags*/, platform::Point point) {
    lastMouse_ = point;
    if (modul_) {
        doubleClickLeft(InputContext(*this).get(), *modul_, number_, type_, surfacePointOf(point, moduleOffset(modul_)));
    }
}

void CCustomView::OnMouseMove(uint32_t flags, platform::Point point) {
    lastMouse_ = point;
    if ((flags & leftButtonHeld) != 0 && modul_) {
        dragLeft(InputContext(*this).get(), *modul_, number_, type_, surfacePointOf(point, moduleOffset(modul_)));
    }
}

// --- Keys and characters -------------------------------------------------------------------------

void CCustomView::setKeyState(bool leftControl, bool shift) {
    leftControl_ = leftControl;
    shift_ = shift;
}

void CCustomView::OnKeyDown(uint32_t key, uint32_t /*repeat*/, uint32_t keyData) {
    pressKey(InputContext(*this).get(), modul_, number_, static_cast<int32_t>(key), static_cast<int32_t>(keyData),
             leftControl_, shift_);
}

void CCustomView::OnKeyUp(uint32_t key, uint32_t /*repeat*/, uint32_t /*flags*/) {
    // F10 is the system's menu key: its release counts as a press too, and releases nothing.
    if (key == keyF10) {
        OnKeyDown(keyF10, 1, f10KeyData);
        return;
    }
    releaseKey(modul_);
}

void CCustomView::OnChar(uint32_t character, uint32_t /*repeat*/, uint32_t /*flags*/) {
    const OpenViews& views = openViews();
    if (!focused_) {
        focused_ = firstFocusable(objects_);
    }
    if (focused_) {
        if (character == charTab || character == charTabAlternative) {
            if (shift_) {
                focused_ = previousFocusable(objects_, focused_);
            } else if (VisObj* next = nextFocusable(objects_, focused_)) {
                focused_ = next;
            } else {
                ClearFocusRect();
            }
            if (focusMode_ && bufferDc_) {
                DrawFocusRect(*bufferDc_);
            }
        } else if (character == charEnter || character == charSpace) {
            const bool keyClicks = character == charEnter || systemSettings().sdOption == 0;
            if (focusMode_ && !views.displayInputMode && keyClicks) {
                if (const VisObjOfSurface* entry = entryOf(objects_, focused_)) {
                    OnLButtonDown(0, focusClickPoint(state_, *entry, true));
                }
            }
        } else if ((character == charCtrlP && leftControl_) || (character == charCtrlQ && shift_)) {
            if (!views.displayInputMode) {
                if (const VisObjOfSurface* entry = entryOf(objects_, focused_)) {
                    OnRButtonDown(0, focusClickPoint(state_, *entry, false));
                }
            }
        }
    }
    typeToDisplay(modul_, static_cast<int32_t>(character));
}

// --- Focus ---------------------------------------------------------------------------------------

void CCustomView::OnSetFocus() {
    OpenViews& views = openViews();
    if (views.focusRectOwner && views.focusRectOwner != this) {
        if (CCustomView* owner = views.focusRectOwner->customView()) {
            owner->ClearFocusRect();
        }
        views.focusRectOwner = nullptr;
    }
    PlugInSystem* system = plugInSystem();
    if (window_ && system) {
        system->getActModName().setModuleName(window_->frameTitle());
    }
    // The preview takes the focus from a view while it prints that view's module: the module stays.
    if (modul_ && !(system && system->isPreviewOpen())) {
        views.printModul = modul_;
    }
}

void CCustomView::OnMove(int32_t /*x*/, int32_t /*y*/) {}

void CCustomView::DrawFocusRect(platform::Dc& dc) {
    OpenViews& views = openViews();
    // What the buffer holds and the window has not shown yet goes first, on its own, so that the
    // frames' boxes stay as small as the frames.
    showChanged(dc);
    const int level = dc.saveDc();
    mapLikePainting(dc, modul_);
    if (views.hasFocusRect && views.focusRectOwner == this) {
        drawInvertedFrame(dc, views.focusRect);
        views.hasFocusRect = false;
        // The old frame and the new one are shown each alone: the focus may jump across the view.
        showChanged(dc);
    }
    if (focused_) {
        if (const VisObjOfSurface* entry = entryOf(objects_, focused_)) {
            views.focusRect = focusRectOf(state_, *entry);
            views.focusRectObject = focused_;
            views.focusRectOwner = this;
            views.hasFocusRect = true;
            drawInvertedFrame(dc, views.focusRect);
        }
    }
    dc.restoreDc(level);
    showChanged(dc);
}

void CCustomView::ClearFocusRect() {
    OpenViews& views = openViews();
    if (views.hasFocusRect && views.focusRectOwner == this && bufferDc_) {
        showChanged(*bufferDc_);
        const int level = bufferDc_->saveDc();
        mapLikePainting(*bufferDc_, modul_);
        drawInvertedFrame(*bufferDc_, views.focusRect);
        bufferDc_->restoreDc(level);
        showChanged(*bufferDc_);
    }
    if (views.focusRectOwner == this) {
        views.hasFocusRect = false;
        views.focusRectOwner = nullptr;
        views.focusRectObject = nullptr;
    }
    focused_ = nullptr;
}

VisObj* CCustomView::getClickVisObj(platform::Point point, platform::Rect* rect) {
    Surface* surfaces = modul_ ? modul_->getFirstSurface() : nullptr;
    VisObj* first = surfaces ? surfaces->findFirstVisObj(Surface::SURFACE_VIS, "0") : nullptr;
    for (VisObj* object = first; object; object = object->getNext()) {
        const platform::Rect r = object->getRect(state_);
        // In view pixels, y downwards.
        const platform::Rect device{r.left, -r.top, r.right, -r.bottom};
        if (rect) {
            *rect = device;
        }
        if (device.left <= point.x && point.x <= device.right && device.top <= point.y && point.y <= device.bottom &&
            object->isOperable() == 1) {
            return object;
        }
    }
    return nullptr;
}

// --- Commands, spin control, private messages ------------------------------------------------------

bool CCustomView::OnCommand(int32_t id) {
    if (id == closeButtonCommand) {
        OnButtonClick();
        return true;
    }
    return runViewCommand(id, state_, modul_, number_, type_);
}

void CCustomView::OnOpenInfoWin() {
    OnCommand(openInfoWinCommand);
}

void CCustomView::OnInitFlags() {
    OnCommand(initFlagsCommand);
}

void CCustomView::OnOpenDebug() {
    OnCommand(openDebugCommand);
}

void CCustomView::OnOpenKali() {
    OnCommand(openKaliCommand);
}

void CCustomView::OnInitParGlo() {
    OnCommand(initParGloCommand);
}

void CCustomView::OnOpenLinear() {
    OnCommand(openLinearCommand);
}

void CCustomView::OnOpenSignal() {
    OnCommand(openSignalCommand);
}

void CCustomView::OnResetSurface() {
    OnCommand(resetSurfaceCommand);
}

void CCustomView::OnOpenTaskview() {
    OnCommand(openTaskviewCommand);
}

void CCustomView::OnInitProcGlo() {
    OnCommand(initProcGloCommand);
}

void CCustomView::OnOpenDesign() {
    OnCommand(openDesignCommand);
}

void CCustomView::OnOpenEnergy() {
    OnCommand(openEnergyCommand);
}

int CCustomView::OnDeltaposSpinNumber(int32_t delta) {
    return OnDeltaposSpinNumber(delta, lastMouse_);
}

int CCustomView::OnDeltaposSpinNumber(int32_t delta, platform::Point cursor) {
    if (modul_) {
        spinStep(state_, firstObject(), surfacePointOf(cursor, moduleOffset(modul_)), delta < 0);
    }
    return 0;
}

bool CCustomView::OnPrivateMessage(uint32_t message) {
    switch (message) {
    case zoomOutMessage:
    case zoomInMessage:
        // Only a diagram picture keeps a zoom of its own; the view then takes the picture's new extent.
        if (modul_ && modul_->getFirstSurface() && type_ != Surface::SIGNAL) {
            if (auto* picture = dynamic_cast<DiagramPicture*>(firstObject())) {
                if (message == zoomOutMessage) {
                    picture->zoomStepDown();
                } else {
                    picture->zoomStepUp();
                }
                fetchDiagramExtent();
                invalidateAll();
            }
        }
        return true;
    case focusOnMessage:
        if (!focusMode_) {
            focusMode_ = true;
            focused_ = firstFocusable(objects_);
            if (bufferDc_) {
                DrawFocusRect(*bufferDc_);
            }
        }
        return true;
    case focusOffMessage:
        focusMode_ = false;
        ClearFocusRect();
        return true;
    default:
        return false;
    }
}
