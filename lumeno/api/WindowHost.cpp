/*
 * Answers a run's host calls with real windows and finds the windows that belong to a view or a
 * surface. The dialog makers pass straight on to the library's window functions and leave the
 * result to the caller. The structure panel and the signal choice work differently: equip puts
 * their makers, and a pointer to this host's own choice, into the factory and the shared window
 * state, where later code picks them up.
 */
#include "lumeno/api/WindowHost.h"

#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/ui/MdiClient.h"

#include <wx/app.h>

WindowHost::WindowHost() = default;

WindowHost::~WindowHost() = default;

void WindowHost::equip(Factory& factory) {
    factory.strukturPanel.makeWindow = makeStrukturPanelWindow;
    factory.strukturPanel.makeSelect = [] { return makeSurfaceSelectWindow("SurfSelect"); };
    // Points into this host, so it must not be used once the host is gone.
    modulWindowState().signalChoice = &signalChoice_;
}

void WindowHost::sendViewMessage(CCustomView* view, uint32_t message) {
    view->OnPrivateMessage(message);
}

void WindowHost::closeView(CCustomView* view) {
    // A view whose window is of another kind or has no frame is left as it is.
    if (auto* window = dynamic_cast<CustomViewWindow*>(view->window()); window && window->frame()) {
        window->frame()->requestClose();
    }
}

void WindowHost::invalidateSurface(Surface* surface) {
    // Goes through the whole list, as several views may show one surface.
    for (SurfaceView* view : openViews().views) {
        if (view->viewState().surface == surface) {
            view->redraw();
        }
    }
}

void WindowHost::requestQuit(int /*exitCode*/) {
    // Without a wx application there is no loop to end.
    if (wxTheApp) {
        wxTheApp->ExitMainLoop();
    }
}

std::unique_ptr<EBinDlg> WindowHost::makeBinDialog() {
    return makeBinDialogWindow();
}

std::optional<std::filesystem::path> WindowHost::askSaveFileName(const SaveFileRequest& request) {
    return askSaveFileWindow(request);
}

std::unique_ptr<ENumDlg> WindowHost::makeNumDialog() {
    return makeNumDialogWindow();
}

std::unique_ptr<EStrDlg> WindowHost::makeStrDialog() {
    return makeStrDialogWindow();
}

std::unique_ptr<ETimDlg> WindowHost::makeTimeDialog(int32_t mode) {
    return makeTimeDialogWindow(mode);
}

std::unique_ptr<EDatDlg> WindowHost::makeDateDialog(int32_t mode) {
    return makeDateDialogWindow(mode);
}

std::unique_ptr<ElemEdit> WindowHost::makeInPlaceEdit() {
    return makeInPlaceEditWindow();
}

std::unique_ptr<CKaliDlg> WindowHost::makeKaliDialog() {
    return makeKaliDialogWindow();
}
