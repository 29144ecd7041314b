#include "common/app/dialogs/CConPanelWindow.h"

#include "common/app/dialogs/CGrafikdata.h"
#include "common/app/dialogs/RecordPanelIcons.h"
#include "common/app/dialogs/WxMessageBox.h"
#include "interfaces/CLang.h"
#include "interfaces/HostInterfaces.h"
#include "platform/Codec.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <array>

using namespace conpanel;

namespace {

// The icon buttons of the playback row, left to right.
constexpr std::array<int, 12> navigationButtons = {firstButton, backButton,        back2Button,      slowBackButton,
                                                   stopButton,  slowForwardButton, forward2Button,   forwardButton,
                                                   lastButton,  runBackButton,     runForwardButton, cursorModeButton};
constexpr std::array<int, 4> chartFieldIds = {startTimeField, startDateField, endTimeField, endDateField};
constexpr std::array<int, 3> recordFieldIds = {currentNumberField, currentTimeField, currentDateField};

} // namespace

void RecordPanelOwner::showMessage(wxWindow& panel, const std::u16string& text) {
    showOkBox(panel, text);
}

// The program around the panel, as the context gives it.
class CConPanelWindow::Host : public ConPanelHost {
public:
    Host(wxWindow& window, const RecordPanelContext& context) : window_(window), context_(context) {}

    std::u16string menuText(std::string_view key) override {
        return context_.menuTexts ? context_.menuTexts->getText(key) : std::u16string();
    }
    void showMessage(const std::u16string& text) override {
        if (context_.owner) {
            context_.owner->showMessage(window_, text);
            return;
        }
        showOkBox(window_, text);
    }
    bool pcApplMode() override { return context_.pcAppl; }
    int16_t burstButtonOption() override { return context_.burstButtonOption; }
    CConnection* connection() override {
        SetupSeam* setup = setupSeam();
        return setup ? setup->connection() : nullptr;
    }
    bool hasCommInterface() override {
        SetupSeam* setup = setupSeam();
        return setup && setup->hasCommInterface();
    }
    void takePlugInValues() override {
        if (SetupSeam* setup = setupSeam()) {
            setup->takePlugInValues();
        }
    }
    void activateBurstChannel() override {
        if (SetupSeam* setup = setupSeam()) {
            setup->activateBurstChannel();
        }
    }
    void beginBurstRecord() override {
        if (SetupSeam* setup = setupSeam()) {
            setup->beginBurstRecord();
        }
    }
    void endBurstRecord() override {
        if (SetupSeam* setup = setupSeam()) {
            setup->endBurstRecord();
        }
    }
    void countStartUpStep() override {
        if (context_.owner) {
            context_.owner->countStartUpStep();
        }
    }

private:
    SetupSeam* setupSeam() { return context_.owner ? context_.owner->setup() : nullptr; }

    wxWindow& window_;
    const RecordPanelContext& context_;
};

CConPanelWindow::CConPanelWindow(wxWindow* parent, RecordPanelContext context)
    : wxDialog(parent, wxID_ANY, "Aufzeichnungspanel", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      context_(std::move(context)),
      calls_(context_.calls ? context_.calls : std::make_shared<LibraryConPanelCalls>()),
      host_(std::make_unique<Host>(*this, context_)) {
    imp_ = context_.systemSetup ? std::make_unique<CConPanelImp>(*context_.systemSetup, *calls_)
                                : std::make_unique<CConPanelImp>(nullptr, nullptr, *calls_);
    panel_ = std::make_unique<CConPanel>(*imp_, *calls_, *host_);
    // As the main frame: no first layout at a width of two pixels while the window manager is asked
    // for the border's size.
    m_deferShow = false;
    createControls();
    panel_->setChangedListener([this] { showControls(); });
    panel_->initDialog();
    showControls();

    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        panel_->onMoved(event.GetPosition().x, event.GetPosition().y);
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            panel_->onClose();
            Hide();
            event.Veto();
            return;
        }
        event.Skip();
    });
}

CConPanelWindow::~CConPanelWindow() {
    // The logic's listener shows controls of this window: none after it goes.
    panel_->setChangedListener({});
}

void CConPanelWindow::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The toolkit's ids end below the group boxes' numbers: the boxes are found by number here.
    // The labels here only size the layout: the panel's texts in the run's language replace them
    // before the window shows.
    auto* playbackBox = new wxStaticBox(this, wxID_ANY, "Playback");
    groups_[playbackGroup] = playbackBox;
    auto* playback = new wxStaticBoxSizer(playbackBox, wxVERTICAL);
    auto* navigation = new wxBoxSizer(wxHORIZONTAL);
    navigation->Add(iconButton(playbackButton, true), 0, wxRIGHT, 4);
    for (int id : navigationButtons) {
        navigation->Add(iconButton(id, id == cursorModeButton), 0, wxRIGHT, 2);
    }
    playback->Add(navigation, 0, wxALL, 2);
    auto* record = new wxBoxSizer(wxHORIZONTAL);
    for (int id : recordFieldIds) {
        record->Add(new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(110, -1), wxTE_READONLY), 0,
                    wxRIGHT, 4);
    }
    playback->Add(record, 0, wxALL, 2);
    auto* window = new wxBoxSizer(wxHORIZONTAL);
    window->Add(new wxToggleButton(this, chartWindowButton, "Start\nEnd"), 0, wxRIGHT, 4);
    auto* fields = new wxGridSizer(2, 2, 2, 2);
    for (int id : chartFieldIds) {
        auto* field = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(110, -1));
        field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this] { onChartFieldLeft(); });
        });
        fields->Add(field);
    }
    window->Add(fields);
    playback->Add(window, 0, wxALL, 2);
    top->Add(playback, 0, wxALL | wxEXPAND, 4);

    auto* receivingBox = new wxStaticBox(this, wxID_ANY, "Receiving");
    groups_[receivingGroup] = receivingBox;
    auto* receiving = new wxStaticBoxSizer(receivingBox, wxVERTICAL);
    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    switches->Add(iconButton(receiveButton, true), 0, wxRIGHT, 4);
    switches->Add(iconButton(recordButton, true), 0, wxRIGHT, 4);
    switches->Add(new wxButton(this, clearButton, "Clear"), 0, wxRIGHT, 4);
    switches->Add(new wxButton(this, singleButton, "1x"), 0, wxRIGHT, 4);
    switches->Add(iconButton(burstButton, true), 0, wxRIGHT, 4);
    receiving->Add(switches, 0, wxALL, 2);
    auto* newest = new wxBoxSizer(wxHORIZONTAL);
    for (int id : {countField, newestTimeField, newestDateField}) {
        newest->Add(new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(110, -1), wxTE_READONLY), 0,
                    wxRIGHT, 4);
    }
    receiving->Add(newest, 0, wxALL, 2);
    top->Add(receiving, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { onButton(event.GetId()); });
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) { onToggle(event.GetId()); });
    for (int id : recordFieldIds) {
        FindWindow(id)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            onRecordFieldFocus();
        });
    }
}

wxWindow* CConPanelWindow::iconButton(int id, bool pushLike) {
    const int icon = panel_->control(id).icon;
    shownIcons_[id] = icon;
    const wxBitmap picture = platform::toWxBitmap(recordpanel::icon(icon));
    if (pushLike) {
        return new wxBitmapToggleButton(this, id, picture);
    }
    return new wxBitmapButton(this, id, picture);
}

void CConPanelWindow::showControls() {
    SetTitle(platform::toWxString(panel_->title()));
    for (const auto& [id, shown] : panel_->controls()) {
        const auto group = groups_.find(id);
        wxWindow* control = group != groups_.end() ? group->second : FindWindow(id);
        if (!control) {
            continue;
        }
        control->Show(shown.shown);
        control->Enable(shown.enabled);
        if (!shown.tip.empty()) {
            control->SetToolTip(platform::toWxString(shown.tip));
        }
        if (const auto icon = shownIcons_.find(id); icon != shownIcons_.end() && icon->second != shown.icon) {
            // The chart cursor mode's picture follows the mode.
            if (auto* button = dynamic_cast<wxAnyButton*>(control)) {
                button->SetBitmap(platform::toWxBitmap(recordpanel::icon(shown.icon)));
                icon->second = shown.icon;
            }
        }
        if (auto* toggle = dynamic_cast<wxToggleButton*>(control)) {
            toggle->SetValue(shown.checked);
            if (id == chartWindowButton && !shown.text.empty()) {
                toggle->SetLabel(platform::toWxString(shown.text));
            }
        } else if (auto* field = dynamic_cast<wxTextCtrl*>(control)) {
            const wxString text = platform::toWxString(shown.text);
            if (field->GetValue() != text) {
                field->ChangeValue(text);
            }
        } else if (auto* box = dynamic_cast<wxStaticBox*>(control); box && !shown.text.empty()) {
            box->SetLabel(platform::toWxString(shown.text));
        } else if (auto* button = dynamic_cast<wxButton*>(control);
                   button && !shown.text.empty() && button->GetLabel() != platform::toWxString(shown.text)) {
            // Its text came after the layout, which made room for the placeholder's.
            button->SetLabel(platform::toWxString(shown.text));
            Layout();
        }
    }
}

void CConPanelWindow::onButton(int id) {
    if (id == clearButton) {
        panel_->confirmClearRecording();
    } else if (id == singleButton) {
        panel_->onSingleRecord();
    } else {
        panel_->navigate(id);
    }
    showControls();
}

void CConPanelWindow::onToggle(int id) {
    auto* toggle = dynamic_cast<wxToggleButton*>(FindWindow(id));
    switch (id) {
    case playbackButton:
        panel_->startPlayback();
        break;
    case receiveButton:
        panel_->onReceive();
        break;
    case recordButton:
        panel_->onRecordButton();
        break;
    case burstButton:
        panel_->startBurst();
        break;
    case cursorModeButton:
        panel_->toggleChartCursorMode();
        break;
    case chartWindowButton:
        panel_->setChartWindow(toggle && toggle->GetValue());
        break;
    default:
        break;
    }
    // A switch the logic refused shows its state again.
    showControls();
}

void CConPanelWindow::onChartFieldLeft() {
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < chartFieldIds.size(); ++i) {
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(chartFieldIds[i]));
        texts[i] = field ? platform::utf16ToWindows1252(platform::fromWxString(field->GetValue())) : std::string();
    }
    panel_->onChartFieldsLeft(texts[0], texts[1], texts[2], texts[3]);
}

void CConPanelWindow::onRecordFieldFocus() {
    if (dialogPending_) {
        return;
    }
    dialogPending_ = true;
    // The dialog opens once the focus has moved on, not inside the focus change.
    CallAfter([this] {
        if (wxWindow* playback = FindWindow(playbackButton)) {
            playback->SetFocus();
        }
        gotoRecordDialog();
        dialogPending_ = false;
    });
}

void CConPanelWindow::setPosition(int x, int y) {
    panel_->setPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void CConPanelWindow::showWindow(bool visible) {
    if (!visible) {
        Hide();
        return;
    }
    // A place above or left of the main window's client area would put the panel over the menu
    // bar and the tool bars the operator needs: it goes to the client area's lower edge then, where
    // it covers the least of the windows that open from the area's upper left corner, and above the
    // status bar, whose connection state the operator watches. The window manager's title bar
    // stands above the panel's own top.
    wxPoint at(panel_->getX(), panel_->getY());
    if (wxWindow* frame = GetParent(); frame && frame->IsShown()) {
        const wxPoint client = frame->ClientToScreen(wxPoint(0, 0));
        int bottom = client.y + frame->GetClientSize().y;
        if (auto* main = dynamic_cast<wxFrame*>(frame); main && main->GetStatusBar() && main->GetStatusBar()->IsShown()) {
            bottom = std::min(bottom, main->GetStatusBar()->GetScreenPosition().y);
        }
        // Before the panel was first shown the toolkit does not know the window manager's frame
        // around it; a title bar and borders then take about 32 pixels.
        const int measured = ClientToScreen(wxPoint(0, 0)).y - GetScreenPosition().y;
        const int titleBar = measured > 0 ? measured : 32;
        at.x = std::max(at.x, client.x);
        if (at.y < client.y) {
            at.y = std::max(client.y, bottom - GetSize().y - titleBar);
        }
    }
    Move(at);
    panel_->shownAt(at.x, at.y);
    Show();
    // Beneath the program's other windows, as far down as a window of the main window goes: right
    // above the main window. Lowered further it went beneath the main window it serves and hid
    // there, its tool-bar button showing it on.
    platform::stackAtBottom(*this);
}

void CConPanelWindow::keepPlace() {
    const wxPoint at = GetPosition();
    panel_->keepPlace(at.x, at.y);
}

void CConPanelWindow::receiveIfIdle(int onlineState) {
    lastOnline_ = onlineState;
    panel_->receiveIfIdle();
}

void CConPanelWindow::onTimer(int onlineState) {
    lastOnline_ = onlineState;
    panel_->onTimer(onlineState);
}

void CConPanelWindow::updateTexts(const PanelRecordTexts& texts) {
    panel_->updateTexts(texts.count, texts.currentNumber, texts.lastTime, texts.lastDate, texts.currentTime,
                        texts.currentDate);
}

void CConPanelWindow::runLocked(const std::function<void()>& work) {
    panel_->guard().acquire();
    work();
    panel_->guard().release();
}

void CConPanelWindow::seekToRatio(double ratio, int32_t cursorId) {
    imp_->seekToRatio(ratio, static_cast<int16_t>(cursorId));
}

PanelRecordTexts CConPanelWindow::recordTexts() {
    PanelRecordTexts texts;
    texts.currentNumber = imp_->formatCurrentNumber();
    texts.count = imp_->formatCount();
    texts.countValue = imp_->getCount();
    texts.lastTime = imp_->formatNewestTime();
    texts.lastDate = imp_->formatNewestDate();
    texts.currentTime = imp_->formatCurrentTime();
    texts.currentDate = imp_->formatCurrentDate();
    return texts;
}

void CConPanelWindow::gotoRecordDialog() {
    CGrafikdata dialog(this, calls_->dlgText("RecPanel_Grafikdaten"), calls_->dlgText("RecPanel_Datensatznummer"));
    if (dialog.ShowModal() == wxID_OK) {
        panel_->goToRecordNumber(dialog.number());
    }
}

PanelMirror CConPanelWindow::mirror(int id) {
    const PanelControl& state = panel_->control(id);
    return {state.enabled, state.checked};
}
