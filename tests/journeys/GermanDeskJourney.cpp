// The desk in German: the boxes, titles, record panel and dialogs an operator meets show the text
// tables' German words, never a word of the program's own that only the English texts hold; and in a
// model whose desk offers two languages, Settings › Language switches the desk to English, which the
// next start keeps.
//
// The words are read as a screen reader reads them: from the accessibility bus of a desktop
// session of the journey's own, to which the toolkit reports every window, label and button.

#include "journeys/UserDay.h"

#include "platform/Codec.h"

#include <atspi/atspi.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <signal.h>

namespace {

// One thing the program's windows show: its role, name and text.
struct Shown {
    std::string role;
    std::string name;
    std::string text;
    ScreenArea place;
    // The button that Return presses.
    bool isDefault = false;
};

std::string owned(gchar* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

void collect(AtspiAccessible* node, int depth, std::vector<Shown>& shown) {
    Shown item;
    item.role = owned(atspi_accessible_get_role_name(node, nullptr));
    item.name = owned(atspi_accessible_get_name(node, nullptr));
    if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
        item.text = owned(atspi_text_get_text(text, 0, atspi_text_get_character_count(text, nullptr), nullptr));
        g_object_unref(text);
    }
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            item.place = {rect->x, rect->y, rect->width, rect->height};
            g_free(rect);
        }
        g_object_unref(component);
    }
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        item.isDefault = atspi_state_set_contains(states, ATSPI_STATE_IS_DEFAULT);
        g_object_unref(states);
    }
    shown.push_back(item);
    const gint children = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < children && depth < 60; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
            collect(child, depth + 1, shown);
            g_object_unref(child);
        }
    }
}

// The words of a text: runs of letters, umlauts and other non-ASCII letters included.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte) || byte >= 0x80) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The texts of every key of a table of the tool folder in language 1 (German) or 2 (English), as
// UTF-8: a line that begins with a colon opens a key, the lines after it are its languages.
std::vector<std::string> tableTexts(const char* table, int language) {
    const std::string bytes = fileText(std::filesystem::path(VORLANE_DATA_DIR) / table);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    std::vector<std::string> texts;
    int line = -1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(u'\n', at);
        end = end == std::u16string::npos ? text.size() : end;
        std::u16string row = text.substr(at, end - at);
        at = end + 1;
        while (!row.empty() && row.back() == u'\r') {
            row.pop_back();
        }
        if (row.starts_with(u":")) {
            line = 0;
            continue;
        }
        if (line >= 0 && ++line == language) {
            texts.push_back(platform::utf16ToUtf8(row));
        }
    }
    return texts;
}

// The words of the program's own that only its English texts hold: the English words of the menu
// and dialog tables that no German text of them holds, and the toolkit's words for buttons and
// titles that the program once showed in every language. The model's own words (element names,
// descriptions) are the project's and are left out.
std::set<std::string> englishOnlyWords(const std::string& modelText) {
    std::set<std::string> german;
    std::set<std::string> english{"Yes",   "No",   "Cancel", "Abort",   "Retry", "Ignore",
                                  "Play",  "Live", "Rec",    "Clear",   "Error", "Warning",
                                  "Close", "Help", "Apply",  "Recordfile"};
    for (const char* table : {"menues.txt", "DlgTexte.txt"}) {
        for (const std::string& text : tableTexts(table, 1)) {
            for (const std::string& word : wordsOf(text)) {
                german.insert(word);
            }
        }
        for (const std::string& text : tableTexts(table, 2)) {
            for (const std::string& word : wordsOf(text)) {
                english.insert(word);
            }
        }
    }
    std::set<std::string> model;
    for (const std::string& word : wordsOf(modelText)) {
        model.insert(word);
    }
    std::set<std::string> only;
    for (const std::string& word : english) {
        if (word.size() > 1 && !german.contains(word) && !model.contains(word)) {
            only.insert(word);
        }
    }
    return only;
}

std::string germanText(const char* table, std::string_view key) {
    return textsOf(table, key).front();
}

// The start surface's green square finds it on the screen; its counter field's middle lies 109 px
// left of the square's and 11 px below its top.
const ScreenArea greenSquare{195, 15, 50, 50};

} // namespace

class GermanDesk : public UserDay {
protected:
    void SetUp() override {
        UserDay::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/dbus-daemon")) << "no session bus to start";
        bus_ = std::make_unique<Background>("/usr/bin/dbus-daemon",
                                            std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
                                            busFolder_ / "bus.err", busFolder_ / "bus.out");
        std::string address;
        ASSERT_TRUE(within(30, [&] {
            address = fileText(busFolder_ / "bus.out");
            return address.find('\n') != std::string::npos;
        })) << "the session bus did not start";
        address.erase(address.find('\n'));
        busVariable_.emplace("DBUS_SESSION_BUS_ADDRESS", address.c_str());
        bridgeVariable_.emplace("NO_AT_BRIDGE", "0");
        atspi_init();
        atspi_set_timeout(20000, 60000);
        reader_ = true;

        // The operator's language is German: the one the project settings keep.
        const std::filesystem::path settings = project / "config.ini";
        std::string text = fileText(settings);
        const std::size_t at = text.find("VisLanguage=-1");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 14, "VisLanguage=1");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
        // The model offers its two languages to the desk.
        const std::filesystem::path model = project / "modul.xml";
        std::string modelText = fileText(model);
        const std::size_t languages = modelText.find("LC=GR+UK");
        ASSERT_NE(languages, std::string::npos) << "the sample has no controller languages";
        modelText.insert(languages, "LV=UK+GR, ");
        std::ofstream(model, std::ios::binary | std::ios::trunc) << modelText;
        englishOnly_ = englishOnlyWords(modelText);
    }
    void TearDown() override {
        UserDay::TearDown();
        if (reader_) {
            atspi_exit();
        }
        bus_.reset();
    }

    // What the program's windows show now, as the accessibility bus reports them.
    std::vector<Shown> shownNow() {
        std::vector<Shown> shown;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const gint applications = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < applications; ++i) {
            AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!application) {
                continue;
            }
            atspi_accessible_clear_cache(application);
            if (owned(atspi_accessible_get_name(application, nullptr)) == "common") {
                collect(application, 0, shown);
            }
            g_object_unref(application);
        }
        g_object_unref(desktop);
        return shown;
    }
    // Waits until a thing of `role` named `name` shows; where it is, empty when it did not come.
    ScreenArea waitForShown(const std::string& role, const std::string& name, int seconds = 30) {
        ScreenArea place;
        within(seconds, [&] {
            for (const Shown& item : shownNow()) {
                if (item.role == role && item.name == name && !item.place.empty()) {
                    place = item.place;
                    return true;
                }
            }
            return false;
        });
        return place;
    }
    // Every word of the program's own in English that the windows show now.
    std::vector<std::string> englishShown(const std::string& where) {
        std::vector<std::string> found;
        for (const Shown& item : shownNow()) {
            for (const std::string* text : {&item.name, &item.text}) {
                for (const std::string& word : wordsOf(*text)) {
                    if (englishOnly_.contains(word)) {
                        found.push_back(where + ": " + item.role + " \"" + *text + "\" holds " + word);
                    }
                }
            }
        }
        return found;
    }
    void clickOn(const ScreenArea& place) { click(place.centreX(), place.centreY()); }
    // The texts shown now that hold `part`.
    std::vector<std::string> shownHolding(const std::string& part) {
        std::vector<std::string> found;
        for (const Shown& item : shownNow()) {
            for (const std::string* text : {&item.name, &item.text}) {
                if (text->find(part) != std::string::npos) {
                    found.push_back(*text);
                }
            }
        }
        return found;
    }
    // Whether the push button named `name` shows as the one that Return presses.
    bool isDefaultButton(const std::string& name) {
        for (const Shown& item : shownNow()) {
            if (item.role == "push button" && item.name == name && !item.place.empty()) {
                return item.isDefault;
            }
        }
        return false;
    }
    // Starts the operator's desk in English, as the project settings keep it.
    void keepEnglish() {
        const std::filesystem::path settings = project / "config.ini";
        std::string text = fileText(settings);
        const std::size_t at = text.find("VisLanguage=1");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 13, "VisLanguage=2");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    }

private:
    TempFolder busFolder_;
    std::unique_ptr<Background> bus_;
    std::optional<ScopedVariable> busVariable_;
    std::optional<ScopedVariable> bridgeVariable_;
    bool reader_ = false;
    std::set<std::string> englishOnly_;
};

TEST_F(GermanDesk, BoxesTitlesTheRecordPanelAndDialogsHoldNoEnglishWordAndTheLanguageMenuSwitches) {
    const auto noEnglish = [this](const std::string& where) {
        const std::vector<std::string> found = englishShown(where);
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    };
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(waitForShown("menu", germanText("menues.txt", "Datei")).empty()) << "the desk is not German";
    noEnglish("the main window");

    step("the record panel");
    showRecordPanel();
    const ScreenArea clear = waitForShown("push button", germanText("menues.txt", "RecPanel_Clear"));
    ASSERT_FALSE(clear.empty()) << "the record panel's clear button has no German name";
    noEnglish("the record panel");

    step("a question");
    clickOn(clear);
    const ScreenArea no = waitForShown("push button", germanText("menues.txt", "Nein"));
    ASSERT_FALSE(no.empty()) << "the question to clear the recording has no German No";
    EXPECT_FALSE(waitForShown("push button", germanText("menues.txt", "Ja"), 5).empty());
    noEnglish("the question");
    clickOn(no);
    EXPECT_TRUE(within(30, [&] { return waitForShown("push button", germanText("menues.txt", "Nein"), 0).empty(); }))
        << "the question stays";

    step("a value dialog");
    const ScreenArea anchor = waitUntilShown(drawnSurface("0", {"counter=42"}), greenSquare, 30);
    ASSERT_FALSE(anchor.empty()) << "the start surface is not on the screen";
    click(anchor.centreX() - 109, anchor.y + 11);
    ASSERT_FALSE(waitForWindow("^Z(ä|ae)hler$").empty()) << "no value dialog";
    ASSERT_FALSE(waitForShown("push button", germanText("DlgTexte.txt", "Abbrechen")).empty());
    noEnglish("the value dialog");
    key("Escape");
    ASSERT_TRUE(waitForWindowGone("^Z(ä|ae)hler$"));

    step("an error box");
    pullLine();
    const std::string title = "^" + germanText("DlgTexte.txt", "Fehler") + " [0-9]+$";
    ASSERT_FALSE(waitForWindow(title, 60).empty()) << "no error box titled " << title;
    const ScreenArea ok = waitForShown("push button", "OK");
    noEnglish("the error box");
    ASSERT_FALSE(ok.empty());
    clickOn(ok);
    ASSERT_TRUE(waitForWindowGone(title));

    step("Settings › Language");
    openMenu("Einstellungen", "Sprache...");
    const std::string languages = anyLanguage("Sprachauswahl");
    ASSERT_FALSE(waitForWindow(languages).empty()) << "no language dialog";
    // English (UK) stands after Deutsch; Tab leads to OK.
    key("Down");
    key("Tab");
    key("Return");
    ASSERT_TRUE(waitForWindowGone(languages));
    EXPECT_FALSE(waitForShown("menu", textsOf("menues.txt", "Datei").back()).empty()) << "the menus stay German";
    EXPECT_FALSE(waitForShown("push button", textsOf("menues.txt", "RecPanel_Clear").back()).empty())
        << "the record panel stays German";
    sendSignal(SIGTERM);
    programEnds();
    EXPECT_NE(fileText(project / "config.ini").find("VisLanguage=2"), std::string::npos)
        << "the chosen language is not kept";
}

// A desk started in English and switched to German at run time: the main window's title, the
// structure panel and the record panel's chart window follow the switch at once, the file dialog's
// filters are German, View › Statusleiste hides and shows the status bar, and the question to delete
// the recorded data has No as its default and goes with Escape.
TEST_F(GermanDesk, ASwitchToGermanLeavesNoEnglishWordAndItsDialogsAndQuestionsAnswerAsTheirOwn) {
    const auto noEnglish = [this](const std::string& where) {
        const std::vector<std::string> found = englishShown(where);
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    };
    keepEnglish();
    ASSERT_FALSE(HasFatalFailure());
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(waitForShown("menu", textsOf("menues.txt", "Datei").back()).empty()) << "the desk is not English";
    ASSERT_TRUE(openStructurePanel());
    showRecordPanel();
    ASSERT_FALSE(HasFatalFailure());

    step("Settings › Language: German");
    openMenu("Einstellungen", "Sprache...");
    const std::string languages = anyLanguage("Sprachauswahl");
    ASSERT_FALSE(waitForWindow(languages).empty()) << "no language dialog";
    // Deutsch stands before English (UK); Tab leads to OK.
    key("Up");
    key("Tab");
    key("Return");
    ASSERT_TRUE(waitForWindowGone(languages));
    ASSERT_FALSE(waitForShown("menu", germanText("menues.txt", "Datei")).empty()) << "the menus stay English";
    EXPECT_FALSE(waitForShown("push button", germanText("menues.txt", "RecPanel_Clear")).empty())
        << "the record panel stays English";
    noEnglish("the desk after the switch");

    step("View › Statusleiste");
    openMenu("Ansicht", "Statusleiste");
    EXPECT_TRUE(statusShowsNoMark()) << "the status bar stays";
    openMenu("Ansicht", "Statusleiste");
    EXPECT_TRUE(statusShows(true)) << "the status bar does not come back";

    step("the question to delete the recorded data");
    const ScreenArea clear = waitForShown("push button", germanText("menues.txt", "RecPanel_Clear"));
    ASSERT_FALSE(clear.empty());
    clickOn(clear);
    const std::string no = germanText("menues.txt", "Nein");
    ASSERT_FALSE(waitForShown("push button", no).empty()) << "no question";
    EXPECT_TRUE(within(10, [&] { return isDefaultButton(no); })) << "No is not the question's default";
    key("Escape");
    EXPECT_TRUE(within(30, [&] { return waitForShown("push button", no, 0).empty(); })) << "Escape leaves the question";

    step("File › Open");
    // Recordings open in the play-back mode.
    ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), 23, 40)) << "no record panel";
    ASSERT_TRUE(statusShowsNoMark()) << "the program did not go into play-back";
    std::vector<std::string> windows = programWindows();
    openMenu("Datei", "Öffnen...");
    const std::string files = waitForOtherWindow(windows, 30);
    ASSERT_FALSE(files.empty()) << "no file dialog";
    const std::string german = germanText("menues.txt", "Filter_Aufzeichnung");
    std::vector<std::string> filters;
    EXPECT_TRUE(within(30, [&] {
        filters = shownHolding("(*.qlf)");
        return !filters.empty();
    })) << "the file dialog shows no filter of recordings";
    for (const std::string& filter : filters) {
        EXPECT_EQ(filter, german);
    }
    EXPECT_TRUE(shownHolding("All (*.*)").empty()) << "the file dialog offers All (*.*)";
    key("Escape");
    EXPECT_TRUE(within(30, [&] {
        const std::vector<std::string> shown = programWindows();
        return std::find(shown.begin(), shown.end(), files) == shown.end();
    })) << "the file dialog stays";

    sendSignal(SIGTERM);
    programEnds();
}
