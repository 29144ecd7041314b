#pragma once

// The view of one surface of one module. The main program holds one in every child window it
// opens for the library; the view keeps the state, geometry and scrolling of what it shows, draws
// it into its back buffer through the module, and hands input to the module and the surface's
// objects. What only a window can do (the screen, the mouse capture, scroll bars, timers, the
// frame) it asks of its ViewWindow, which is absent in headless runs and faked in tests.

#include "interfaces/Export.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/views/ViewHosts.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Modul;
class Surface;
class VisObj;

class LUMENO_API CCustomView : public SurfaceView {
public:
    // The private messages of the main program and of the actions.
    static constexpr uint32_t zoomOutMessage = 0x11111;
    static constexpr uint32_t zoomInMessage = 0x11112;
    static constexpr uint32_t focusOnMessage = 0x11113;
    static constexpr uint32_t focusOffMessage = 0x11114;
    // The commands of the close button and the pop-up menus.
    enum Command : int32_t {
        closeButtonCommand = 4,
        openInfoWinCommand = 1024,
        initFlagsCommand = 1025,
        openDebugCommand = 1026,
        openKaliCommand = 1027,
        initParGloCommand = 1028,
        openLinearCommand = 1029,
        openSignalCommand = 1031,
        resetSurfaceCommand = 1032,
        openTaskviewCommand = 1033,
        initProcGloCommand = 1034,
        openDesignCommand = 1035,
        openEnergyCommand = 1036,
    };
    // The timer that keeps the surfaces marked topmost in front, started by views of "Root".
    static constexpr int32_t topmostTimer = 1;
    static constexpr int32_t topmostPeriodMs = 200;
    // The scroll-bar codes: line and page up and down, the thumb's position.
    enum ScrollCode : int32_t { lineUp = 0, lineDown = 1, pageUp = 2, pageDown = 3, thumbPosition = 4 };
    // The extent width of a surface whose view leaves its scroll bars alone.
    static constexpr int16_t unmanagedWidth = 2000;

    // Takes the module, surface number and type that the run's maker handed over.
    CCustomView();
    // Runs the shown surface's exit actions and takes the view out of its module's tables.
    ~CCustomView() override;
    CCustomView(const CCustomView&) = delete;
    CCustomView& operator=(const CCustomView&) = delete;

    // --- Life of the window ----------------------------------------------------------------------

    // The window that shows the view; null detaches it. Not owned.
    void attachWindow(ViewWindow* window);
    // Once the window exists: the close button of the boxes, the run's list, the object list,
    // hidden scroll bars, and the root's topmost timer. Answers 0.
    int OnCreate();
    // Binds the view to a module's surface.
    void SetModul(Modul* modul, std::string number, int16_t type);
    // Refused (false) while the frame has no title and the view shows the main surface "0";
    // otherwise the window is ended.
    bool DestroyWindow() override;
    // While the window ends: records the window state and lets the charts save their settings.
    void OnDestroy();
    // The child window moved (sets the run's moved flag), and closes (leaves the run's list).
    void OnMove2(int32_t x, int32_t y);
    void OnClose2();
    void OnMDIActivate(int32_t activate, void* activated, void* deactivated);
    int OnMouseActivate();
    // Before any message: in the running modes, once the mouse button is up after a frame was
    // dragged, the titles of all views are renewed.
    void beforeMessage();

    // --- What the view shows ---------------------------------------------------------------------

    CCustomView* customView() override { return this; }
    Modul* getModulPtr() const override { return modul_; }
    std::string getSurfaceLabel() const override { return number_; }
    int16_t getSurfaceType() const override { return type_; }
    // The module's surface of this type and number; null without one.
    Surface* getSurfacePtr() const;
    // 1 for a visualisation surface.
    int16_t isSurfaceVis() const { return type_ == 0 ? 1 : 0; }
    const char* GetModulDesc() const;
    ViewState& viewState() override { return state_; }
    const std::vector<VisObjOfSurface>& objectList() const override { return objects_; }
    VisObj* focusedObject() const override { return focused_; }
    void setFocusedObject(VisObj* object) { focused_ = object; }
    bool focusMode() const { return focusMode_; }
    void setFocusMode(bool on) { focusMode_ = on; }
    platform::Point lastRightClick() const { return lastRightClick_; }
    void setLastRightClick(platform::Point point) { lastRightClick_ = point; }
    ViewWindow* window() const override { return window_; }
    // Whether the view keeps its own geometry (a debug module's diagram surfaces) rather than its
    // module's.
    bool hasOwnGeometry() const;
    const ViewGeometry& ownGeometry() const { return own_; }
    ViewGeometry& ownGeometry() { return own_; }
    // The geometry the view works with: its own or its module's; null without a module.
    ViewGeometry* geometry();
    int16_t currentWidth() const { return currentWidth_; }
    int16_t currentHeight() const { return currentHeight_; }
    // The bounding rectangle of the boxes' objects, lowered by 30 (surface units).
    const platform::Rect& surfaceRect() const { return surfaceRect_; }

    // --- Geometry and scrolling ------------------------------------------------------------------

    int16_t getFensterbreite(const std::string& number, bool moduleView) const override;
    int16_t getFensterhoehe(const std::string& number, bool moduleView) const override;
    void setFensterbreite(int16_t value, const std::string& number, bool moduleView) override;
    void setFensterhoehe(int16_t value, const std::string& number, bool moduleView) override;
    int16_t SizeUpdate(int16_t cx, int16_t cy) override;
    // Whether a size pass ran to its end since the last began.
    bool sizePassDone() const { return sizePassDone_; }
    int16_t calcHorpos();
    int16_t calcVertpos();
    void scrollHorizontal(int32_t position);
    void scrollVertikal(int32_t position);
    void OnSize(int32_t type, int16_t cx, int16_t cy);
    void OnHScroll(int32_t code, int32_t position);
    void OnVScroll(int32_t code, int32_t position);
    void OnMouseWheel(int32_t delta);
    void setButtonPos() override;
    void OnButtonClick();
    void OnTimer(int32_t id);

    // --- Drawing ---------------------------------------------------------------------------------

    // The picture of the view; sized to the window's client area when it draws.
    platform::Dc* backBuffer() override { return bufferDc_.get(); }
    const platform::Bitmap& backBufferImage() const { return buffer_; }
    // Draws the surface into the back buffer (the module, then the simulation). Sizes the buffer to
    // `size`; an empty size keeps the buffer's.
    void drawBuffer(platform::Size size = {});
    void redraw() override;
    // Copies the part `update` of the back buffer onto the window's context.
    void OnPaint(platform::Dc& target, const platform::Rect& update);

    // --- Input, focus and commands ----------------------------------------------------------------
    // Points are in the view's pixels; flags are the key and button states of the message.

    void OnLButtonDown(uint32_t flags, platform::Point point);
    void OnRButtonDown(uint32_t flags, platform::Point point);
    void OnLButtonUp(uint32_t flags, platform::Point point);
    void OnLButtonDblClk(uint32_t flags, platform::Point point);
    void OnMouseMove(uint32_t flags, platform::Point point);
    void OnChar(uint32_t character, uint32_t repeat, uint32_t flags);
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t keyData);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnSetFocus();
    void OnMove(int32_t x, int32_t y);
    // Commands reach the view before its frame: true when the view handled the id.
    bool OnCommand(int32_t id);
    void OnOpenInfoWin();
    void OnInitFlags();
    void OnOpenDebug();
    void OnOpenKali();
    void OnInitParGlo();
    void OnOpenLinear();
    void OnOpenSignal();
    void OnResetSurface();
    void OnOpenTaskview();
    void OnInitProcGlo();
    void OnOpenDesign();
    void OnOpenEnergy();
    // The spin control of an element field moved by `delta`; answers the notification's result.
    // The hit test takes the mouse's last position in the view, or `cursor` (view pixels).
    int OnDeltaposSpinNumber(int32_t delta);
    int OnDeltaposSpinNumber(int32_t delta, platform::Point cursor);
    // The left Control key's and Shift's state at the key message, which the window tells the
    // view before it hands it a key or a character.
    void setKeyState(bool leftControl, bool shift);
    // One of the private messages; false for any other message.
    bool OnPrivateMessage(uint32_t message);
    void DrawFocusRect(platform::Dc& dc);
    void ClearFocusRect();
    // The text of the tool tip for the pointer resting at `point` (view pixels); empty where no
    // field or icon has one.
    std::u16string toolTipAt(platform::Point point) const;
    // The first operable object of the main surface whose rectangle holds `point`, with that
    // rectangle in view pixels; null when none.
    VisObj* getClickVisObj(platform::Point point, platform::Rect* rect);

    // --- Pictures for the documentation -----------------------------------------------------------
    // Writes the shown surface as the picture `name` followed by "png" into the documentation's
    // picture folder and sets `html` to the text that shows it; `html` stays as it was when no
    // picture results.
    void saveWindow(const char* name, std::u16string& html);

private:
    // The module's surface of the type and number of the view, and its first object.
    VisObj* firstObject() const;
    void buildObjectList();
    // The close button's place: under the box's objects, centred.
    void computeSurfaceRect();
    void chooseBackground();
    // Draws the buffer again and shows it; nothing without a window.
    void invalidateAll();
    // Asks the window to show the box of what `dc` changed since it was last asked.
    void showChanged(platform::Dc& dc);
    // A diagram's size can change as it draws or is clicked: the view takes the extent the module
    // gives it now, and its scrolling follows.
    void fetchDiagramExtent();
    // Scrolls one direction to a position 0..100; shared by both directions.
    void scrollTo(ViewWindow::Bar bar, int32_t position);
    // The scroll bar's position, or the stored one without a window.
    int32_t scrollBarPos(ViewWindow::Bar bar);
    void onScrollBar(ViewWindow::Bar bar, int32_t code, int32_t position);

    std::optional<platform::Rect> closeButton_;
    platform::Rect surfaceRect_;
    int16_t buttonWidth_ = 120;
    int16_t currentWidth_ = 0;
    int16_t currentHeight_ = 0;
    bool sizePassDone_ = false;
    bool focusMode_ = false;
    std::vector<VisObjOfSurface> objects_;
    platform::Point lastRightClick_;
    VisObj* focused_ = nullptr;
    Modul* modul_ = nullptr;
    std::string number_;
    int16_t type_ = 0;
    ViewGeometry own_;
    ViewState state_;
    // Made after the state, which it becomes the icon and field host of.
    ViewHosts hosts_{*this, state_};
    bool leftControl_ = false;
    bool shift_ = false;
    platform::Point lastMouse_;
    ViewWindow* window_ = nullptr;
    platform::Bitmap buffer_;
    std::unique_ptr<platform::Dc> bufferDc_;
    // The background the buffer is cleared with.
    platform::Color background_ = 0xFFFFFF;
    mutable std::string description_;
    // Set while the buffer is drawn: a paint or a message that would draw again waits.
    bool drawing_ = false;
};

// Opens a view of the module's surface in a new child window of the main program and binds it;
// null when no window could be made.
LUMENO_API CCustomView* createCustomView(const char* title, Modul* modul, const std::string& number, int16_t type);

// Open the main surface, the energy surface and the signal view of a module.
LUMENO_API void OpenModul(Modul* modul);
LUMENO_API void OpenEnergy(Modul* modul);
LUMENO_API void OpenSignal(Modul* modul);
