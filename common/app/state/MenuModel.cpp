/*
 * Builds the menus as plain data and answers questions about a command from tables keyed by its
 * number. The two builders give menus with placeholder texts; MenuRelabeller then walks
 * menuTable(), takes out what the project disables and sets the texts, matching drop-down menus by
 * keyword and items by command. Access ids come from the same table, and mayRunCommand weighs the
 * level such an id needs against the current one. Toolkit ids come from a separate list of command
 * numbers, so a new menu command needs a line in both.
 */
#include "common/app/state/MenuModel.h"

#include "platform/Codec.h"

#include <iterator>

namespace {

MenuItem item(int32_t command, std::u16string text, bool enabled = true) {
    return MenuItem{command, std::move(text), enabled};
}
// Leaves the command at 0, the number that holds, find and removeCommand refuse to match, so a
// separator is never found or removed as a command.
MenuItem separator() {
    return MenuItem{};
}

// Every command number of the menus, the command keys and the bars: its place here gives its id.
constexpr int32_t knownCommands[] = {57600, 57601, 57603, 57604, 184,   32788, 57609, 32810, 32847, 57665, 59392,
                                     59393, 32804, 32805, 194,   32812, 32813, 32814, 32815, 32822, 32816, 32775,
                                     32817, 32794, 186,   108,   32845, 32846, 57650, 57651, 57649, 32801, 32802,
                                     32803, 57664, 189,   32821, 32806, 32807, 32831, 57602, 57607, 32844, 32835,
                                     32836, 1004,  1066,  1065,  57648, 57666, 57634, 57635, 57636, 57637, 57638,
                                     107,   32797, 32798, 32799, 32790, 32800};
// Ids from here on are ours; the toolkit's own lie below and its stock ids in 5000 to 6000.
constexpr int firstCommandId = 10000;

} // namespace

bool Menu::holds(int32_t command) const {
    for (const TopMenu& top : tops) {
        for (const MenuItem& entry : top.items) {
            if (entry.command == command && command != 0) {
                return true;
            }
        }
    }
    return false;
}

// The pointer leads into the menu's own vectors: removing an entry or a drop-down menu can leave
// it dangling, so use it before the menu changes.
MenuItem* Menu::find(int32_t command) {
    for (TopMenu& top : tops) {
        for (MenuItem& entry : top.items) {
            if (entry.command == command && command != 0) {
                return &entry;
            }
        }
    }
    return nullptr;
}

// Returns straight after the erase, because erasing invalidates the iterator that the loop would
// go on with.
bool Menu::removeCommand(int32_t command) {
    for (TopMenu& top : tops) {
        for (auto it = top.items.begin(); it != top.items.end(); ++it) {
            if (it->command == command && command != 0) {
                top.items.erase(it);
                return true;
            }
        }
    }
    return false;
}

// Has three of the table's seven drop-down menus, with the same keywords; relabelMenu depends on
// these to find them, since their places differ from the table's.
Menu mainMenu128() {
    return Menu{{
        {"FILE", u"&Datei", {item(57600, u"&Neu\tStrg+N"), separator(), item(57665, u"&Beenden")}},
        {"VIEW", u"&Ansicht", {item(59392, u"&Symbolleiste"), item(59393, u"S&tatusleiste")}},
        {"?", u"&?", {item(57664, u"&About"), item(189, u"Hilfe")}},
    }};
}

// The drop-down menus stand in the order of menuTable(), which removeDisabledMenuItems needs
// because it removes them by position. Items may be ordered differently, as they are found by
// command.
Menu childMenu130() {
    return Menu{{
        {"FILE",
         u"&File",
         {item(57600, u"&New"), item(57601, u"&Open"), item(57603, u"&Save"), item(57604, u"Save &as"),
          item(184, u"&Close"), separator(), item(32788, u"&Print"), item(57609, u"Print pre&view"), separator(),
          item(32810, u"ASCII export"), item(32847, u"Open sequence", false), separator(), item(57665, u"E&xit")}},
        {"VIEW",
         u"&View",
         {item(59392, u"&Toolbar"), item(59393, u"&Status bar"), separator(), item(32804, u"Record panel"),
          item(32805, u"Simulation panel"), separator(), item(194, u"Full screen")}},
        {"COMM",
         u"&Communication",
         {item(32812, u"Parameters from the controller"), item(32813, u"Parameters to the controller"),
          item(32814, u"Load parameters"), item(32815, u"Save parameters"), item(32822, u"Parameters to ASCII"),
          separator(), item(32816, u"Protocol from the controller"), separator(), item(32775, u"Modem")}},
        {"SETTINGS",
         u"&Einstellungen",
         {item(32817, u"Language"), item(32794, u"Port selection"), item(32845, u"Data storage"),
          item(32846, u"Event notification"), item(186, u"Rates"), separator(), item(108, u"System time")}},
        {"WINDOW", u"&Window", {item(57650, u"&Cascade"), item(57651, u"&Tile")}},
        {"AUTHORIZE", u"&Passwort", {item(32801, u"Log in"), item(32802, u"Reset"), item(32803, u"Change")}},
        {"?", u"&?", {item(57664, u"&About"), item(189, u"Help")}},
    }};
}

// Built on the first call and shared afterwards. MenuRelabeller uses an index into this table for
// its slots as well, so the number of entries must stay equal to the size of that array. Some
// literals are split after a hex escape because the escape would otherwise swallow following
// letters that are hex digits, such as the "ff" after \xD6.
const std::vector<TopMenuInfo>& menuTable() {
    // Keys hold Windows-1252 letters as the text table's keys do.
    static const std::vector<TopMenuInfo> table = {
        {"FILE",
         "Datei",
         {{57600, "F_NEW", "Neu", "F1"},
          {57601, "F_OPEN",
           "\xD6"
           "ffnen",
           "F2"},
          {57603, "F_SAVE", "Speichern", "F3"},
          {57604, "F_SAVEAS", "SpeichernAls", "F4"},
          {184, "F_CLOSE",
           "Schlie\xDF"
           "en",
           ""},
          {32788, "F_PRINT", "Drucken", "F6"},
          {57609, "F_PRINTPREVIEW", "Druckvorschau", "F7"},
          {32810, "F_ASCIIEXPORT", "ASCIIexport", "F8"},
          {32847, "F_OPENSEQUENCE", "OpenSequence", ""},
          {57665, "F_APPEXIT", "Beenden", ""}}},
        {"VIEW",
         "Ansicht",
         {{59392, "V_TOOLBAR", "SymLeiste", "V1"},
          {59393, "V_STATUSBAR", "Statusleiste", ""},
          {32804, "V_CONPANEL", "RecPanel", "V3"},
          {32805, "V_SIMULATION", "SimPanel", "V4"},
          {194, "V_FULLSCREEN", "Fullscreen", ""}}},
        {"COMM",
         "Kommunikation",
         {{32812, "C_PARFROMCTR", "Komm_par1", "C1"},
          {32813, "C_PAR2CTR", "Komm_par2", "C2"},
          {32814, "C_PARLLOAD", "Komm_par3", "C3"},
          {32815, "C_PARSAVE", "Komm_par4", "C4"},
          {32822, "C_PAR2ASCII", "Komm_par5", "C5"},
          {32816, "C_PROTFROMCTR", "Komm_prot", "C6"},
          {32775, "C_MODEM", "Modem", "C7"}}},
        {"SETTINGS",
         "System",
         {{32817, "S_LANGUAGE", "Sprache", "S1"},
          {32794, "S_PORTSELECT", "PortSelection", "S2"},
          {186, "S_TIMING", "Raten", "S3"},
          {108, "S_SIMRTC", "SimRTC", ""},
          {32845, "S_DATAEXPORT", "Datenspeicherung", ""},
          {32846, "S_EVENTNOTIFY", "Notifier", ""}}},
        {"WINDOW",
         "Fenster",
         {{57650, "W_CASCADE",
           "\xDC"
           "berlappend",
           ""},
          {57651, "W_TILEHOR", "Nebeneinander", ""},
          {57649, "W_ARRANGE", "SymboleAnordnen", ""}}},
        {"AUTHORIZE",
         "Passwort",
         {{32801, "A_AUTHORIZE", "Eingabe", ""},
          {32802, "A_LOCK",
           "R\xFC"
           "cksetzen",
           ""},
          {32803, "A_PASSWORDS", "Aendern", ""}}},
        {"?", "", {{57664, "?_ABOUT", "ueber", ""}, {189, "?_HELP", "Hilfe", "?2"}}},
    };
    return table;
}

// Searches the items only, and returns a copy whose views point at string literals, so it stays
// valid after the call.
std::optional<MenuCommandInfo> menuCommandInfo(int32_t command) {
    for (const TopMenuInfo& top : menuTable()) {
        for (const MenuCommandInfo& info : top.items) {
            if (info.command == command) {
                return info;
            }
        }
    }
    return std::nullopt;
}

namespace {

// Commands that no menu item holds but that do a protected item's work.
constexpr std::pair<int32_t, int32_t> sameWorkAs[] = {{57607, 32788}};

} // namespace

// A command listed in sameWorkAs is first replaced by the item whose work it does: 57607 becomes
// 32788, and the table line of that gives "F6". An empty result can mean either a command without
// a table line or a line without an access id.
std::string_view commandAccessId(int32_t command) {
    for (const auto& [other, item] : sameWorkAs) {
        if (other == command) {
            command = item;
        }
    }
    const std::optional<MenuCommandInfo> info = menuCommandInfo(command);
    return info ? info->accessId : std::string_view();
}

// The title "R&D" in first place gives "&1 R&&D"; the tenth window's label starts with "10 " and
// has no key mark. With no active index, or one past the end, no entry is checked.
std::vector<WindowListEntry> windowListEntries(const std::vector<std::u16string>& titles,
                                               std::optional<std::size_t> active) {
    std::vector<WindowListEntry> entries;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        std::u16string label;
        const std::u16string number = platform::windows1252ToUtf16(std::to_string(i + 1));
        // The first nine get their number as their key, as the keyboard reaches them.
        label = (i < 9 ? u"&" : u"") + number + u" ";
        for (const char16_t c : titles[i]) {
            // A title's "&" is shown, not taken for a key.
            label += c == u'&' ? u"&&" : std::u16string(1, c);
        }
        entries.push_back({std::move(label), active && *active == i});
    }
    return entries;
}

// The cases cover buttons without a line in menuTable(), which would otherwise get an empty key;
// 57664 is the exception, its case giving the same key as its line.
std::string_view toolTipKey(int32_t command) {
    switch (command) {
    case 57607:
        return "Drucken";
    case 57664:
        return "ueber";
    case 32844:
        return "TT_Strukturansicht";
    case 32806:
        return "TT_Einzelschritt";
    case 32807:
        return "TT_NaechsterSchritt";
    case 32821:
        return "TT_Forcemodus";
    case 32835:
        return "TT_Verkleinern";
    case 32836:
        return "TT_Vergroessern";
    default: {
        const std::optional<MenuCommandInfo> info = menuCommandInfo(command);
        return info ? info->textKey : std::string_view();
    }
    }
}

// The id is 10000 plus the command's place in the list: 184 stands at index 4 and gets 10004. The
// list has 61 commands, so the ids end at 10060, below firstWindowListId; a longer list must stay
// below it too. Inserting a command in the middle shifts the ids of those after it. An unknown
// command gives 0.
int wxIdOfCommand(int32_t command) {
    for (std::size_t i = 0; i < std::size(knownCommands); ++i) {
        if (knownCommands[i] == command) {
            return firstCommandId + static_cast<int>(i);
        }
    }
    return 0;
}

// The reverse of wxIdOfCommand: 10004 gives index 4 and so command 184, while 10061 is one past
// the list and gives 0. The test for a negative index must come before the cast to an unsigned
// type.
int32_t commandOfWxId(int id) {
    const int index = id - firstCommandId;
    if (index < 0 || index >= static_cast<int>(std::size(knownCommands))) {
        return 0;
    }
    return knownCommands[static_cast<std::size_t>(index)];
}

// The commands here also stand in knownCommands, inertCommand included, so each key's command has
// a toolkit id.
const std::vector<CommandKey>& commandKeys128() {
    static const std::vector<CommandKey> keys = {
        {true, false, 'N', 57600},
        {true, false, 'O', 57601},
        {true, false, 'S', 57603},
        {true, false, 'P', 32788},
        {true, false, 'L', 32817},
        {true, false, 'T', 186},
        {true, false, 'D', 32821},
        {true, false, keyF11, 32806},
        {true, false, keyF12, 32807},
        {true, true, keyEscape, 194},
        {false, false, keyF10, inertCommand},
        {true, false, keyF4, inertCommand},
        {true, false, keyF6, inertCommand},
    };
    return keys;
}

// For "FILE;;C_MODEM" the entries are "FILE", an empty one and "C_MODEM". A blank beside a
// semicolon counts as part of the entry and prevents a match.
bool isMenuItemDisabled(std::string_view keyword, std::string_view disabledList) {
    std::size_t start = 0;
    while (start <= disabledList.size()) {
        // Limiting the end to the list's size is what ends the loop: with npos, end + 1 would wrap
        // to 0 and the search would start again for ever.
        const std::size_t end = std::min(disabledList.find(';', start), disabledList.size());
        const std::string_view entry = disabledList.substr(start, end - start);
        if (!entry.empty() && entry == keyword) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Before any removal each slot's position equals its table index.
MenuRelabeller::MenuRelabeller() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i] = Slot{true, static_cast<int16_t>(i)};
    }
}

// Starts from fresh slots, so it expects a menu that still has its full set of drop-down menus in
// the table's order.
void MenuRelabeller::removeDisabledMenuItems(Menu& menu, std::string_view disabledList) {
    const std::vector<TopMenuInfo>& table = menuTable();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i] = Slot{true, static_cast<int16_t>(i)};
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isMenuItemDisabled(table[i].keyword, disabledList)) {
            // The slot's current position counts, not the table index. With VIEW and COMM
            // disabled, removing VIEW at 1 moves COMM from 2 to 1, and it is then erased there;
            // index 2 would by then be SETTINGS.
            const auto position = static_cast<std::size_t>(slots_[i].position);
            // A menu with fewer drop-down menus than the table may have nothing at this position.
            if (position < menu.tops.size()) {
                menu.tops.erase(menu.tops.begin() + static_cast<std::ptrdiff_t>(position));
            }
            slots_[i].present = false;
            for (std::size_t later = i + 1; later < slots_.size(); ++later) {
                --slots_[later].position;
            }
        }
        // Runs for a removed drop-down menu too; its items are then gone already and removeCommand
        // just returns false.
        for (const MenuCommandInfo& info : table[i].items) {
            if (isMenuItemDisabled(info.keyword, disabledList)) {
                menu.removeCommand(info.command);
            }
        }
    }
}

// Texts are looked up anew on each call, so calling it again after a change of language is enough
// to switch the menu. textOf must hold a function, as it is called without a check.
void MenuRelabeller::relabelMenu(Menu& menu, std::string_view disabledList, const TextOf& textOf,
                                 std::u16string_view softName) {
    // The flag belongs to this object, not to the menu: later calls remove nothing, whichever menu
    // or list they pass, and rely on the slots that the first call left.
    if (!removed_) {
        removed_ = true;
        removeDisabledMenuItems(menu, disabledList);
    }
    const std::vector<TopMenuInfo>& table = menuTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A removed drop-down menu is skipped together with its items, so their texts are not
        // looked up.
        if (!slots_[i].present) {
            continue;
        }
        const bool help = table[i].keyword == "?";
        // A menu of other entries (the main window's own) is found by its entries' keywords.
        TopMenu* top = nullptr;
        for (TopMenu& candidate : menu.tops) {
            if (candidate.keyword == table[i].keyword) {
                top = &candidate;
            }
        }
        if (top) {
            top->text = help ? u"?" : textOf(table[i].textKey);
        }
        for (const MenuCommandInfo& info : table[i].items) {
            // Items that were removed, or that this menu does not have, give null and are passed
            // over.
            if (MenuItem* entry = menu.find(info.command)) {
                entry->text = textOf(info.textKey);
                // The text has just been replaced, so the software name does not pile up over
                // repeated calls.
                if (info.command == 57664) {
                    entry->text += u" ";
                    entry->text += softName;
                }
            }
        }
    }
}

// A level equal to the needed one is enough: with 2 needed, level 1 gets the message and false,
// level 2 gets true. For -1 the current level is not even asked for.
bool mayRunCommand(std::string_view accessId, MenuAccessCalls& calls) {
    const int16_t needed = calls.pwdLevelOfMenuItem(accessId);
    if (needed != -1 && calls.currentPwdLevel() < needed) {
        calls.runtimeMessage(20002);
        return false;
    }
    return true;
}
