/*
 * Builds two parts of the main frame, the protocol download window and the parameter commands, and
 * answers the question which protocol to download. Both parts keep only the parent window and look
 * up its controller when they need it, so they follow whatever the frame holds at that moment. A
 * cancel travels back to that controller as a queued message, while the parameter commands reach
 * the set-up through it.
 */
#include "common/app/start/DownloadParts.h"

#include "common/app/dialogs/ParameterCommands.h"
#include "common/app/dialogs/WxParameterCommands.h"
#include "common/app/frame/CMainFrame.h"
#include "common/app/frame/FrameMessages.h"
#include "common/app/service/CProtDownload.h"
#include "common/app/service/CProtselect.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SystemSetupAccess.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/state/SettingsAccess.h"
#include "common/setup/CSystemSetup.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "platform/Codec.h"

#include <wx/weakref.h>

namespace {

// A null parent or a window of another class gives null, and a frame may have no controller, so
// callers test the result.
MainFrameController* frameController(wxWindow* parent) {
    auto* frame = dynamic_cast<CMainFrame*>(parent);
    return frame ? frame->controller() : nullptr;
}

class ProtDownloadPart : public ProtDownloadSeam, public ProtDownloadOwner {
public:
    ProtDownloadPart(wxWindow* parent, const CLang& menuTexts) : parent_(parent), menuTexts_(menuTexts) {}
    ~ProtDownloadPart() override { destroyWindow(); }

    // The window destroys itself when the operator cancels.
    bool hasWindow() override { return dialog_ != nullptr; }
    void create() override {
        dialog_ = new CProtDownload(parent_, menuTexts_, *this);
        dialog_->Show();
    }
    std::u16string messageText(int32_t number) override {
        std::u16string text;
        piGetMessageText(number, text, nullptr, nullptr);
        return text;
    }
    // Queued behind the cancel: the frame stops the download as it does for a worker's request.
    void cancelDownload() override {
        // The lambda takes a copy of the pointer instead of `this`, because the part may be gone
        // when the queued call runs.
        wxWindow* parent = parent_;
        parent->CallAfter([parent] {
            if (MainFrameController* controller = frameController(parent)) {
                controller->onMessage({frame_message::downloadAbort, 0, {}});
            }
        });
    }
    void destroyWindow() override {
        if (dialog_) {
            dialog_->Destroy();
        }
        // Cleared at once because a window may be deleted only some time after Destroy; hasWindow
        // then answers false immediately and later progress is dropped.
        dialog_ = nullptr;
    }
    void setProgress(int32_t records) override {
        if (dialog_) {
            dialog_->setProgress(records);
        }
    }
    void setTotal(int32_t records) override {
        if (dialog_) {
            dialog_->setTotal(records);
        }
    }

private:
    wxWindow* parent_;
    const CLang& menuTexts_;
    // Turns null by itself when the window is deleted, so a cancelled window is neither updated
    // nor destroyed again.
    wxWeakRef<CProtDownload> dialog_;
};

class ParameterCommandsPart : public ParameterCommandsSeam, public ParameterSetup {
public:
    ParameterCommandsPart(wxWindow* parent, const CLang& menuTexts)
        : parent_(parent), calls_(menuTexts), dialogs_(parent),
          commands_(calls_, settings_, dialogs_, *this, std::filesystem::path(platform::utf16ToUtf8(FDgetenvW()))) {}

    void run(int32_t command) override { commands_.run(command); }

    CCommInterface* commInterface() override {
        return setupOf(parent_) ? setupOf(parent_)->getCommInterface() : nullptr;
    }
    int parameterLength() override { return setupOf(parent_) ? setupOf(parent_)->getStoredParamLength() : 0; }

private:
    // The set-up the frame holds now; null before the start-up made it and after it went.
    static SystemSetup* setupOf(wxWindow* parent) {
        MainFrameController* controller = frameController(parent);
        // Each step may give null: no controller, no set-up, or a set-up that does not offer this
        // access.
        auto* access = controller ? dynamic_cast<SystemSetupAccess*>(controller->systemSetup()) : nullptr;
        return access ? access->programSetup() : nullptr;
    }

    wxWindow* parent_;
    LibraryParameterCalls calls_;
    ProjectSettingsAccess settings_;
    WxParameterFileDialogs dialogs_;
    // Must stay the last member: its constructor is handed the calls, settings and dialogs
    // declared above.
    ParameterCommands commands_;
};

} // namespace

bool DialogProtocolChooser::choose(ProtocolSelection& selection) {
    return chooseProtocol(owner_ ? owner_->protocolSelectionOwner() : nullptr, menuTexts_, selection);
}

std::unique_ptr<ProtDownloadSeam> makeProtDownloadPart(wxWindow* parent) {
    CommonAppState* state = boundAppState();
    if (!state || !state->menuTexts) {
        return nullptr;
    }
    // The part keeps a reference to the menu texts, so these must outlive it.
    return std::make_unique<ProtDownloadPart>(parent, *state->menuTexts);
}

std::unique_ptr<ParameterCommandsSeam> makeParameterCommandsPart(wxWindow* parent) {
    CommonAppState* state = boundAppState();
    if (!state || !state->menuTexts) {
        return nullptr;
    }
    return std::make_unique<ParameterCommandsPart>(parent, *state->menuTexts);
}
