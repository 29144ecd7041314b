#pragma once

// The application commands' dialogs on the screen: file dialogs, the port, rates and language
// dialogs, the simulated clock's dialog, printing and the desktop's document opener.

#include "common/app/frame/AppCommands.h"
#include "common/app/frame/FrameServices.h"
#include "common/app/state/SmallDialogTexts.h"

#include <memory>

class wxPrintDialogData;
class wxWindow;

// What the dialogs ask of the application: the window they belong to and the menu texts.
class DialogOwner {
public:
    virtual ~DialogOwner() = default;
    // The main window once it exists; null before.
    virtual wxWindow* dialogParent() = 0;
    // A text of the menu text table in the current language.
    virtual std::u16string menuText(std::string_view key) = 0;
};

class WxAppDialogs : public AppDialogs {
public:
    WxAppDialogs(DialogOwner& owner, FrameCalls& calls, FramePartMaker& parts);
    ~WxAppDialogs() override;

    std::optional<std::string> chooseRecordingFile(bool save, const std::u16string& title,
                                                   const std::string& folder) override;
    std::optional<std::string> chooseSequenceFile(const std::u16string& title, const std::string& folder) override;
    std::optional<int> choosePort(int index) override;
    std::optional<Rates> editRates(const Rates& rates) override;
    std::optional<std::u16string> chooseLanguage(const std::u16string& names, int16_t current) override;
    PrintOutcome printPage(const std::function<void(platform::Dc&)>& draw,
                           const std::filesystem::path& proposedFile) override;
    PaperSheet printSheet() override;
    std::optional<SimClockValue> askSimClock() override;
    std::string openDocument(const std::string& path) override;
    void setWaitCursor(bool on) override;
    void showNote(const std::u16string& title, const std::u16string& text) override;

private:
    DialogOwner& owner_;
    TextOfKey textOf_;
    FrameCalls& calls_;
    FramePartMaker& parts_;
    // The print dialog's choices of the run, offered again at the next print.
    std::unique_ptr<wxPrintDialogData> printSetup_;
    // The sheet the last print came out on; none before the first.
    std::optional<PaperSheet> printedSheet_;
};
