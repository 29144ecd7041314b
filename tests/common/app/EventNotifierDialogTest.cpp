// The event notifier's dialog on the test's display: its two layouts, its texts after a language
// switch, and Apply.

#include "common/app/service/CEventNotifier.h"

#include "AppFakes.h"
#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

// Builds a reporter on a small text table of the test's own, so the expected titles do not hang on
// the installed file. The reporter is declared last and therefore destroyed first, before the
// texts, settings and ports it was built with.
class EventNotifierDialog : public RunTest {
protected:
    void SetUp() override {
        if (!wx.ok()) {
            GTEST_SKIP() << "no display";
        }
        // Each key is followed by its text for language 1 and then for language 2, which is why
        // switching from 1 to 2 turns "E-Mail" into "Mail".
        const std::u16string table = u":Notifier\r\nEreignis-Benachrichtigung\r\nEvent notification\r\n"
                                     u":EMail\r\nE-Mail\r\nMail\r\n:ExtProg\r\nExternes Programm\r\nProgram\r\n";
        dir.write("menues.txt", platform::encodeUtf16Le(table, true));
        menuTexts = std::make_unique<CLang>(dir / "menues.txt");
        menuTexts->setLanguage(1);
        reporter = std::make_unique<EventReporter>(*menuTexts, *menuTexts, settings, ports);
    }

    WxSession wx;
    std::unique_ptr<CLang> menuTexts;
    MapSettings settings;
    NotifierPorts ports;
    std::unique_ptr<EventReporter> reporter;
};

// Whatever height the toolkit gives its controls, the buttons stand below the mode's last field and
// wholly inside the window.
TEST_F(EventNotifierDialog, TheModeChoosesItsFieldsAndTheButtonsStayInside) {
    CEventNotifier dialog(nullptr, *menuTexts, *reporter);
    auto* server = dialog.FindWindow(1153);
    auto* subject = dialog.FindWindow(1169);
    auto* program = dialog.FindWindow(1157);
    auto* parameter = dialog.FindWindow(1158);
    // Takes the last field of the current mode, since the buttons move with the layout, and checks
    // each against that field's lower edge and the height of the window.
    const auto buttonsInsideBelow = [&](wxWindow* lastField) {
        for (int id : {int(wxID_OK), 1172, int(wxID_CANCEL)}) {
            const wxRect button = dialog.FindWindow(id)->GetRect();
            EXPECT_GE(button.GetTop(), lastField->GetRect().GetBottom()) << id;
            EXPECT_LE(button.GetBottom(), dialog.GetClientSize().GetHeight()) << id;
        }
    };
    EXPECT_TRUE(server->IsShown());
    EXPECT_FALSE(program->IsShown());
    EXPECT_FALSE(dialog.FindWindow(1159)->IsShown());
    // No field covers the next one.
    EXPECT_LE(server->GetRect().GetBottom(), dialog.FindWindow(1154)->GetRect().GetTop());
    buttonsInsideBelow(subject);
    const int mailHeight = dialog.GetClientSize().GetHeight();

    // Setting a radio button from code sends no event in wxWidgets, so the handler has to be
    // called by hand.
    dynamic_cast<wxRadioButton*>(dialog.FindWindow(1161))->SetValue(true);
    dialog.onModeChanged();
    EXPECT_FALSE(server->IsShown());
    EXPECT_TRUE(program->IsShown());
    EXPECT_TRUE(dialog.FindWindow(1159)->IsShown());
    buttonsInsideBelow(parameter);
    EXPECT_LT(dialog.GetClientSize().GetHeight(), mailHeight);
}

TEST_F(EventNotifierDialog, TextsAreSetAnewAfterALanguageSwitch) {
    CEventNotifier dialog(nullptr, *menuTexts, *reporter);
    EXPECT_EQ(dialog.GetTitle(), "Ereignis-Benachrichtigung");
    menuTexts->setLanguage(2);
    // An open dialog keeps its old texts until initDialog() fetches them again; switching the
    // language alone does not reach it.
    dialog.initDialog();
    EXPECT_EQ(dialog.GetTitle(), "Event notification");
    EXPECT_EQ(dialog.FindWindow(1145)->GetLabel(), "Mail");
}

TEST_F(EventNotifierDialog, ApplyTakesTheControlsAndSavesThem) {
    CEventNotifier dialog(nullptr, *menuTexts, *reporter);
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1153))->ChangeValue("mail.example");
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1158))->ChangeValue("-x");
    dialog.onApply();
    EXPECT_EQ(reporter->settings().server, u"mail.example");
    EXPECT_EQ(reporter->settings().parameter, u"-x");
    // The project settings name no key here, so the file is enciphered under the default one.
    const std::optional<std::string> plain =
        decipherMailSettings(dir.read(mailSettingsFileName), defaultMailSettingsKey);
    ASSERT_TRUE(plain);
    // Six event flags and the mail flag come first, then the server as the eighth field and the
    // parameter as the fifteenth, with seven TABs between them for the empty fields. As no event
    // is chosen, the missing sender does not stop the saving.
    EXPECT_EQ(*plain, "0\t0\t0\t0\t0\t0\t1\tmail.example\t\t\t\t\t\t\t-x");
}

} // namespace
