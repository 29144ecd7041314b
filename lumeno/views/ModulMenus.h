#pragma once

// The module's and the element field's pop-up menus as lists of entries, and the module's
// information box. What a menu holds depends on the access level, the mode word and the tool
// folder only, so it is worked out before any window shows it; the view's window shows the list
// and hands the chosen command back to the view.

#include "lumeno/surface/ViewWindow.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLang;
class Modul;
class VisObj;

// One entry: a command with the menu table's key of its text, or a separator (command 0).
struct MenuEntry {
    int32_t command = 0;
    std::string key;

    bool operator==(const MenuEntry&) const = default;
};

// What decides the module menu.
struct ModulMenuFacts {
    int16_t level = 0;
    uint16_t modes = 0;
    // The modelling tool can be reached from the tool folder (toolFolderOffersDesign).
    bool designReachable = false;
};

// What decides the element menu beyond the module menu's facts.
struct ElementMenuFacts {
    // The field has an element.
    bool hasElement = false;
    // An analogue channel or counter (assign 8, 9 or 10) whose definition is calibrated (Cali > 0).
    bool calibrated = false;
    // The Desk settings PK and LP.
    bool calibrationOffered = false;
    bool linearProtocolOffered = false;
    // The element names no diagram surface (its link text is empty).
    bool withoutLinkText = false;
};

// Whether the folder's last component (after the last "/" or "\") is anything but "WIN" in any
// letter case; a tool installed in such a folder has no modelling tool beside it.
bool toolFolderOffersDesign(std::string_view folder);

std::vector<MenuEntry> modulMenuEntries(const ModulMenuFacts& facts);
std::vector<MenuEntry> elementMenuEntries(const ModulMenuFacts& facts, const ElementMenuFacts& element);

// The facts of the current run (access level, mode word, the tool folder of FDgetenv) and of the
// element field `object` (none for anything else).
ModulMenuFacts currentMenuFacts();
ElementMenuFacts elementMenuFactsOf(VisObj* object);

// The entries with their texts from the menu table; a missing table or key gives an empty text.
std::vector<ViewWindow::MenuItem> menuItems(const std::vector<MenuEntry>& entries, const CLang* menuTexts);

// The text of the module's information box: blocks of a dialog text, ":\n" and the value, joined
// by "\n\n": instance name, description, information, the definition's name and, when the module
// has one, its controller id.
std::u16string modulInfoText(Modul& modul);
// Shows it in a plain box with an OK button, captioned with the menu text "ModulInfo".
void showModulInfo(Modul& modul);
