// The small dialogs and the status bar: their ids, texts and what OK and Reset All give back.

#include "common/app/dialogs/CAboutDlg.h"
#include "common/app/dialogs/CComSelect.h"
#include "common/app/dialogs/CLanguageSelect.h"
#include "common/app/dialogs/CRateSettings.h"
#include "common/app/dialogs/RateEntry.h"
#include "common/app/frame/CComnStatusBar.h"
#include "common/app/service/CRealwert.h"
#include "common/app/state/SmallDialogTexts.h"
#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "platform/ui/WxText.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace {

// An empty DISPLAY counts as no display, just like an unset one.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The function returned holds a reference to the table, so the table must outlive every dialog or
// message that uses it.
TextOfKey tableTexts(CLang& table) {
    return [&table](std::string_view key) { return table.getText(key); };
}

TEST(SmallDialogs, TextsLoseTheirAccessMarksAndListsSplitAtCommas) {
    // A single & is dropped, while a doubled one stands for the character itself and leaves one
    // behind.
    EXPECT_EQ(withoutAccessMarks(u"Seiten&ansicht"), u"Seitenansicht");
    EXPECT_EQ(withoutAccessMarks(u"A && B"), u"A & B");
    // The comma at the end does not add an empty last name.
    EXPECT_EQ(splitNames(u"Deutsch,English,"), (std::vector<std::u16string>{u"Deutsch", u"English"}));
    EXPECT_TRUE(splitNames(u"").empty());
}

TEST(SmallDialogs, TheTextTableHoldsTheDialogsKeys) {
    CLang table("menues.txt", VORLANE_DATA_DIR);
    table.setLanguage(1);
    for (const char* key : {"Raten", "ResetAll", "aquisitionRate", "displayRate", "parameterUpdate", "timeGraphic",
                            "compressedGraphic", "burstGraphic", "PortSelection", "Schnittstelle", "Sprachauswahl",
                            "Abbrechen", "ReportSpeichern", "ReportLaden", "OpenSequence", "Druckvorschau",
                            "Playback", "TT_RecPanel_Empfang", "TT_RecPanel_Wiedergabe", "TT_RecPanel_Burst",
                            "RateBereich", "RateMindestens"}) {
        EXPECT_FALSE(table.getText(key).empty()) << key;
    }
}

// Every editable rate must be a whole number the library takes; the first one that is not is named,
// and the read-only burst graphic keeps what the dialog showed unless it holds a number.
TEST(RatesEntry, TheFirstFieldOutsideItsRangeIsNamed) {
    // The second case has an empty burst text and so gets the 20 from here. In the refused cases
    // this is only a filler, since the rates are compared only when no field is invalid.
    const Rates shown{1000, 500, 2, 1000, 1000, 20};
    struct Case {
        std::array<std::u16string, 6> texts;
        std::optional<std::size_t> invalidField;
        Rates rates;
    };
    // The numbers sit at the edges: field 0 takes 10 but not 9, field 1 takes 20 but neither 19
    // nor 32768, and field 4 takes 2147483647 but not one more, which no longer fits a signed
    // 32-bit number. Spaces around a number and a leading plus are accepted; letters behind it, a
    // fraction or an empty text are not.
    const Case cases[] = {
        {{u"250", u" 100 ", u"+3", u"10", u"2147483647", u"20"}, std::nullopt, {250, 100, 3, 10, 2147483647, 20}},
        {{u"10", u"20", u"1", u"10", u"10", u""}, std::nullopt, {10, 20, 1, 10, 10, 20}},
        {{u"abc", u"100", u"3", u"10", u"10", u"20"}, 0, shown},
        {{u"0", u"100", u"3", u"10", u"10", u"20"}, 0, shown},
        {{u"-5", u"100", u"3", u"10", u"10", u"20"}, 0, shown},
        {{u"9", u"100", u"3", u"10", u"10", u"20"}, 0, shown},
        {{u"100", u"19", u"3", u"10", u"10", u"20"}, 1, shown},
        {{u"100", u"32768", u"3", u"10", u"10", u"20"}, 1, shown},
        {{u"100", u"100", u"0", u"10", u"10", u"20"}, 2, shown},
        {{u"100", u"100", u"3", u"12a", u"10", u"20"}, 3, shown},
        {{u"100", u"100", u"3", u"10", u"2147483648", u"20"}, 4, shown},
        {{u"100", u"100", u"3", u"10", u"", u"20"}, 4, shown},
        {{u"100", u"100", u"3", u"10", u"10.5", u"20"}, 4, shown},
    };
    for (const Case& c : cases) {
        const RatesEntry entry = readRates(c.texts, shown);
        EXPECT_EQ(entry.invalidField, c.invalidField) << platform::utf16ToUtf8(c.texts[0]);
        if (!c.invalidField) {
            EXPECT_EQ(entry.rates, c.rates);
        }
    }
}

TEST(RatesEntry, TheMessageNamesTheFieldAndItsRange) {
    CLang table("menues.txt", VORLANE_DATA_DIR);
    table.setLanguage(2);
    // Fields count from 0, as in invalidField. Field 1 has an upper limit worth naming, so its
    // text gives both ends; the text of field 0 further down gives only the lower one.
    const RateRangeMessage display = rateRangeMessage(tableTexts(table), 1);
    EXPECT_EQ(display.title, u"Display rate [ms]");
    EXPECT_EQ(display.text, u"Please enter a whole number from 20 to 32767.");
    const RateRangeMessage acquisition = rateRangeMessage(tableTexts(table), 0);
    EXPECT_EQ(acquisition.title, u"Acquisition rate [ms]");
    EXPECT_EQ(acquisition.text, u"Please enter a whole number of at least 10.");
}

// Gives each window test a running wxWidgets session, the text table and a host frame as parent
// for its dialogs. Without a display the tests are skipped, not failed.
class SmallDialogWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so no body meets a null frame.
        if (!haveDisplay() || !session.ok()) {
            GTEST_SKIP() << "no X display";
        }
        table.setLanguage(1);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("host"));
    }
    void TearDown() override {
        // TearDown runs after a skip too, when no frame was made. A top-level window is given up
        // with Destroy(), not with delete.
        if (frame) {
            frame->Destroy();
        }
    }
    // Declared first, so the session starts before the other members are made and ends after they
    // are gone.
    WxSession session;
    CLang table{"menues.txt", VORLANE_DATA_DIR};
    wxFrame* frame = nullptr;
};

TEST_F(SmallDialogWindows, TheRatesDialogShowsDefaultsWithoutStoringThem) {
    int defaultsAsked = 0;
    // Counts the calls: the total of one after resetAll() means that building and filling the
    // dialog must not ask for the defaults.
    CRateSettings dialog(frame, tableTexts(table), [&] {
        ++defaultsAsked;
        return Rates{100, 200, 3, 400, 500, -600};
    });
    EXPECT_EQ(platform::fromWxString(dialog.GetTitle()), withoutAccessMarks(table.getText("Raten")));
    dialog.rates = Rates{10, 20, 1, 30, 40, 50};
    // The dialog is never shown, so the test itself makes the transfer that wxWidgets makes when a
    // dialog opens.
    dialog.TransferDataToWindow();
    auto* display = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1074));
    auto* burst = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1085));
    // Null means either that no control has this id or that it is of another kind.
    ASSERT_NE(display, nullptr);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(display->GetValue(), "20");
    EXPECT_FALSE(burst->IsEditable());
    dialog.resetAll();
    EXPECT_EQ(defaultsAsked, 1);
    EXPECT_EQ(display->GetValue(), "200");
    EXPECT_EQ(burst->GetValue(), "-600");
    // Nothing is stored until OK: the rates are the old ones still.
    EXPECT_EQ(dialog.rates, (Rates{10, 20, 1, 30, 40, 50}));
    // This is the step OK takes. The burst rate of -600 must come back too, although its field is
    // read-only and the number negative.
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.rates, (Rates{100, 200, 3, 400, 500, -600}));
    for (const int id : CRateSettings::labelIds) {
        EXPECT_NE(dynamic_cast<wxStaticText*>(dialog.FindWindow(id)), nullptr) << id;
    }
    EXPECT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(CRateSettings::resetAllId)), nullptr);
}

TEST_F(SmallDialogWindows, TheLanguageListPreselectsTheCurrentName) {
    CLanguageSelect dialog(frame, tableTexts(table));
    // The number counts from 1, so 2 picks English.
    dialog.setLanguageList(u"Deutsch,English", 2);
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.getSelection(), u"English");
}

TEST_F(SmallDialogWindows, ThePortListHoldsSixPorts) {
    CComSelect dialog(frame, tableTexts(table));
    auto* list = dynamic_cast<wxChoice*>(dialog.FindWindow(CComSelect::listId));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 6u);
    // Positions count from 0 and ports from 1, so position 5 is COM6.
    EXPECT_EQ(list->GetString(5), "COM6");
    dialog.portIndex = 2;
    dialog.TransferDataToWindow();
    // SetSelection sends no event, so portIndex can follow only through the transfer on the next
    // line.
    list->SetSelection(4);
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.portIndex, 4);
}

TEST_F(SmallDialogWindows, TheRealValueDialogExchangesItsTexts) {
    CRealwert dialog(frame, u"Realwert eingeben");
    dialog.value = u"12.5";
    dialog.caption = u"Druck";
    dialog.unit = u"bar";
    dialog.TransferDataToWindow();
    auto* value = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CRealwert::valueId));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(CRealwert::unitId))->GetLabel(), "bar");
    // ChangeValue sends no text event either, which leaves the transfer as the way for 13 to reach
    // the dialog's value.
    value->ChangeValue("13");
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.value, u"13");
}

TEST_F(SmallDialogWindows, TheConnectionPaneIsEmptyUntilAStateIsKnown) {
    // The frame is the parent and deletes the bar, so the test must not.
    auto* bar = new CComnStatusBar(frame);
    frame->SetStatusBar(bar);
    EXPECT_EQ(bar->GetFieldsCount(), CComnStatusBar::paneCount);
    // A new bar reports 2 before any state has been set.
    EXPECT_EQ(bar->connectionState(), 2);
    bar->setConnectionState(1);
    EXPECT_EQ(bar->connectionState(), 1);
    // The recording's label is the frame's to give, in the language of its menu texts.
    EXPECT_EQ(bar->GetStatusText(1), "");
}

} // namespace

// The version box shows the program's own icon, a project without an icon file the same.
TEST(FrameGapsDialogs, TheAboutBoxShowsTheProgramsIcon) {
    if (!haveDisplay()) {
        GTEST_SKIP() << "no display";
    }
    // This test has no fixture, so it makes its own session, which outlives the boxes made in the
    // loop.
    const WxSession session;
    ASSERT_TRUE(session.ok());
    for (const bool versionOnly : {true, false}) {
        // The icon path leads nowhere, so the picture has to come from the program itself, in both
        // forms of the box.
        CAboutDlg box(nullptr, versionOnly, u"\u00dcber Demo", "Demo", "Demo V1.20", "/nonexistent/Common.ico");
        auto* picture = dynamic_cast<wxStaticBitmap*>(box.FindWindow(CAboutDlg::iconId));
        ASSERT_NE(picture, nullptr);
        const wxImage image = picture->GetBitmap().ConvertToImage();
        // Must hold before the pixels are read: row 24 would lie outside a 16 by 16 picture.
        ASSERT_EQ(image.GetSize(), wxSize(32, 32));
        // The blue tile with the white V, not a stock picture.
        EXPECT_EQ(wxColour(image.GetRed(16, 16), image.GetGreen(16, 16), image.GetBlue(16, 16)),
                  wxColour(0x1F, 0x4E, 0x8C));
        // Both points are in column 16: at row 16 the tile still shows between the strokes of the
        // V, at row 24 the strokes have met.
        EXPECT_EQ(wxColour(image.GetRed(16, 24), image.GetGreen(16, 24), image.GetBlue(16, 24)), *wxWHITE);
    }
}
