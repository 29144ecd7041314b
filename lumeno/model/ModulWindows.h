#pragma once

// What a run keeps of the module windows beside the modules' own tables of open views.

#include "lumeno/codegen/EmbDisplay.h"
#include "platform/DcTypes.h"

#include <list>
#include <string>
#include <vector>

class SurfaceView;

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

struct ModulWindowState {
    // Set except while the start windows open: a window opened at the start runs no enter actions.
    bool interactiveOpen = true;
    // The title of the root module's window, which the main program shows as the root
    // information; at most 99 UTF-16 characters.
    std::u16string rootInfo;
    // The modules' copies of the embedded display definitions, the newest first.
    std::list<EmbDisplay> assignedDisplays;
    // Asks the operator among several signal surfaces; null until the main program sets it.
    SurfaceChoice* signalChoice = nullptr;
    // Whether a choice that could not be asked was reported already.
    bool noChoiceReported = false;
};
// The current run's.
ModulWindowState& modulWindowState();

// What a view whose window ends leaves of its place: while the window-state file is begun its state
// goes there marked open, otherwise the run's list records it as closed.
void recordSurfaceViewState(SurfaceView& view, const platform::Rect& placement, double zoom);
