/*
 * Puts the modem dialog on screen and links it to a ModemConnection that works on its own thread.
 * The handlers read the numbers back from the labels, copy them to the connection with
 * handInputs() and, for dialling and hanging up, leave a request. Reports from the thread arrive
 * through the ModemUi overrides, which use CallAfter so that widgets are touched on the UI thread.
 * A password question takes the same way, but there the thread waits until the operator has
 * answered or the connection is stopped.
 */
#include "common/app/service/CModemComDlg.h"

#include "common/app/dialogs/PasswordDialogs.h"
#include "common/app/service/ModemDirectoryDialogs.h"
#include "common/app/state/DialogTexts.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugInMessages.h"
#include "platform/Codec.h"
#include "platform/Event.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>

namespace {

enum : int {
    numberButtonId = 1000,
    dialId = 1001,
    callbackBoxId = 1003,
    callbackButtonId = 1004,
    logId = 1005,
    hangUpId = 1006,
    numberId = 1014,
    onlineId = 1018,
    callbackNumberId = 1019,
    closeId = 1022,
    deviceLabelId = 1032,
    statusLabelId = 1033,
    parameterId = 1038,
    baudId = 1044,
    portId = 1064,
};

// The method letter of a dialling method: pulse or tone.
std::u16string methodLetter(int method) {
    // Only 0 gives pulse, any other value tone. The callers put the letter straight in front of
    // the number, so method 1 with 0123 is shown and dialled as "t0123".
    return method == 0 ? u"p" : u"t";
}

// What the thread and the UI share for one password question.
struct PasswordExchange {
    // Stays set once set, so it does not matter whether the answer comes before or after the
    // thread begins to wait.
    platform::Event answered{platform::Event::Reset::Manual};
    // Written on the UI thread before `answered` is set and read by the thread after its wait, so
    // the event keeps the two accesses apart. Stays empty when the operator cancels.
    std::optional<std::u16string> password;
};

} // namespace

CModemComDlg::CModemComDlg(wxWindow* parent, CLang& modemTexts, const ModemRequest& request, ModemTiming timing)
    : wxDialog(parent, wxID_ANY, platform::toWxString(request.name)), texts_(modemTexts), request_(request) {
    // Must come before the first tableText() below, because the controls take their labels once,
    // while they are made.
    texts_.setLanguage(request.language);
    // ModemUi is a private base, so the dialog can be handed over as one only from inside the
    // class. No thread runs yet: start() is the constructor's last step, when the widgets that the
    // reports write to exist.
    connection_ =
        std::make_unique<ModemConnection>(request.connectionLibraryName, static_cast<ModemUi&>(*this), timing);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxButton(this, numberButtonId, tableText(texts_, "Telefonnummer")));
    number_ =
        new wxStaticText(this, numberId, platform::toWxString(request.callNumber), wxDefaultPosition, wxSize(200, -1));
    grid->Add(number_, 0, wxALIGN_CENTRE_VERTICAL);
    grid->Add(new wxButton(this, callbackButtonId,
                           tableText(texts_, "R\xFC"
                                             "ckrufnummer")));
    callbackNumber_ = new wxStaticText(this, callbackNumberId, platform::toWxString(request.callbackNumber),
                                       wxDefaultPosition, wxSize(200, -1));
    grid->Add(callbackNumber_, 0, wxALIGN_CENTRE_VERTICAL);
    callback_ = new wxCheckBox(this, callbackBoxId,
                               tableText(texts_, "R\xFC"
                                                 "ckruf"));
    grid->Add(callback_);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, deviceLabelId, tableText(texts_, "Ger\xE4teverbindung")));
    online_ = new wxStaticText(this, onlineId, "OFFLINE");
    grid->Add(online_);
    sizer->Add(grid, 0, wxALL, 10);
    auto* status = new wxStaticText(this, statusLabelId, tableText(texts_, "Status"));
    status->Hide();
    log_ =
        new wxTextCtrl(this, logId, wxEmptyString, wxDefaultPosition, wxSize(380, 140), wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(log_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* port = new wxChoice(this, portId);
    for (int n = 1; n <= 7; ++n) {
        port->Append(wxString::Format("COM%d", n));
    }
    // Port n sits at index n - 1, so port 3 selects index 2, "COM3". A port below 1 or above 7
    // leaves the list without a selection.
    port->SetSelection(request.port - 1 >= 0 && request.port - 1 < 7 ? request.port - 1 : wxNOT_FOUND);
    port->Disable();
    port->Hide();
    auto* baud = new wxStaticText(this, baudId, wxString::Format("%d Baud", request.baudrate));
    baud->Hide();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, dialId, tableText(texts_, "Anrufen")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, hangUpId, tableText(texts_, "Auflegen")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, parameterId, tableText(texts_, "Parameter")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, closeId, tableText(texts_, "Beenden")));
    sizer->Add(buttons, 0, wxALL, 10);
    SetSizerAndFit(sizer);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onNumber(); }, numberButtonId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onDial(); }, dialId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onHangUp(); }, hangUpId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onCallbackNumber(); }, callbackButtonId);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { onCallbackBox(); }, callbackBoxId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { editModemCommands(this, texts_, applicationProfilePath()); },
        parameterId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, closeId);

    // The commands are read before the thread starts, so it never sees half of them.
    connection_->setCommands(readModemCommands(applicationProfilePath()));
    connection_->setPortHandle(static_cast<int>(request.portHandle));
    // Numbers that came with the request are handed over before the thread starts, so it does not
    // begin with empty inputs.
    handInputs();
    connection_->purge();
    connection_->start();
}

CModemComDlg::~CModemComDlg() {
    // The destructor's body runs before the members and the wxDialog base are destroyed, so a
    // callback that comes while the thread is being stopped still finds a whole object.
    connection_->stop();
}

// Starts from the request as it was passed in, so fields the dialog does not edit, such as the
// port and the baud rate, come back unchanged. Numbers chosen here carry their method letter.
ModemRequest CModemComDlg::result() const {
    ModemRequest result = request_;
    result.callNumber = platform::fromWxString(number_->GetLabel());
    result.name = platform::fromWxString(GetTitle());
    result.callbackNumber = platform::fromWxString(callbackNumber_->GetLabel());
    return result;
}

// Reads widgets and therefore belongs on the UI thread. It must run after each change of a number
// or of the call-back box, or the connection goes on with the old values.
void CModemComDlg::handInputs() {
    ModemInputs inputs;
    inputs.number = platform::fromWxString(number_->GetLabel());
    inputs.callbackNumber = platform::fromWxString(callbackNumber_->GetLabel());
    inputs.callback = callback_->GetValue();
    connection_->setInputs(inputs);
}

void CModemComDlg::onNumber() {
    CNumListDlg directory(this, texts_, 1);
    // OK without a number counts as a cancel: title, label and inputs stay as they were.
    if (directory.ShowModal() != wxID_OK || directory.currentNumber().empty()) {
        return;
    }
    SetTitle(tableText(texts_, "Modemverbindung") + platform::toWxString(directory.currentName()));
    number_->SetLabel(platform::toWxString(methodLetter(directory.method()) + directory.currentNumber()));
    handInputs();
}

void CModemComDlg::onDial() {
    // Without a number the button opens the directory and does not dial. After choosing one there
    // the operator has to press it again.
    if (number_->GetLabel().empty()) {
        onNumber();
        return;
    }
    // The inputs go before the request, so that the thread finds the number now on the label when
    // it takes the request up.
    handInputs();
    connection_->setRequest(ModemConnection::dial);
}

void CModemComDlg::onHangUp() {
    connection_->setRequest(ModemConnection::hangUp);
}

void CModemComDlg::onCallbackNumber() {
    CEntryCallbackDlg entry(this, texts_, 0);
    if (entry.ShowModal() == wxID_OK) {
        callbackNumber_->SetLabel(platform::toWxString(methodLetter(entry.method()) + entry.number()));
    }
    handInputs();
}

void CModemComDlg::onCallbackBox() {
    // With no call-back number on the label, a change of the box first asks for one. Cancelling
    // that leaves the number empty and the box as the operator set it.
    if (callbackNumber_->GetLabel().empty()) {
        onCallbackNumber();
    }
    handInputs();
}

void CModemComDlg::showLog(const std::u16string& log) {
    // The text is captured by value because the caller's string may be gone when the UI thread
    // gets here. It replaces the whole log, and the view then moves to its end.
    CallAfter([this, log] {
        log_->ChangeValue(platform::toWxString(log));
        log_->ShowPosition(log_->GetLastPosition());
    });
}

void CModemComDlg::showOnline(bool online) {
    CallAfter([this, online] { online_->SetLabel(online ? "ONLINE" : "OFFLINE"); });
}

void CModemComDlg::runtimeMessage(int32_t number) {
    CallAfter([number] { piRuntimeMessage(number); });
}

std::optional<std::u16string> CModemComDlg::askPassword(const std::string& identification,
                                                        const platform::StopToken& stop) {
    // Shared with the queued call, because a stop lets this function return while the question is
    // still open or not yet shown; the lambda then still has somewhere to write its answer.
    auto exchange = std::make_shared<PasswordExchange>();
    CallAfter([this, exchange, identification] {
        CPasswDlg dialog(this, texts_, platform::windows1252ToUtf16(identification));
        if (dialog.ShowModal() == wxID_OK) {
            exchange->password = dialog.password();
        }
        // Set after a cancel as well; otherwise the thread would wait on until the connection is
        // stopped.
        exchange->answered.set();
    });
    std::array<platform::Event*, 2> events{&exchange->answered, &stop.stopEvent()};
    // Index 0 is the answer, index 1 the stop. The caller gets an empty result for a stop and for
    // a cancelled question alike.
    if (platform::waitAny(events) != 0) {
        return std::nullopt;
    }
    return exchange->password;
}
