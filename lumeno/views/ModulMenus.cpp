/*
 * Builds the pop-up menus and the information box of a module in two steps: facts are collected
 * first, then turned into lists or text. currentMenuFacts and elementMenuFactsOf read the running
 * system; modulMenuEntries and elementMenuEntries work from the facts alone, so the choice of
 * entries can be checked without a window. menuItems then puts the texts to the keys. The box
 * takes its headings from the dialog texts but its caption from the menu table.
 */
#include "lumeno/views/ModulMenus.h"

#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/views/ViewCommands.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cctype>

namespace {

// The debug entries need this access level.
constexpr int16_t debugLevel = 9;
// Analogue inputs and outputs and counters are the calibrated channels.
constexpr int16_t analogueIn = 8;
constexpr int16_t analogueOut = 9;
constexpr int16_t counter = 10;

// The default member values make this entry: command 0 and no key, which menuItems recognises by
// the 0.
const MenuEntry separator{};

// One of the two mode bits is enough. Both menus ask here, so a changed condition moves the
// initialisation and the calibration entries together.
bool initialisationOffered(uint16_t modes) {
    return (modes & (MODE_SIMULATE | MODE_NOEMB)) != 0;
}

} // namespace

// For "C:\tools\Win" the last component is "Win", in capitals "WIN", so the answer is false;
// "C:\tools\Win32" gives true. An empty folder, or one ending in a separator, has an empty last
// component and gives true.
bool toolFolderOffersDesign(std::string_view folder) {
    const std::size_t cut = folder.find_last_of("/\\");
    std::string last(cut == std::string_view::npos ? folder : folder.substr(cut + 1));
    // toupper is defined for unsigned char values and EOF only, hence the unsigned parameter.
    std::transform(last.begin(), last.end(), last.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return last != "WIN";
}

// Level 9 with MODE_SIMULATE and a reachable design gives twelve entries, two of them separators;
// level 0 with the same facts gives five: ModulInfo, separator, ResetSurface, separator,
// GoToDesign.
std::vector<MenuEntry> modulMenuEntries(const ModulMenuFacts& facts) {
    const bool debug = facts.level >= debugLevel;
    std::vector<MenuEntry> entries{{commandInfo, "ModulInfo"}};
    if (debug) {
        entries.push_back({commandDebug, "ModulDebug"});
        entries.push_back({commandSignalView, "Signalview"});
        entries.push_back({commandEnergyView, "EnergyView"});
    }
    if (initialisationOffered(facts.modes)) {
        // ResetSurface below is added at any level, so this separator never ends up without an
        // entry after it.
        entries.push_back(separator);
        if (debug) {
            entries.push_back({commandInitFlags, "InitFlags"});
            entries.push_back({commandInitParameter, "InitParameter"});
            entries.push_back({commandInitProcess, "InitProcessdaten"});
        }
        entries.push_back({commandResetSurface, "ResetSurface"});
        if (debug) {
            entries.push_back({commandTaskView, "Taskview"});
        }
    }
    if (facts.designReachable) {
        entries.push_back(separator);
        entries.push_back({commandGoToDesign, "GoToDesign"});
    }
    return entries;
}

std::vector<MenuEntry> elementMenuEntries(const ModulMenuFacts& facts, const ElementMenuFacts& element) {
    std::vector<MenuEntry> entries{{commandInfo, "ElementInfo"}};
    if (element.hasElement && element.calibrated && initialisationOffered(facts.modes)) {
        if (element.calibrationOffered) {
            entries.push_back({commandCalibration, "Kalibrierung"});
        }
        // The key holds the 8-bit character as a byte. The escape ends at the "t" because that is
        // no hex digit; a following a to f would be read into it.
        if (element.linearProtocolOffered) {
            entries.push_back({commandLinearProtocol, "Linearit\xE4tsprotokoll"});
        }
    }
    if (element.hasElement && element.withoutLinkText && facts.designReachable) {
        entries.push_back(separator);
        entries.push_back({commandGoToDesign, "GoToDesign"});
    }
    return entries;
}

ModulMenuFacts currentMenuFacts() {
    return {elementState().accessLevel, modeFlags(), toolFolderOffersDesign(FDgetenv())};
}

// Anything but a field with an element returns the defaults, all false, which leaves ElementInfo
// as the whole menu.
ElementMenuFacts elementMenuFactsOf(VisObj* object) {
    ElementMenuFacts facts;
    auto* field = dynamic_cast<VisElem*>(object);
    Element* element = field ? field->getElement() : nullptr;
    if (!element) {
        return facts;
    }
    facts.hasElement = true;
    // -1 matches none of the three channel types, so an element without an assignment never counts
    // as calibrated.
    const int16_t assign = element->getAssign() ? element->getAssign()->getType() : int16_t{-1};
    const ElementDef* definition = element->getDefinition();
    facts.calibrated = (assign == analogueIn || assign == analogueOut || assign == counter) && definition &&
                       definition->cali > 0;
    const SystemSettings& settings = systemSettings();
    facts.calibrationOffered = settings.calibrationLevel != 0;
    facts.linearProtocolOffered = settings.linearProtocolLevel != 0;
    facts.withoutLinkText = element->getAuxName().empty();
    return facts;
}

std::vector<ViewWindow::MenuItem> menuItems(const std::vector<MenuEntry>& entries, const CLang* menuTexts) {
    std::vector<ViewWindow::MenuItem> items;
    items.reserve(entries.size());
    for (const MenuEntry& entry : entries) {
        items.push_back({entry.command, entry.command != 0 && menuTexts ? menuTexts->getText(entry.key) : u""});
    }
    return items;
}

std::u16string modulInfoText(Modul& modul) {
    CLang& texts = dlgTexts();
    std::u16string text;
    // The blank line goes before a block, not after it, so skipped blocks leave no gap and the
    // text does not end in one.
    const auto block = [&](std::string_view key, std::u16string_view value) {
        if (!text.empty()) {
            text += u"\n\n";
        }
        text += texts.getText(key);
        text += u":\n";
        text += value;
    };
    block("InstanzName", platform::windows1252ToUtf16(modul.getName()));
    // A module without a description or information text has no such line, not a heading over
    // nothing.
    if (const std::u16string& description = modul.getDesc(); !description.empty()) {
        block("Description", description);
    }
    if (const std::u16string& information = modul.getInfo(); !information.empty()) {
        block("Information", information);
    }
    // Unlike the description, this block is written even without a definition, then with an empty
    // value.
    block("ModID",
          platform::windows1252ToUtf16(modul.getDefinition() ? modul.getDefinition()->getName() : std::string()));
    if (!modul.ctrId.empty()) {
        block("CtrID", platform::windows1252ToUtf16(modul.ctrId));
    }
    return text;
}

void showModulInfo(Modul& modul) {
    const CLang* menu = hostMenuTexts();
    runtimeMessageState().currentBox().show(modulInfoText(modul), menu ? menu->getText("ModulInfo") : u"", 0);
}
