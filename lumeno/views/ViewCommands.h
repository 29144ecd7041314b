#pragma once

// The commands of the module and element pop-up menus, which the windows run for the view the menu
// belongs to, and the operations that open a module's windows. The windows themselves are the
// view's IconViewHost; the requests that the main program polls are kept in the run.

#include "lumeno/surface/ViewState.h"

#include <cstdint>
#include <string>
#include <string_view>

class Modul;
class SurfaceView;

enum ViewCommand : int32_t {
    commandInfo = 1024,
    commandInitFlags = 1025,
    commandDebug = 1026,
    commandCalibration = 1027,
    commandInitParameter = 1028,
    commandLinearProtocol = 1029,
    commandSignalView = 1031,
    commandResetSurface = 1032,
    commandTaskView = 1033,
    commandInitProcess = 1034,
    commandGoToDesign = 1035,
    commandEnergyView = 1036,
};

// What the commands leave for the main program to fetch.
struct ViewRequests {
    bool openLinearProtocol = false;
    bool openTaskView = false;
    // The element of the linear-protocol exports; null while none is chosen.
    class Element* linearProtocolElement = nullptr;
};

// Runs the command for the window showing `surface` (of `type`) of `modul`. False for an id that
// names no command (1030 and anything outside 1024 to 1036).
bool runViewCommand(int32_t id, ViewState& view, Modul* modul, std::string_view surface, int16_t type);

// Opens the window of the module's visualisation surface as an operator's click or command does,
// or brings the open one to the front: where the window states of the last run put it, else at
// (200, 200) as large as the surface's objects; a debug module's diagram surface in its numbered
// view. Its title becomes the run's current view title. The view; null when none opened.
SurfaceView* openModulWindow(Modul* modul, const std::string& surface);
// The same for the module's signal view of the surface, at (0, 0) as large as its objects; an
// empty surface name lets the operator choose when the module has several signal surfaces.
SurfaceView* openSignalWindow(Modul* modul, const std::string& surface);
// The frame title of the view becomes the run's current view title.
void takeActiveViewTitle(SurfaceView* view);

// The module whose debug module `modul` is; null when it is none.
Modul* debugOwnerOf(Modul& modul);
// What "go to the design" hands the modelling tool for the window: where the selected object, the
// module a debug module stands for, or the shown surface stands in the model.
std::string designText(Modul& modul, std::string_view surface, int16_t type);
// The name of the modelling tool's socket in the user's run-time folder.
constexpr std::string_view designSocketName = "modeller.sock";
