#pragma once

// The host of a run whose program shows windows: the value dialogs, the in-place editor, the
// calibration dialog, the structure panel and the surface choices are the library's own windows;
// a view's messages, its close and the redraw of a surface's windows reach the views' windows. What
// only a main program knows (its main loop, its print preview, the connection) stays as the
// headless host answers it unless the program overrides it.

#include "lumeno/api/HeadlessHost.h"
#include "lumeno/dialogs/DialogWindows.h"
#include "interfaces/Export.h"

class Factory;

class LUMENO_API WindowHost : public HeadlessHost {
public:
    WindowHost();
    ~WindowHost() override;

    // Hands a run's new Factory the windows of its structure panel and its surface choice, and
    // the run the signal view's choice among several surfaces, which the host's owner takes back
    // before the host goes (piSetHost(nullptr) does).
    void equip(Factory& factory);

    void sendViewMessage(CCustomView* view, uint32_t message) override;
    // Posted: the view's frame closes after the event under way.
    void closeView(CCustomView* view) override;
    void invalidateSurface(Surface* surface) override;
    // Ends the main loop; a program with a main window closes it instead.
    void requestQuit(int exitCode) override;
    std::unique_ptr<EBinDlg> makeBinDialog() override;
    // A save dialog over the program's top window; a read-only file is refused and asked again.
    std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) override;
    std::unique_ptr<ENumDlg> makeNumDialog() override;
    std::unique_ptr<EStrDlg> makeStrDialog() override;
    std::unique_ptr<ETimDlg> makeTimeDialog(int32_t mode) override;
    std::unique_ptr<EDatDlg> makeDateDialog(int32_t mode) override;
    std::unique_ptr<ElemEdit> makeInPlaceEdit() override;
    std::unique_ptr<CKaliDlg> makeKaliDialog() override;

private:
    SurfaceSelectChoice signalChoice_;
};
