// The shipped text tables speak the program's languages: every menu entry, tool tip and window
// title the main program asks for has a text in each language, and the English one is English,
// not the German text copied.

#include "common/app/state/MenuModel.h"
#include "interfaces/CLang.h"
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The stored text of a key (Windows-1252, as the menu table's keys) in a language (1 German, 2
// English), without the fallback to the standard language, so that a missing English line cannot
// hide behind the German one.
std::u16string stored(const CLang& table, std::string_view key, int32_t language) {
    for (const TextKey& candidate : table.keys()) {
        if (candidate.key == platform::windows1252ToUtf16(key)) {
            if (language - 1 > candidate.last) {
                return {};
            }
            return table.texts()[static_cast<std::size_t>(candidate.first + language - 1)];
        }
    }
    return {};
}

// Keys whose text is the same word in both languages.
const std::set<std::string_view> sameInBoth = {"OK", "Modem", "Simulation", "Server", "Status", "Information"};

void expectBothLanguages(const CLang& table, std::string_view key, const std::string& where) {
    const std::u16string german = stored(table, key, 1);
    const std::u16string english = stored(table, key, 2);
    EXPECT_FALSE(german.empty()) << where << " " << key << ": no German text";
    EXPECT_FALSE(english.empty()) << where << " " << key << ": no English text";
    if (!sameInBoth.contains(key)) {
        EXPECT_NE(german, english) << where << " " << key << ": the English text is the German one";
    }
}

} // namespace

TEST(ShippedTexts, EveryMenuEntryAndToolTipHasATextInEachLanguage) {
    const CLang table("menues.txt", VORLANE_DATA_DIR);
    for (const TopMenuInfo& top : menuTable()) {
        if (!top.textKey.empty()) {
            expectBothLanguages(table, top.textKey, "menu");
        }
        for (const MenuCommandInfo& item : top.items) {
            if (!item.textKey.empty()) {
                expectBothLanguages(table, item.textKey, "menu item");
            }
        }
    }
    for (const int32_t command : {57600, 57607, 57664, 32804, 32805, 32844, 32806, 32807, 32821, 32835, 32836}) {
        expectBothLanguages(table, toolTipKey(command), "tool tip");
    }
    // The main window's own menu and the module menu of a surface.
    for (const char* key : {"Beenden", "SymLeiste", "Statusleiste", "Hilfe", "ModulInfo", "ModulDebug", "Signalview",
                            "EnergyView", "Playback"}) {
        expectBothLanguages(table, key, "entry");
    }
}

// Titles and labels of the main program's dialogs: a key the table lacks gives a window without a
// title or a button without a word.
TEST(ShippedTexts, EveryDialogTitleAndLabelOfTheMainProgramHasATextInEachLanguage) {
    const CLang menu("menues.txt", VORLANE_DATA_DIR);
    for (const char* key :
         {"ParASCIIsave", "Protokolldownload", "Protokollauswahl", "PROT_DATENAUSWAHL_GROUP", "PROT_ALLE",
          "PROT_DATENSATZ", "PROT_DATUMZEIT", "PROT_VON", "PROT_BIS", "PROT_INVALID_SELECTION", "SimRTC", "ActDate",
          "ActTime", "SimPanel", "SimTimelaps", "VERSDYN_NEU_START_ANF", "VERSIONSDYNAMIK_NEU_START",
          "VERSIONSDYNAMIK_DATEI_FEHLT", "Abbrechen", "NichtAusgefuehrt", "DateiSchreibgeschuetzt"}) {
        expectBothLanguages(menu, key, "menues.txt");
    }
    const CLang dialogs("DlgTexte.txt", VORLANE_DATA_DIR);
    for (const char* key : {"RecPanel_Grafikdaten", "RecPanel_Datensatznummer", "Abbrechen", "Schliessen", "LINPROT_LP",
                            "ProtDownloadNichtBeendet"}) {
        expectBothLanguages(dialogs, key, "DlgTexte.txt");
    }
}
