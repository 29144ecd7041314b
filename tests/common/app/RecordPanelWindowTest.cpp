// The record panel's window on the display that xvfb-run provides: it opens with its controls,
// switches between playback and live values, and stores its position from the fifth move on.

#include "common/PanelFakes.h"
#include "support/WxSession.h"

#include "common/app/dialogs/CConPanelWindow.h"
#include "interfaces/CLang.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

using namespace paneltest;
using namespace conpanel;

namespace {

void toggle(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(window.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
    event.SetEventObject(button);
    event.SetInt(button->GetValue() ? 1 : 0);
    button->ProcessWindowEvent(event);
}

bool toggled(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(window.FindWindow(id));
    return button && button->GetValue();
}

} // namespace

TEST(RecordPanelWindow, OpensSwitchesAndStoresWhereItWasLeft) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    const CLang menuTexts("menues.txt", VORLANE_DATA_DIR);
    auto calls = std::make_shared<FakePanelCalls>();
    RecordPanelContext context;
    context.menuTexts = &menuTexts;
    context.calls = calls;
    struct Owner : RecordPanelOwner {
        SetupSeam* setup() override { return nullptr; }
        void countStartUpStep() override { ++startUpSteps; }
        void showMessage(wxWindow&, const std::u16string& text) override { shown.push_back(text); }
        int startUpSteps = 0;
        std::vector<std::u16string> shown;
    };
    auto owner = std::make_shared<Owner>();
    context.owner = owner;
    const int& startUpSteps = owner->startUpSteps;
    const std::vector<std::u16string>& shown = owner->shown;
    auto* window = new CConPanelWindow(nullptr, context);
    // Moves while the window manager frames the window are not stored; the end stores the place
    // only where it is not the stored one.
    for (int move = 1; move <= 5; ++move) {
        wxMoveEvent event(wxPoint(100 + move, 200 + move), window->GetId());
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    EXPECT_FALSE(calls->settings.count("GENERAL/ConPanelx"));

    window->setPosition(40, 50);
    window->showWindow(true);
    wxTheApp->Yield(true);
    EXPECT_TRUE(window->isShown());
    window->keepPlace();
    EXPECT_FALSE(calls->settings.count("GENERAL/ConPanelx")) << "the stored place was stored again";
    window->Move(140, 260);
    wxTheApp->Yield(true);
    window->keepPlace();
    EXPECT_EQ(calls->settings["GENERAL/ConPanelx"], std::to_string(window->GetPosition().x));
    EXPECT_EQ(calls->settings["GENERAL/ConPanely"], std::to_string(window->GetPosition().y));
    EXPECT_EQ(startUpSteps, 1);
    EXPECT_EQ(window->GetTitle(), "Aufnahmeleiste");
    auto* count = dynamic_cast<wxTextCtrl*>(window->FindWindow(countField));
    ASSERT_NE(count, nullptr);

    // Receiving, then playback, then receiving again, by the toggles.
    toggle(*window, receiveButton);
    EXPECT_EQ(window->getMode(), 1);
    EXPECT_TRUE(toggled(*window, receiveButton));
    EXPECT_FALSE(toggled(*window, playbackButton));
    EXPECT_TRUE(window->FindWindow(recordButton)->IsEnabled());
    EXPECT_FALSE(window->FindWindow(firstButton)->IsEnabled());
    toggle(*window, playbackButton);
    EXPECT_EQ(window->getMode(), 2);
    EXPECT_TRUE(toggled(*window, playbackButton));
    EXPECT_FALSE(toggled(*window, receiveButton));
    EXPECT_TRUE(window->FindWindow(firstButton)->IsEnabled());
    EXPECT_FALSE(window->FindWindow(recordButton)->IsEnabled());
    EXPECT_TRUE(window->control(playbackMirror).checked);

    // A recording switch that the logic refuses shows its state again.
    toggle(*window, receiveButton);
    calls->atLimit = true;
    toggle(*window, recordButton);
    EXPECT_FALSE(toggled(*window, recordButton));
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(shown.size(), 1U);

    // Closing hides the panel and notes it in the settings.
    window->Close();
    wxTheApp->Yield(true);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(calls->settings["GENERAL/ConPanel"], "0");
    window->Destroy();
    wxTheApp->Yield(true);
}
