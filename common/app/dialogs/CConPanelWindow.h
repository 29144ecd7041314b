#pragma once

// The record panel's window (template 137): its controls bound to the panel's logic, which it
// shows again whenever the logic changed them. The main frame reaches it through its record panel
// seam.

#include "common/app/frame/FrameServices.h"
#include "common/record/CConPanel.h"
#include "common/record/CConPanelCalls.h"
#include "common/record/CConPanelImp.h"

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>

class CLang;
class CSystemSetup;

// The program around the panel's window, answering for as long as the window lives.
class RecordPanelOwner {
public:
    virtual ~RecordPanelOwner() = default;
    // The set-up's connection and its value interface's burst operations; null while none.
    virtual SetupSeam* setup() = 0;
    // One step of the program's start-up: the panel's first set-up of its controls.
    virtual void countStartUpStep() = 0;
    // A message box with an OK button over the panel's window: the toolkit's.
    virtual void showMessage(wxWindow& panel, const std::u16string& text);
};

// What the panel's window is given by the program.
struct RecordPanelContext {
    // The set-up whose read channel the plug-in reads; taken once, when the window is made.
    CSystemSetup* systemSetup = nullptr;
    // Without one the window has no set-up, counts no step and shows the toolkit's boxes.
    std::shared_ptr<RecordPanelOwner> owner;
    const CLang* menuTexts = nullptr;
    // The command line holds "/PCAPPL".
    bool pcAppl = false;
    int16_t burstButtonOption = 1;
    // The plug-in's calls; the library's exports when null.
    std::shared_ptr<ConPanelCalls> calls;
};

class CConPanelWindow : public wxDialog, public RecordPanelSeam {
public:
    CConPanelWindow(wxWindow* parent, RecordPanelContext context);
    ~CConPanelWindow() override;

    const PanelControl& control(int id) const { return panel_->control(id); }

    // RecordPanelSeam
    void setPosition(int x, int y) override;
    void showWindow(bool visible) override;
    bool isShown() override { return IsShown(); }
    void keepPlace() override;
    int getMode() override { return panel_->getMode(); }
    int receiveState() override { return panel_->getReceiveState(); }
    int lastOnlineState() override { return lastOnline_; }
    bool isRecording() override { return panel_->isRecording(); }
    void receiveIfIdle(int onlineState) override;
    void onTimer(int onlineState) override;
    void updateTexts(const PanelRecordTexts& texts) override;
    void stepOnTimer() override { panel_->stepOnTimer(); }
    void layoutTexts() override { panel_->layoutTexts(); }
    void onReceiveCommand() override { panel_->onReceive(); }
    void onPlayback() override { panel_->startPlayback(); }
    void onBurst() override { panel_->startBurst(); }
    void onReceive() override { panel_->onReceive(); }
    void toggleRecording() override { panel_->toggleRecording(); }
    void toggleRecordingAndRefresh() override { panel_->toggleRecordingAndRefresh(); }
    void confirmClearRecording() override { panel_->confirmClearRecording(); }
    void clearRecording() override { panel_->clearRecording(); }
    void resetRecording() override { panel_->resetRecording(); }
    void startRecording() override { panel_->startRecording(); }
    void stopRecording() override { panel_->stopRecording(); }
    void startBurst() override { panel_->startBurst(); }
    void onProtocolDownloadStart() override { panel_->onProtocolDownloadStart(); }
    void onProtocolDownloadEnd() override { panel_->onProtocolDownloadEnd(); }
    void runLocked(const std::function<void()>& work) override;
    bool isPlaybackActive() override { return imp_->isPlaybackActive(); }
    int32_t getPosition() override { return imp_->getPosition(); }
    int32_t getCurrentRecordNumber() override { return imp_->getCurrentNumber(); }
    void seekToRatio(double ratio, int32_t cursorId) override;
    PanelRecordTexts recordTexts() override;
    void gotoRecordDialog() override;
    PanelMirror mirror(int id) override;
    CConPanel* logic() override { return panel_.get(); }

private:
    class Host;

    void createControls();
    // A button that shows the picture of the control's icon; a push-like check box when `pushLike`.
    wxWindow* iconButton(int id, bool pushLike);
    // Shows the logic's control table.
    void showControls();
    void onButton(int id);
    void onToggle(int id);
    void onChartFieldLeft();
    void onRecordFieldFocus();

    RecordPanelContext context_;
    std::shared_ptr<ConPanelCalls> calls_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<CConPanelImp> imp_;
    std::unique_ptr<CConPanel> panel_;
    std::map<int, wxWindow*> groups_;
    // The icon each icon button shows, by control.
    std::map<int, int> shownIcons_;
    int lastOnline_ = 0;
    bool dialogPending_ = false;
};
