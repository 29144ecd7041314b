#pragma once

// An open view of a module's surface as the layers below the views reach it: the module code opens
// views, places their windows, draws into them and records their window states without knowing the
// window class, which lives above them. The run keeps the list of open views and the way to open
// one.

#include "interfaces/CCreateView.h"
#include "lumeno/surface/VisObj.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CCustomView;
class Modul;
class ViewState;
class ViewWindow;
namespace platform {
class Dc;
}

// Where a view's surface lies and what of it shows, in surface units: the surface's extent (its
// height negative, as surface coordinates grow upwards), the client area, the scroll positions
// (0..100, percent of the hidden part) and the offsets they give. A module keeps one for all views
// of its surfaces; a view of a debug module's diagram keeps its own.
struct ViewGeometry {
    int16_t width = 0;
    int16_t height = 0;
    int16_t clientWidth = 0;
    int16_t clientHeight = 0;
    int16_t horOffset = 0;
    int16_t vertOffset = 0;
    int16_t horPos = 0;
    int16_t vertPos = 0;
};

class SurfaceView {
public:
    virtual ~SurfaceView() = default;

    // The window class's side of this view, which the main program knows it by.
    virtual CCustomView* customView() = 0;
    // Null while the view shows no module.
    virtual Modul* getModulPtr() const = 0;
    // The shown surface's number text ("0" is a module's main surface).
    virtual std::string getSurfaceLabel() const = 0;
    // The kind of the shown surface (Surface::Type).
    virtual int16_t getSurfaceType() const = 0;
    // What the view's objects draw and update with.
    virtual ViewState& viewState() = 0;
    // The shown objects in chain order, full views flattened.
    virtual const std::vector<VisObjOfSurface>& objectList() const = 0;
    // Null while no object has the keyboard focus.
    virtual VisObj* focusedObject() const = 0;

    // The extent of a surface as the view keeps it: in the module's geometry unless the view keeps
    // its own (a debug module's diagram surfaces); `moduleView` says whether the module is one.
    virtual int16_t getFensterbreite(const std::string& number, bool moduleView) const = 0;
    virtual int16_t getFensterhoehe(const std::string& number, bool moduleView) const = 0;
    virtual void setFensterbreite(int16_t value, const std::string& number, bool moduleView) = 0;
    virtual void setFensterhoehe(int16_t value, const std::string& number, bool moduleView) = 0;
    // Scroll bars and offsets for a client size; 1 when an offset changed.
    virtual int16_t SizeUpdate(int16_t cx, int16_t cy) = 0;
    // Places the close button of the about and version boxes under their objects.
    virtual void setButtonPos() = 0;

    // Ends the view's window after the work under way; false when the view refuses to end.
    virtual bool DestroyWindow() = 0;
    // Draws the view's picture again and shows it.
    virtual void redraw() = 0;
    // What draws the view's picture: null while the view has no window.
    virtual platform::Dc* backBuffer() = 0;
    // The window's side; null for a view without one (headless runs and tests).
    virtual ViewWindow* window() const = 0;
};

// The run's views: the open ones, newest first, and what the views share.
struct OpenViews {
    // Made by the main program; the run owns it once the main program hands it over.
    std::unique_ptr<CCreateView> creator;
    // Opens a view of the module's surface in a new child window and answers it; null when no
    // window could be made. The run sets it to the window layer's maker.
    std::function<SurfaceView*(const char* title, Modul* modul, const std::string& number, int16_t type)> create;
    // What the maker hands to the view it is making.
    struct HandOver {
        Modul* modul = nullptr;
        std::string number;
        int16_t type = 0;
    } handOver;
    // Records the window state of a view whose window ends: its frame's normal placement and the
    // zoom. Set by the window-state code; unset, nothing is recorded.
    std::function<void(SurfaceView& view, const platform::Rect& placement, double zoom)> recordWindowState;
    // The simulation library's drawing over a view's picture; unset while no simulation is bound.
    std::function<void(platform::Dc& dc)> simDraw;
    // A view's window was activated by the mouse: the structure panel selects its module. Unset
    // while no panel is open.
    std::function<void(const Modul* modul)> modulActivated;

    std::list<SurfaceView*> views;
    // The module that printing and the CSV export use: the module of the view that last took the
    // focus while no print preview was open; the root while null. And the module that the print
    // preview showed last, so that its window is placed once per module.
    Modul* printModul = nullptr;
    const Modul* previewedModul = nullptr;
    // Set when a child window moved; the titles are renewed once the mouse button is up.
    bool viewMoved = false;
    // Whether no window could be made was reported already.
    bool noWindowReported = false;

    // What a click or a drag in any view left behind.
    VisObj* pressedField = nullptr;
    VisObj* pressedObject = nullptr;
    VisObj* capturedObject = nullptr;
    Modul* clickedModul = nullptr;
    // The focus rectangle drawn last, its view and object (surface coordinates).
    SurfaceView* focusRectOwner = nullptr;
    VisObj* focusRectObject = nullptr;
    platform::Rect focusRect;
    bool hasFocusRect = false;
    // Set while characters go to the emulated device display.
    bool displayInputMode = false;
};

// The current run's views.
OpenViews& openViews();

// Opens a view through the run's maker; null when none is set or no window could be made.
SurfaceView* openSurfaceView(const char* title, Modul* modul, const std::string& number, int16_t type);
