#pragma once

// The data-storage dialog (template 202): made hidden at start and kept, it shows the settings,
// takes them with OK or Apply, and runs the two export timers as window timers.

#include "common/record/CConPanelCalls.h"
#include "common/record/CDataExport.h"
#include "common/app/frame/FrameServices.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>

class CLang;
class CConPanel;
class SystemSetup;

struct DataExportContext {
    // The set-up whose recording the database export saves; null while none.
    std::function<SystemSetup*()> systemSetup;
    // The record panel once it exists.
    std::function<CConPanel*()> panel;
    const CLang* menuTexts = nullptr;
    // A message box with an OK button; the toolkit's when empty.
    std::function<void(const std::u16string&)> showMessage;
    // The plug-in's calls; the library's exports when null.
    std::shared_ptr<ConPanelCalls> calls;
};

class CDataExportDialog : public wxDialog, public DataExportSeam, public DataExportHost {
public:
    CDataExportDialog(wxWindow* parent, DataExportContext context);
    ~CDataExportDialog() override;

    CDataExport& logic() { return *settings_; }

    // DataExportSeam
    void showWindow() override;
    void autoStartRecording() override { settings_->autoStartRecording(); }
    void onExportTimer() override { settings_->onRecordLimit(); }
    void initTexts() override;

    // DataExportHost
    std::u16string menuText(std::string_view key) override;
    void showMessage(const std::u16string& text) override;
    void startTimer(int id, int64_t ms) override;
    void killTimer(int id) override;
    bool saveRecording(const std::string& path) override;
    int32_t onlineState() override;

    // The dialog's values as the settings take them.
    DataStorageSettings readControls();
    // OK (close) or Apply.
    bool take(bool close);

private:
    void createControls();
    void fillControls();
    void applyEnableRules();
    void browse(int folderField);

    DataExportContext context_;
    std::shared_ptr<ConPanelCalls> calls_;
    std::unique_ptr<CDataExport> settings_;
    std::map<int, wxTimer> timers_;
};
