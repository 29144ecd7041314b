/*
 * Carries out the commands of the views' menus. runViewCommand takes the number, finds the object
 * selected in the module and passes on to a helper that opens a window, calls an entry of the
 * simulation library, resets parameters or sends a text to the modelling tool. Two commands just
 * leave a request in the shared ViewInputState. Windows opened here go through openModulWindow or
 * openSignalWindow, which also hand the new window's title to the plug-in system. OpenModul,
 * OpenEnergy and OpenSignal reach the same windows without a command number.
 */
#include "lumeno/views/ViewCommands.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ModulMenus.h"
#include "lumeno/views/ViewInputState.h"
#include "platform/LocalSocket.h"
#include "platform/Numbers.h"

#include <vector>

namespace {

constexpr int16_t parameterAssignType = 1;
// As a signed number this is -2147483647; initParameters takes it as the answer for a define that
// does not exist.
constexpr int32_t noDefine = static_cast<int32_t>(0x80000001U);
// Where an operator's command opens a window that the window states do not place; its size is
// then the surface's own.
constexpr int16_t commandWindowLeft = 200;
constexpr int16_t commandWindowTop = 200;

// The module that a module icon or full view shows; null for other objects.
Modul* moduleOf(VisObj* object) {
    return object ? object->getModul() : nullptr;
}

// The element field a command acts on: the selected one, or the one selected in the module that a
// selected icon or full view shows.
VisElem* selectedField(VisObj* selected) {
    // The casts rest on getType alone, so an object that reports VisType::Elem has to be a
    // VisElem. The search goes one module deep: if the object selected inside the icon's module is
    // itself an icon, the answer is null.
    if (!selected) {
        return nullptr;
    }
    if (selected->getType() == VisType::Elem) {
        return static_cast<VisElem*>(selected);
    }
    if (selected->getType() == VisType::Icon || selected->getType() == VisType::Full) {
        VisObj* inner = activeObjectOf(moduleOf(selected));
        if (inner && inner->getType() == VisType::Elem) {
            return static_cast<VisElem*>(inner);
        }
    }
    return nullptr;
}

// The debug module that 1026 and 1036 open: a debug module's view opens itself.
Modul* debugModuleFor(Modul& modul) {
    if (modul.isDebugView != 0) {
        return &modul;
    }
    // With nothing selected, or a selected object that shows no module, the command falls back on
    // the module itself.
    Modul* target = moduleOf(activeObjectOf(&modul));
    if (!target) {
        target = &modul;
    }
    return target->getDebugView();
}

// A run without a simulation library has nothing to reset; one that lacks the entry ended at its
// binding.
void callSimulation(SimVoidFn entry) {
    if (entry) {
        entry();
    }
}

// The text is put together by designText; an empty one means there is no place to go to, and
// nothing is sent.
void goToDesign(Modul& modul, std::string_view surface, int16_t type) {
    const std::string text = designText(modul, surface, type);
    if (text.empty()) {
        return;
    }
    // The modelling tool takes the text as the clipboard carried it: 8-bit and zero-terminated.
    const std::string reason = platform::sendToUserSocket(designSocketName, text + '\0');
    // An empty reason stands for success. A failure is written to the log and goes no further, so
    // the caller cannot tell it from a sent text.
    if (!reason.empty()) {
        errHandler().send(ErrHandler::Severity::Log, "GoToDesign: " + text + " (" + reason + ")\r\n");
    }
}

// The reset starts at the root, so it does not matter in which module the command was chosen. It
// comes before the defines are looked up: without VERS_PARAM or DEVICE_ID the values are still
// reset and only the header is left out.
void initParameters(Modul& modul) {
    modul.getRoot()->setStdValuesOfAssignType(parameterAssignType);
    const int32_t version = Define::getValue("VERS_PARAM");
    const int32_t device = Define::getValue("DEVICE_ID");
    if (version == noDefine || device == noDefine) {
        return;
    }
    // The reset values go to the controller with the head of this project's parameter set, so that
    // a later check of the set finds the project's version and device.
    if (CConnection* connection = getHostConnection()) {
        connection->setParamHeader(static_cast<int16_t>(version), static_cast<int16_t>(device));
    }
}

} // namespace

// Searches the module tree from the root with a stack of its own instead of recursion, comparing
// addresses. The debug module itself is not asked for its owner. Null means that no module of the
// tree holds it, and callers have to allow for that.
Modul* debugOwnerOf(Modul& modul) {
    std::vector<Modul*> pending{modul.getRoot()};
    while (!pending.empty()) {
        Modul* candidate = pending.back();
        pending.pop_back();
        if (candidate->debugView.get() == &modul) {
            return candidate;
        }
        for (Modul* child = candidate->getFirstChild(); child; child = child->getNext()) {
            pending.push_back(child);
        }
    }
    return nullptr;
}

// The sources are tried in a fixed order: the selected object's origin, a debug module's owner,
// then the surface of this type and name. The first that applies decides even when its text is
// empty; a selected object without an origin does not fall through to the surface.
std::string designText(Modul& modul, std::string_view surface, int16_t type) {
    if (VisObj* selected = activeObjectOf(&modul)) {
        return selected->getOrigin();
    }
    if (modul.isDebugView != 0) {
        Modul* owner = debugOwnerOf(modul);
        return owner ? owner->entryContext : std::string();
    }
    if (Surface* surfaces = modul.getFirstSurface()) {
        if (Surface* shown = surfaces->findByTypeAndName(type, surface)) {
            return shown->getContext();
        }
    }
    return {};
}

// Without a view, its window or the plug-in system the module name stays as it was, so callers may
// pass the result of a failed opening.
void takeActiveViewTitle(SurfaceView* view) {
    PlugInSystem* system = plugInSystem();
    if (view && view->window() && system) {
        system->getActModName().setModuleName(view->window()->frameTitle());
    }
}

// Null gives null, which lets commands pass on a module they did not find.
SurfaceView* openModulWindow(Modul* modul, const std::string& surface) {
    if (!modul) {
        return nullptr;
    }
    int16_t left = commandWindowLeft;
    int16_t top = commandWindowTop;
    int16_t width = 0;
    int16_t height = 0;
    // Position and size go in by address, so the values given to the view below are those left
    // after this call, not necessarily the 200, 200, 0, 0 set above.
    openModulSurface(modul, surface, Surface::SURFACE_VIS, &left, &top, &width, &height, modul->isDebugView);
    SurfaceView* view = nullptr;
    if (opensNumbered(*modul, surface)) {
        modul->openNumberedView(left, top, width, height, surface);
        // The view is fetched from the module's list after the opening; surface "3" is found at
        // index 2. A number below 1 or beyond the list leaves the view null, and the title is then
        // not taken.
        const int32_t number = platform::atoiC(surface);
        if (number >= 1 && number <= static_cast<int32_t>(modul->numberedViews.size())) {
            view = modul->numberedViews[static_cast<std::size_t>(number - 1)];
        }
    } else {
        view = modul->openView(left, top, width, height, surface);
    }
    takeActiveViewTitle(view);
    return view;
}

SurfaceView* openSignalWindow(Modul* modul, const std::string& surface) {
    if (!modul) {
        return nullptr;
    }
    SurfaceView* view = modul->openSignalView(0, 0, 0, 0, surface);
    takeActiveViewTitle(view);
    return view;
}

void OpenModul(Modul* modul) {
    openModulWindow(modul, "0");
}

void OpenEnergy(Modul* modul) {
    // The name is read before openModulWindow could make its own null check, so the check is
    // needed here too.
    if (modul) {
        openModulWindow(modul, "Energy_" + modul->getName());
    }
}

void OpenSignal(Modul* modul) {
    openSignalWindow(modul, {});
}

// False means that the number is none of these commands. True means it was dealt with, also when
// there is no module or nothing suitable is selected. The range test relies on commandInfo being
// the lowest and commandEnergyView the highest number; a command added outside them would be
// refused here.
bool runViewCommand(int32_t id, ViewState& view, Modul* modul, std::string_view surface, int16_t type) {
    if (id < commandInfo || id > commandEnergyView || id == 1030) {
        return false;
    }
    if (!modul) {
        return true;
    }
    ViewInputState& input = viewInputState();
    VisObj* selected = activeObjectOf(modul);
    switch (id) {
    case commandInfo: {
        // A selected icon or full view moves the command into the module it shows. If an object is
        // selected there, that object is activated; otherwise the module's box appears, for a
        // debug module that of its owner. A debug module without an owner shows nothing.
        Modul* target = moduleOf(selected) ? moduleOf(selected) : modul;
        if (VisObj* inner = activeObjectOf(target)) {
            inner->activate(view);
        } else if (Modul* owner = target->isDebugView != 0 ? debugOwnerOf(*target) : target) {
            // The box goes through the view's icon host if there is one, else it is shown
            // directly.
            if (view.iconViews) {
                view.iconViews->showModulInfo(owner);
            } else {
                showModulInfo(*owner);
            }
        }
        break;
    }
    case commandInitFlags:
        callSimulation(simEntries().InitializeFlags);
        break;
    case commandDebug:
        openModulWindow(debugModuleFor(*modul), "0");
        break;
    case commandCalibration:
        if (VisElem* field = selectedField(selected)) {
            field->calibrate();
        }
        break;
    case commandInitParameter:
        initParameters(*modul);
        break;
    case commandLinearProtocol:
        // The window is not opened here: the flag and the element wait in the shared input state,
        // as the flag for the task view does.
        input.requests.openLinearProtocol = true;
        if (VisElem* field = selectedField(selected)) {
            input.requests.linearProtocolElement = field->getElement();
        }
        break;
    case commandSignalView:
        if (modul->isDebugView != 0) {
            // The owner may be null; openSignalWindow then does nothing.
            openSignalWindow(debugOwnerOf(*modul), {});
        } else {
            openSignalWindow(moduleOf(selected) ? moduleOf(selected) : modul, {});
        }
        break;
    case commandResetSurface:
        // The menu offers this entry under MODE_NOEMB as well, but the library is called in
        // simulation mode only.
        if (hasMode(MODE_SIMULATE)) {
            callSimulation(simEntries().SimResetSurface);
        }
        break;
    case commandTaskView:
        input.requests.openTaskView = true;
        break;
    case commandInitProcess:
        callSimulation(simEntries().InitializeProc);
        break;
    case commandGoToDesign:
        goToDesign(*modul, surface, type);
        break;
    case commandEnergyView:
        // Checked here because the surface name is built from the debug module's own name.
        if (Modul* debug = debugModuleFor(*modul)) {
            openModulWindow(debug, "Energy_" + debug->getName());
        }
        break;
    default:
        break;
    }
    return true;
}
