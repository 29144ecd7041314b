#pragma once

// The modem dialog (template 102): the number to dial and the call-back number with their
// dialling methods, the modem's log and whether the controller answers. Its buttons leave
// requests for the AT-command thread of its ModemConnection, which tells it what happened through
// the UI thread; the controller's password question comes the same way and is answered there.

#include "common/app/frame/FrameServices.h"
#include "common/app/service/ModemConnection.h"

#include <wx/dialog.h>

#include <memory>

class CLang;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CModemComDlg : public wxDialog, private ModemUi {
public:
    static constexpr int templateId = 102;

    CModemComDlg(wxWindow* parent, CLang& modemTexts, const ModemRequest& request, ModemTiming timing = {});
    // Stops the thread before the window goes.
    ~CModemComDlg() override;

    // The numbers and the name as the dialog ends with them.
    ModemRequest result() const;
    ModemConnection& connection() { return *connection_; }

    void onNumber();
    void onDial();
    void onHangUp();
    void onCallbackNumber();
    void onCallbackBox();

private:
    // ModemUi, called on the thread.
    void showLog(const std::u16string& log) override;
    void showOnline(bool online) override;
    void runtimeMessage(int32_t number) override;
    std::optional<std::u16string> askPassword(const std::string& identification,
                                              const platform::StopToken& stop) override;

    // The fields the thread works with, copied for it.
    void handInputs();

    CLang& texts_;
    ModemRequest request_;
    std::unique_ptr<ModemConnection> connection_;
    wxStaticText* number_ = nullptr;
    wxStaticText* callbackNumber_ = nullptr;
    wxStaticText* online_ = nullptr;
    wxCheckBox* callback_ = nullptr;
    wxTextCtrl* log_ = nullptr;
    bool stopped_ = false;
};
