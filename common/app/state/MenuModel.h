#pragma once

// The program's menus without windows: the main window's menu 128 and the child windows' menu 130
// with their entries, the table that names each command's removal keyword, text key and access
// id, the project's removal of entries and the setting of every text in the current language, the
// command keys, and the access rule of a protected command. The window classes build their menu
// bars from this model and ask it before a protected command runs.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem {
    // 0 for a separator.
    int32_t command = 0;
    std::u16string text;
    bool enabled = true;
};

struct TopMenu {
    // The removal keyword of the whole drop-down menu ("FILE" ... "?").
    std::string keyword;
    std::u16string text;
    std::vector<MenuItem> items;
};

struct Menu {
    std::vector<TopMenu> tops;

    // Whether any drop-down menu holds the command.
    bool holds(int32_t command) const;
    MenuItem* find(int32_t command);
    // Removes the command wherever it is; false when the menu does not hold it.
    bool removeCommand(int32_t command);
};

// The resources as they stand before the project adapts them; their texts are placeholders.
Menu mainMenu128();
Menu childMenu130();

// One line of the table of menu items.
struct MenuCommandInfo {
    int32_t command;
    std::string_view keyword;
    // Key of the text in the menu text table (Windows-1252); the help menu's has none.
    std::string_view textKey;
    // The access id the plug-in knows the item by, empty for none.
    std::string_view accessId;
};

struct TopMenuInfo {
    std::string_view keyword;
    std::string_view textKey;
    std::vector<MenuCommandInfo> items;
};

// The seven top-level entries of menu 130 with their items, in the table's order.
const std::vector<TopMenuInfo>& menuTable();
// The table's line of a command; none for a command that the table does not name.
std::optional<MenuCommandInfo> menuCommandInfo(int32_t command);

// The access id that a command needs, whichever way it comes (menu item, command key or tool-bar
// button): its menu item's, the tool bar's Print that of the menu's Print; empty for none.
std::string_view commandAccessId(int32_t command);

// The key in the menu text table of a tool-bar button's tip: its menu item's, or a key of its own
// for the buttons that no menu holds; empty for another command.
std::string_view toolTipKey(int32_t command);

// The program's command numbers reach up to 59393, while the window toolkit takes ids up to 32766
// only: each command has one id of its own from this table, and back.
int wxIdOfCommand(int32_t command);
// 0 for an id that is no command's.
int32_t commandOfWxId(int id);

// The list of open child windows that ends the Window menu: one entry per child in the window
// list's order, numbered from 1 as its key, the active one checked.
struct WindowListEntry {
    std::u16string label;
    bool checked = false;
};
// `active`: the index of the active child, none when no child is active.
std::vector<WindowListEntry> windowListEntries(const std::vector<std::u16string>& titles,
                                               std::optional<std::size_t> active);
// The toolkit ids of the entries, from this one up: above every command's id.
inline constexpr int firstWindowListId = 12000;

// Accelerator table 128, which the child windows use too.
struct CommandKey {
    bool control = false;
    bool alt = false;
    // A capital letter, or one of the named keys below.
    int key = 0;
    int32_t command = 0;
};
enum NamedKey : int { keyEscape = 0x1B, keyF4 = 0x104, keyF6 = 0x106, keyF10 = 0x10A, keyF11 = 0x10B, keyF12 = 0x10C };
const std::vector<CommandKey>& commandKeys128();
// The command that F10, Ctrl+F4 and Ctrl+F6 run: it does nothing, so these keys have no effect.
constexpr int32_t inertCommand = 32831;

// Whether the keyword is one of the project's disabled menu items: entries separated by ";",
// compared exactly, empty ones skipped.
bool isMenuItemDisabled(std::string_view keyword, std::string_view disabledList);

// Removes the disabled entries once and sets the texts of a menu on each call. One per main
// program run.
class MenuRelabeller {
public:
    struct Slot {
        bool present = true;
        int16_t position = 0;
    };
    using TextOf = std::function<std::u16string(std::string_view key)>;

    MenuRelabeller();

    // Removes the disabled top-level entries (by position, later ones moving up) and items (by
    // command), keeping the slots current.
    void removeDisabledMenuItems(Menu& menu, std::string_view disabledList);
    // The first call removes the disabled entries; every call sets all texts: each present entry's
    // from its key, each of its items', the help menu "?", its about item "ueber", a blank and the
    // software name, its help item "Hilfe".
    void relabelMenu(Menu& menu, std::string_view disabledList, const TextOf& textOf, std::u16string_view softName);

    const std::array<Slot, 7>& topMenuSlots() const { return slots_; }

private:
    std::array<Slot, 7> slots_;
    bool removed_ = false;
};

// The access rule of a protected command: the level the item needs (-1 none) against the current
// level; below it, message 20002 and the command does not run.
class MenuAccessCalls {
public:
    virtual ~MenuAccessCalls() = default;
    virtual int16_t pwdLevelOfMenuItem(std::string_view accessId) = 0;
    virtual int16_t currentPwdLevel() = 0;
    virtual void runtimeMessage(int32_t number) = 0;
};
bool mayRunCommand(std::string_view accessId, MenuAccessCalls& calls);
