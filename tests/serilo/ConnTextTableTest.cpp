#include "serilo/ConnTextTable.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ConnTextTable, GivesTheTextOfTheLanguageOrTheKey) {
    TempFolder folder;
    const std::string longText(200, 'x');
    const std::string longLine(300, 'y');
    folder.write("cclSerial.txt", "belongs to no key\r\n"
                                  ":Port\r\n"
                                  "Port:\r\n"
                                  "Anschluss:\r\n"
                                  "  :Title   \r\n"
                                  "Serielle Schnittstelle\r\n"
                                  "\r\n"
                                  "Serial port   \r\n"
                                  "   indented\r\n"
                                  ":Long\r\n" +
                                      longText + "\r\n" + longLine +
                                      "\r\n"
                                      ":Cancel\n"
                                      "Abbrechen\n"
                                      ":Cancel\n"
                                      "Zweite\n"
                                      ":Empty\n"
                                      ":Parit\xE4t\n"
                                      "Parit\xE4t\n"
                                      ":Last\n");
    ConnTextTable table(folder / "cclSerial.txt");

    struct Case {
        std::string key;
        int language;
        std::string text;
    };
    const std::string longKey(159, 'k');
    const Case cases[] = {
        {"Port", 0, "Port:"},
        {"Port", 1, "Anschluss:"},
        {"Port", 2, "Port"}, // the key has two texts only
        {"Title", 0, "Serielle Schnittstelle"},
        {"Title", 1, ""}, // a blank line is a text
        {"Title", 2, "Serial port"},
        {"Title", 3, "   indented"},
        {"Long", 0, std::string(159, 'x')},
        {"Long", 1, std::string(159, 'y')},
        {"Cancel", 0, "Abbrechen"},
        {"cancel", 0, "cancel"},
        {"Empty", 0, "Empty"},
        {"Parit\xE4t", 0, "Parit\xE4t"},
        {"Missing", 0, "Missing"},
        {"Port", -1, "Port"},
        {"", 0, ""},
        {longKey, 0, longKey},
        {longKey + "k", 0, ""},
    };
    for (const Case& c : cases) {
        table.setLanguage(c.language);
        EXPECT_EQ(table.getText(c.key), c.text) << c.key << " " << c.language;
    }
}

TEST(ConnTextTable, WithoutItsFileGivesTheKeys) {
    TempFolder folder;
    ConnTextTable table(folder / "missing.txt");
    EXPECT_EQ(table.getText("Title"), "Title");
    EXPECT_EQ(table.getText("RestartApp"), "RestartApp");
}

TEST(ConnTextTable, TheSuppliedTableHoldsTheDialogsCaptions) {
    ConnTextTable table(std::filesystem::path(VORLANE_DATA_DIR) / "cclSerial.txt");
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"Title", "Serielle Schnittelle konfigurieren"},
        {"Port", "Port:"},
        {"SerNr", "USB Interface Ser.-Nr.:"},
        {"Databits", "Datenbits"},
        {"Parity", "Parit\xE4t"},
        {"OddParity", "ungerade"},
        {"Cancel", "Abbrechen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.getText(c.key), c.text) << c.key;
    }
}
