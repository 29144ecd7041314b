// The data-storage dialog on the display that xvfb-run provides: it shows the stored settings, its
// enable rules, refuses a bad entry with its text and keeps a good one.

#include "common/PanelFakes.h"
#include "support/TempFolder.h"
#include "support/WxSession.h"

#include "common/app/dialogs/CDataExportDialog.h"
#include "fundel/Fundel.h"
#include "interfaces/CLang.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

using namespace paneltest;

TEST(DataExportDialog, ShowsTakesAndRefusesSettings) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    const TempFolder dir;
    // The settings file lies in the project folder.
    const FundelRun fundel;
    FDsetProjectFolder(dir.path());
    const std::string folder = dir.path().string() + "/";
    dir.write("recordsettings.txt", "1?12?0?0?1?2?rec_%d?" + folder + "?0?8?0?0?0?1???1?1?0?100?500?0?0?1?1?");
    const CLang menuTexts("menues.txt", VORLANE_DATA_DIR);
    DataExportContext context;
    context.menuTexts = &menuTexts;
    auto calls = std::make_shared<FakePanelCalls>();
    context.calls = calls;
    struct Owner : DataExportOwner {
        SystemSetup* systemSetup() override { return nullptr; }
        CConPanel* panel() override { return nullptr; }
        void showMessage(wxWindow&, const std::u16string& text) override { shown.push_back(text); }
        std::vector<std::u16string> shown;
    };
    auto owner = std::make_shared<Owner>();
    context.owner = owner;
    const std::vector<std::u16string>& shown = owner->shown;
    auto* dialog = new CDataExportDialog(nullptr, context);
    dialog->showWindow();
    wxTheApp->Yield(true);

    EXPECT_EQ(dialog->GetTitle(), "Datenspeicherung...");
    EXPECT_TRUE(dialog->logic().isArmed(1037));
    EXPECT_FALSE(dialog->logic().isArmed(1038));
    auto* name = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1109));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), "rec_%d");
    // The CSV export is off: its time, period and names are not offered.
    EXPECT_FALSE(dialog->FindWindow(1125)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(1115)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(1108)->IsEnabled());

    // A count of 0 is refused with its text; nothing is stored.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1108))->ChangeValue("0");
    EXPECT_FALSE(dialog->take(false));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], menuTexts.getText("INVALID_INTERVALL"));
    EXPECT_EQ(dialog->logic().settings().database.count, 2);

    // A good entry is kept, with the folder ending in a separator, and written.
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1108))->ChangeValue("3");
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1110))->ChangeValue(dir.path().string());
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1131))->ChangeValue("250");
    EXPECT_TRUE(dialog->take(true));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->logic().settings().database.count, 3);
    EXPECT_EQ(dialog->logic().settings().database.folder, folder);
    EXPECT_EQ(calls->rates, std::make_pair(250, 500));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "recordsettings.txt"));
    dialog->Destroy();
    wxTheApp->Yield(true);
}
