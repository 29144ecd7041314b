#pragma once

// What a run keeps of the module windows beside the modules' own tables of open views.

#include "lumeno/codegen/EmbDisplay.h"
#include "platform/DcTypes.h"

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class Modul;
class SurfaceView;

// A place to give Modul::openView instead of a left and top: the window opens where the window
// area puts a new one, the next place of its cascade, whatever size it is given.
constexpr int16_t nextFramePlace = -32768;

// The title of the window of a module's ordinary surface: the module's view title with ": " and the
// surface's name, so that two windows of one module tell their surfaces apart. Debug and energy
// views and the box modules' windows keep the view title alone.
std::string surfaceViewTitle(Modul& modul, std::string_view surfaceNumber);

// Lets the operator choose one of a module's surfaces; the panels of the main program fill it.
class SurfaceChoice {
public:
    struct Entry {
        std::string name;
        std::u16string description;
    };
    virtual ~SurfaceChoice() = default;
    // The chosen surface's name; empty when the operator chose none. `titleKey` names the dialog
    // text of the title.
    virtual std::string choose(const std::string& titleKey, const std::vector<Entry>& entries) = 0;
};

// What the display emulation is asked to make on the view that hosts a module's emulated display:
// the values of the module's embedded display definition, the display's number (0 in the HTML
// export) and the Desk setting DTD.
struct DisplayRequest {
    int32_t number = 0;
    int32_t sx = 0;
    int32_t sy = 0;
    int32_t zoom = 0;
    bool htmlExport = false;
    int32_t expBmp = 0;
    std::string fbmPath;
    int32_t bkCol = 0;
    int32_t fgCol = 0;
    int32_t bh = 0;
    int32_t bitsPerPixel = 0;
    int32_t dtd = 0;

    bool operator==(const DisplayRequest&) const = default;
};

// The display emulation's side of the module windows; the emulation library fills it.
class DisplayViews {
public:
    virtual ~DisplayViews() = default;
    // The emulated display on the view, and the pictures of the state machines and signals that
    // the documentation draws there, each `width` by `height`.
    virtual void make_display(SurfaceView& view, const DisplayRequest& request) = 0;
    virtual void make_smdoku(SurfaceView& view, int32_t width, int32_t height) = 0;
    virtual void make_signaldoku(SurfaceView& view, int32_t width, int32_t height) = 0;
};

struct ModulWindowState {
    // Set except while the start windows open: a window opened at the start runs no enter actions.
    bool interactiveOpen = true;
    // The title of the root module's window, which the main program shows as the root
    // information; at most 99 UTF-16 characters.
    std::u16string rootInfo;
    // Asks the operator among several signal surfaces; null until the main program sets it.
    SurfaceChoice* signalChoice = nullptr;
    // Whether a choice that could not be asked was reported already.
    bool noChoiceReported = false;
    // Makes the emulated displays on their views; every run binds the display library's.
    DisplayViews* displays = nullptr;
    // Builds a module's debug view when it is first asked for; the factory sets it before it
    // builds the tree. Null: pending debug views stay unbuilt.
    std::function<void(Modul&)> debugViewMaker;
};
// The current run's.
ModulWindowState& modulWindowState();

// Whether the module's visualisation surface opens in a numbered view: a debug module's diagram
// surfaces do, its main surface "0" and its energy surfaces do not.
bool opensNumbered(const Modul& modul, std::string_view surface);

// What a view whose window ends leaves of its place: while the window-state file is begun its state
// goes there marked open, otherwise the run's list records it as closed.
void recordSurfaceViewState(SurfaceView& view, const platform::Rect& placement, double zoom);
