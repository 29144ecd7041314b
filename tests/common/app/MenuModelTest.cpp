/*
 * Exercises the menu model on plain menu values, with no window: childMenu130() or mainMenu128()
 * gives a menu, a MenuRelabeller changes it in place, and the test reads back its top entries,
 * items and slots. A relabeller keeps state between calls, since it applies the list of disabled
 * entries once only, so a test that needs another list takes a new one. Other tests look at the
 * lookups from a command to its text key, toolkit id, access id and shortcut, and at the labels of
 * the window list.
 */
#include "common/app/state/MenuModel.h"

#include "interfaces/CLang.h"
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Keeps the menu's order, so a comparison shows a moved entry as well as a removed one.
std::vector<std::string> topKeywords(const Menu& menu) {
    std::vector<std::string> keywords;
    for (const TopMenu& top : menu.tops) {
        keywords.push_back(top.keyword);
    }
    return keywords;
}

// Each text is its key in brackets, so a test sees which key set it.
std::u16string keyText(std::string_view key) {
    // The keys are Windows-1252 bytes, so an umlaut in a key is a single byte until it is
    // converted here.
    return u"[" + platform::windows1252ToUtf16(key) + u"]";
}

// Names must match whole and in their case: "comm" and "F_NE" remove nothing, though COMM and
// F_NEW exist. Empty parts between semicolons are skipped, and a removed top entry takes its items
// with it, as "FILE;?" does with 57600 and 57664.
TEST(MenuModel, DisabledListRemovesTopEntriesByPositionAndItemsByCommand) {
    struct Case {
        const char* list;
        std::vector<std::string> tops;
        std::vector<int32_t> gone;
        std::vector<int32_t> kept;
    };
    const std::vector<Case> cases = {
        {"COMM;S_SIMRTC", {"FILE", "VIEW", "SETTINGS", "WINDOW", "AUTHORIZE", "?"}, {108, 32812}, {186, 32817}},
        {"comm", {"FILE", "VIEW", "COMM", "SETTINGS", "WINDOW", "AUTHORIZE", "?"}, {}, {108, 32812}},
        {";;F_NEW;;?_HELP;", {"FILE", "VIEW", "COMM", "SETTINGS", "WINDOW", "AUTHORIZE", "?"}, {57600, 189}, {57601}},
        {"FILE;?", {"VIEW", "COMM", "SETTINGS", "WINDOW", "AUTHORIZE"}, {57600, 57664}, {59392}},
        {"F_NE", {"FILE", "VIEW", "COMM", "SETTINGS", "WINDOW", "AUTHORIZE", "?"}, {}, {57600}},
    };
    for (const Case& c : cases) {
        // Menu and relabeller are new for each case, because the removal alters the menu and a
        // used relabeller would ignore the next list.
        Menu menu = childMenu130();
        MenuRelabeller relabeller;
        relabeller.relabelMenu(menu, c.list, keyText, u"Pump");
        EXPECT_EQ(topKeywords(menu), c.tops) << c.list;
        for (int32_t command : c.gone) {
            EXPECT_FALSE(menu.holds(command)) << c.list << " " << command;
        }
        for (int32_t command : c.kept) {
            EXPECT_TRUE(menu.holds(command)) << c.list << " " << command;
        }
    }
}

// The slots are indexed by an entry's place before the removal and hold its place after it. With
// COMM gone from index 2, SETTINGS moves from 3 to 2 and "?" from 6 to 5.
TEST(MenuModel, SlotsFollowTheRemovedEntries) {
    Menu menu = childMenu130();
    MenuRelabeller relabeller;
    relabeller.removeDisabledMenuItems(menu, "COMM;S_SIMRTC");
    const auto& slots = relabeller.topMenuSlots();
    EXPECT_FALSE(slots[2].present);
    EXPECT_TRUE(slots[3].present);
    EXPECT_EQ(slots[3].position, 2);
    EXPECT_EQ(slots[6].position, 5);
    EXPECT_EQ(menu.tops[2].text, u"&Einstellungen");
}

TEST(MenuModel, RelabellingSetsEveryTextAndRemovesOnlyOnce) {
    Menu menu = childMenu130();
    MenuRelabeller relabeller;
    relabeller.relabelMenu(menu, "COMM", keyText, u"Pump");
    EXPECT_EQ(menu.tops[0].text, u"[Datei]");
    EXPECT_EQ(menu.tops[2].text, u"[System]");
    // The "?" entry keeps its text; run through keyText it would read "[?]".
    EXPECT_EQ(menu.tops.back().text, u"?");
    EXPECT_EQ(menu.find(57601)->text, u"[\u00D6ffnen]");
    EXPECT_EQ(menu.find(57650)->text, u"[\u00DCberlappend]");
    // The program's name passed to relabelMenu follows the looked-up text after a blank.
    EXPECT_EQ(menu.find(57664)->text, u"[ueber] Pump");
    EXPECT_EQ(menu.find(189)->text, u"[Hilfe]");
    EXPECT_FALSE(menu.find(32847)->enabled);

    // A language switch sets the texts again; the list is not read again.
    relabeller.relabelMenu(
        menu, "FILE;VIEW", [](std::string_view key) { return u"<" + platform::windows1252ToUtf16(key) + u">"; },
        u"Pump");
    // FILE and VIEW stay although the second list names them, and COMM, removed by the first call,
    // does not come back.
    EXPECT_EQ(topKeywords(menu), (std::vector<std::string>{"FILE", "VIEW", "SETTINGS", "WINDOW", "AUTHORIZE", "?"}));
    EXPECT_EQ(menu.tops[0].text, u"<Datei>");
    EXPECT_EQ(menu.find(32803)->text, u"<Aendern>");
}

// An empty list removes nothing, so the three top entries keep their places and can be checked by
// index.
TEST(MenuModel, TheMainWindowsMenuTakesTheTextsOfItsEntries) {
    Menu menu = mainMenu128();
    MenuRelabeller relabeller;
    relabeller.relabelMenu(menu, "", keyText, u"Pump");
    EXPECT_EQ(menu.tops[0].text, u"[Datei]");
    EXPECT_EQ(menu.tops[1].text, u"[Ansicht]");
    EXPECT_EQ(menu.tops[2].text, u"?");
    EXPECT_EQ(menu.find(57665)->text, u"[Beenden]");
    EXPECT_EQ(menu.find(59393)->text, u"[Statusleiste]");
}

// Every button of tool bar 128 has a tip in both languages of the text table; the buttons with a
// menu item share its text.
TEST(MenuModel, EveryToolButtonHasATipInTheTextTable) {
    CLang table("menues.txt", VORLANE_DATA_DIR);
    for (const int32_t command : {57600, 57607, 57664, 32804, 32805, 32844, 32806, 32807, 32821, 32835, 32836}) {
        // Stops at a command without a key, as looking up an empty key would tell nothing about
        // the table.
        const std::string_view key = toolTipKey(command);
        ASSERT_FALSE(key.empty()) << command;
        for (const int language : {1, 2}) {
            table.setLanguage(language);
            EXPECT_FALSE(table.getText(key).empty()) << command << " in language " << language;
        }
    }
    EXPECT_EQ(toolTipKey(32805), "SimPanel");
    // 57607 is the tool bar's command and 32788 the menu's; two numbers for one action, which
    // share one text key.
    EXPECT_EQ(toolTipKey(57607), menuCommandInfo(32788)->textKey);
    EXPECT_TRUE(toolTipKey(4711).empty());
}

// Commands such as 57600 lie above 32766, so a command cannot serve as its own toolkit id and has
// to be mapped there and back.
TEST(MenuModel, EveryCommandHasOneToolkitIdBelowItsLimit) {
    std::set<int> ids;
    for (const Menu& menu : {mainMenu128(), childMenu130()}) {
        for (const TopMenu& top : menu.tops) {
            for (const MenuItem& entry : top.items) {
                // An entry with command 0 has no command to map.
                if (entry.command == 0) {
                    continue;
                }
                const int id = wxIdOfCommand(entry.command);
                EXPECT_GT(id, 6000) << entry.command;
                EXPECT_LE(id, 32766) << entry.command;
                EXPECT_EQ(commandOfWxId(id), entry.command);
                // A set, so a command found in both menus counts once. As each id leads back to
                // its command, two commands cannot share one, and the 35 ids stand for 35
                // commands.
                ids.insert(id);
            }
        }
    }
    for (const CommandKey& key : commandKeys128()) {
        EXPECT_NE(wxIdOfCommand(key.command), 0) << key.command;
    }
    // An id that belongs to no command gives 0, the same number the loop above skips.
    EXPECT_EQ(commandOfWxId(5000), 0);
    EXPECT_EQ(ids.size(), 35u);
}

TEST(MenuModel, CommandKeysOfTable128) {
    int inert = 0;
    for (const CommandKey& key : commandKeys128()) {
        inert += key.command == inertCommand ? 1 : 0;
        // Escape acts only together with Control and Alt, so pressing it alone does not run
        // command 194.
        if (key.key == keyEscape) {
            EXPECT_TRUE(key.control && key.alt);
            EXPECT_EQ(key.command, 194);
        }
    }
    EXPECT_EQ(inert, 3);
    EXPECT_EQ(commandKeys128().size(), 13u);
}

// A command runs when the current level is at least the needed one: 3 against 5 is refused, 5
// against 5 passes. A needed level of -1 or 0 lets even level 0 through.
TEST(MenuModel, AccessRuleRefusesBelowTheItemsLevel) {
    struct Calls : MenuAccessCalls {
        // Any id but "C2" gets -1, which permits the command; the refused case therefore also
        // shows that the id arrives unchanged.
        int16_t pwdLevelOfMenuItem(std::string_view id) override { return id == "C2" ? needed : -1; }
        int16_t currentPwdLevel() override { return current; }
        void runtimeMessage(int32_t number) override { messages.push_back(number); }
        int16_t needed = 5;
        int16_t current = 3;
        std::vector<int32_t> messages;
    };
    struct Case {
        int16_t needed;
        int16_t current;
        bool runs;
    };
    for (const Case& c : {Case{5, 3, false}, Case{5, 5, true}, Case{-1, 0, true}, Case{0, 0, true}}) {
        Calls calls;
        calls.needed = c.needed;
        calls.current = c.current;
        EXPECT_EQ(mayRunCommand("C2", calls), c.runs);
        // A refusal gives exactly one message, and a permitted command gives none.
        EXPECT_EQ(calls.messages, c.runs ? std::vector<int32_t>{} : std::vector<int32_t>{20002});
    }
    EXPECT_EQ(menuCommandInfo(32813)->accessId, "C2");
    EXPECT_EQ(menuCommandInfo(184)->accessId, "");
    EXPECT_FALSE(menuCommandInfo(4711));
}

// The tool bar's Print does the menu's Print and must not slip past its level.
TEST(MenuModel, EveryWayToACommandNeedsItsItemsAccessId) {
    const struct {
        int32_t command;
        std::string_view accessId;
    } cases[] = {{57607, "F6"}, {32788, "F6"}, {57600, "F1"}, {32804, "V3"}, {57664, ""}, {32844, ""}, {4711, ""}};
    // The tool bar's 57607 and the menu's 32788 both need "F6". A command without a level and an
    // unknown one, such as 4711, both give an empty id.
    for (const auto& c : cases) {
        EXPECT_EQ(commandAccessId(c.command), c.accessId) << c.command;
    }
}

} // namespace

TEST(MenuModel, TheWindowListNumbersTheChildrenAndChecksTheActiveOne) {
    const std::vector<std::u16string> titles{
        u"Pumpenstation", u"Tank & Ventil", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"};
    // The active child is given by its index from 0, while the labels count from 1: index 1 is the
    // entry "&2".
    const std::vector<WindowListEntry> entries = windowListEntries(titles, 1);
    ASSERT_EQ(entries.size(), titles.size());
    EXPECT_EQ(entries[0].label, u"&1 Pumpenstation");
    // A title's "&" is shown, not taken for the item's key; only the first nine have a key.
    EXPECT_EQ(entries[1].label, u"&2 Tank && Ventil");
    EXPECT_EQ(entries[9].label, u"10 j");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].checked, i == 1) << i;
    }
    // Without an active child no entry is checked, and without titles the list is empty.
    EXPECT_FALSE(windowListEntries({u"a"}, std::nullopt)[0].checked);
    EXPECT_TRUE(windowListEntries({}, std::nullopt).empty());
}
