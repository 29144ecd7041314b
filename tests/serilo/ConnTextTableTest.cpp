/*
 * Checks the table that gives the dialog and the messages their texts. A line starting with a
 * colon opens a key, the lines below it are its texts, and the language number picks one of them,
 * counted from 0. Where there is no such text, getText gives back the key, so a caller still has
 * something to show. The first test goes through the file format and its length limit with a file
 * of its own, the second leaves the file out, and the third reads the supplied table.
 */
#include "serilo/ConnTextTable.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ConnTextTable, GivesTheTextOfTheLanguageOrTheKey) {
    TempFolder folder;
    // Both lines are longer than the 159 characters that are kept of a text, so they come back cut
    // to that length.
    const std::string longText(200, 'x');
    const std::string longLine(300, 'y');
    // The file mixes both kinds of line end and has a line before the first key, which is ignored.
    // Blanks around a key are dropped, those behind a text too, but those before a text stay. The
    // second Cancel does not replace the first, and Empty is followed at once by another key and
    // so has no text.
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
                                      ":" +
                                      std::string(170, 'q') +
                                      "\n"
                                      "Langer Schl\xFCssel\n"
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
    // 159 characters is also the longest key given back when no text is found; with one more the
    // result is empty. The key of 170 still finds its text for language 0, but for language 1 it
    // has none and is too long to stand in for it.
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
        {std::string(170, 'q'), 0, "Langer Schl\xFCssel"},
        {std::string(170, 'q'), 1, ""},
    };
    for (const Case& c : cases) {
        // The language is changed on the loaded table, so the choice is made anew at each getText
        // and not when the file is read.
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

TEST(ConnTextTable, TheSuppliedTableHasEveryTextTheLibraryShowsInGermanAndEnglish) {
    ConnTextTable table(std::filesystem::path(VORLANE_DATA_DIR) / "cclSerial.txt");
    struct Case {
        const char* key;
        const char* german;
        const char* english;
    };
    // The texts are single bytes per character, with \xE4 for the umlaut. In RestartApp the
    // literal is split behind it, because the c that follows is a hexadecimal digit and would be
    // read as more of the escape.
    const Case cases[] = {
        {"Title", "Serielle Schnittelle konfigurieren", "Configure serial port"},
        {"Port", "Port:", "Port:"},
        {"SerNr", "USB Interface Ser.-Nr.:", "USB interface serial no.:"},
        {"Baudrate", "Baudrate", "Baud rate"},
        {"Databits", "Datenbits", "Data bits"},
        {"Parity", "Parit\xE4t", "Parity"},
        {"Stopbits", "Stoppbits", "Stop bits"},
        {"NoParity", "keine", "none"},
        {"EvenParity", "gerade", "even"},
        {"OddParity", "ungerade", "odd"},
        {"Cancel", "Abbrechen", "Cancel"},
        {"RestartApp",
         "Die neuen Einstellungen werden beim n\xE4"
         "chsten Programmstart wirksam.",
         "The new settings take effect when the program is started again."},
        {"Baudrate_falsch", "Die Baudrate konnte nicht eingestellt werden.", "The baud rate could not be set."},
        {"Datenformat_falsch", "Das Datenformat konnte nicht eingestellt werden.", "The data format could not be set."},
        {"Flusskontrolle_falsch", "Die Flusskontrolle konnte nicht eingestellt werden.",
         "The flow control could not be set."},
        {"NoDialog", "Der Dialog konnte nicht gezeigt werden; die Einstellungen bleiben, wie sie waren.",
         "The dialog could not be shown; the settings stay as they were."},
    };
    // Language 0 is the first line below a key, German, and 1 the second, English. A missing
    // English text would come back as the key and fail here.
    for (const Case& c : cases) {
        table.setLanguage(0);
        EXPECT_EQ(table.getText(c.key), c.german) << c.key;
        table.setLanguage(1);
        EXPECT_EQ(table.getText(c.key), c.english) << c.key;
    }
}
