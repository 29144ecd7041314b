#pragma once

// The data-storage dialog (template 202): made hidden at start and kept, it shows the settings,
// takes them with OK or Apply, and runs the two export timers as window timers.

#include "common/app/frame/FrameServices.h"
#include "common/record/CConPanelCalls.h"
#include "common/record/CDataExport.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <map>
#include <memory>

class CLang;
class CConPanel;
class SystemSetup;

// The program around the dialog, answering for as long as the dialog lives.
class DataExportOwner {
public:
    virtual ~DataExportOwner() = default;
    // The set-up whose recording the database export saves; null while none.
    virtual SystemSetup* systemSetup() = 0;
    // The record panel's logic once it exists.
    virtual CConPanel* panel() = 0;
    // A message box with an OK button over the dialog: the toolkit's.
    virtual void showMessage(wxWindow& dialog, const std::u16string& text);
};

struct DataExportContext {
    // Without one the dialog has no set-up and no panel, and shows the toolkit's boxes.
    std::shared_ptr<DataExportOwner> owner;
    const CLang* menuTexts = nullptr;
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
