#include "lumeno/views/ViewCommands.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ViewHosts.h"
#include "lumeno/views/ViewInputState.h"
#include "platform/LocalSocket.h"

#include <vector>

namespace {

constexpr int16_t parameterAssignType = 1;
constexpr int32_t noDefine = static_cast<int32_t>(0x80000001U);
constexpr int32_t defaultFrameSize = 200;

IconViewHost* windowsOf(ViewState& view) {
    if (!view.iconViews) {
        reportNotDone("a command of the pop-up menu (no windows)");
    }
    return view.iconViews;
}

// The module that a module icon or full view shows; null for other objects.
Modul* moduleOf(VisObj* object) {
    return object ? object->getModul() : nullptr;
}

// The element field a command acts on: the selected one, or the one selected in the module that a
// selected icon or full view shows.
VisElem* selectedField(VisObj* selected) {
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
    Modul* target = moduleOf(activeObjectOf(&modul));
    if (!target) {
        target = &modul;
    }
    return target->getDebugView();
}

// The windows' side that opens windows for no particular view.
class DetachedWindows {
public:
    DetachedWindows() : hosts_(view_, view_.state) {}
    IconViewHost& windows() { return hosts_; }

private:
    // A view without window: nothing opens in it, it only carries the hosts.
    class NoView : public SurfaceView {
    public:
        CCustomView* customView() override { return nullptr; }
        Modul* getModulPtr() const override { return nullptr; }
        std::string getSurfaceLabel() const override { return {}; }
        int16_t getSurfaceType() const override { return 0; }
        ViewState& viewState() override { return state; }
        const std::vector<VisObjOfSurface>& objectList() const override { return objects; }
        VisObj* focusedObject() const override { return nullptr; }
        int16_t getFensterbreite(const std::string&, bool) const override { return 0; }
        int16_t getFensterhoehe(const std::string&, bool) const override { return 0; }
        void setFensterbreite(int16_t, const std::string&, bool) override {}
        void setFensterhoehe(int16_t, const std::string&, bool) override {}
        int16_t SizeUpdate(int16_t, int16_t) override { return 0; }
        void setButtonPos() override {}
        bool DestroyWindow() override { return false; }
        void redraw() override {}
        platform::Dc* backBuffer() override { return nullptr; }
        ViewWindow* window() const override { return nullptr; }

        ViewState state;
        std::vector<VisObjOfSurface> objects;
    };
    NoView view_;
    ViewHosts hosts_;
};

void goToDesign(Modul& modul, std::string_view surface, int16_t type) {
    const std::string text = designText(modul, surface, type);
    if (text.empty()) {
        return;
    }
    // The modelling tool takes the text as the clipboard carried it: 8-bit and zero-terminated.
    const std::string reason = platform::sendToUserSocket(designSocketName, text + '\0');
    if (!reason.empty()) {
        errHandler().send(ErrHandler::Severity::Log, "GoToDesign: " + text + " (" + reason + ")\r\n");
    }
}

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

void openModulSurfaceIn(IconViewHost& windows, Modul* modul, const std::string& surface) {
    if (!modul) {
        return;
    }
    platform::Rect frame{0, 0, defaultFrameSize, defaultFrameSize};
    if (!windows.savedPlacement(modul, surface, frame)) {
        frame = {0, 0, defaultFrameSize, defaultFrameSize};
    }
    windows.openModulSurface(modul, surface, frame);
}

void OpenModul(Modul* modul) {
    DetachedWindows detached;
    openModulSurfaceIn(detached.windows(), modul, "0");
}

void OpenEnergy(Modul* modul) {
    if (modul) {
        DetachedWindows detached;
        openModulSurfaceIn(detached.windows(), modul, "Energy_" + modul->getName());
    }
}

void OpenSignal(Modul* modul) {
    if (modul) {
        DetachedWindows detached;
        detached.windows().openSignalView(modul, {});
    }
}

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
        Modul* target = moduleOf(selected) ? moduleOf(selected) : modul;
        if (VisObj* inner = activeObjectOf(target)) {
            inner->activate(view);
        } else if (IconViewHost* windows = windowsOf(view)) {
            Modul* owner = target->isDebugView != 0 ? debugOwnerOf(*target) : target;
            if (owner) {
                windows->showModulInfo(owner);
            }
        }
        break;
    }
    case commandInitFlags:
        reportNotDone("InitializeFlags of the simulation library");
        break;
    case commandDebug:
        if (IconViewHost* windows = windowsOf(view)) {
            openModulSurfaceIn(*windows, debugModuleFor(*modul), "0");
        }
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
        input.requests.openLinearProtocol = true;
        if (VisElem* field = selectedField(selected)) {
            input.requests.linearProtocolElement = field->getElement();
        }
        break;
    case commandSignalView:
        if (IconViewHost* windows = windowsOf(view)) {
            if (modul->isDebugView != 0) {
                if (Modul* owner = debugOwnerOf(*modul)) {
                    windows->openSignalView(owner, {});
                }
            } else {
                windows->openSignalView(moduleOf(selected) ? moduleOf(selected) : modul, {});
            }
        }
        break;
    case commandResetSurface:
        if (hasMode(MODE_SIMULATE)) {
            reportNotDone("SimResetSurface of the simulation library");
        }
        break;
    case commandTaskView:
        input.requests.openTaskView = true;
        break;
    case commandInitProcess:
        reportNotDone("InitializeProc of the simulation library");
        break;
    case commandGoToDesign:
        goToDesign(*modul, surface, type);
        break;
    case commandEnergyView:
        if (IconViewHost* windows = windowsOf(view)) {
            if (Modul* debug = debugModuleFor(*modul)) {
                openModulSurfaceIn(*windows, debug, "Energy_" + debug->getName());
            }
        }
        break;
    default:
        break;
    }
    return true;
}
