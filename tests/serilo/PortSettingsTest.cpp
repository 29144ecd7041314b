/*
 * Checks how the connection library settles its port and serial values: from a version text, from
 * the user's and the tool folder's settings files, from the text given to the opening and from the
 * port dialog. A test typically builds a rig over a simulated controller with the [General] lines
 * of the user's file, calls the library and then looks at its settings, the written file, the
 * traces and what the scripted user interface was asked to show. The interface's answer has to be
 * set before the call that opens the dialog, since the dialog is answered within that call.
 */
#include "FakeBridge.h"
#include "SeriloTestSupport.h"

#include "serilo/PortSettings.h"

#include <gtest/gtest.h>

using ctrsim::Bytes;
using namespace serilo;

// A text that begins with "light" in upper or lower case selects the variant and sets all four
// serial values, with 38400, 8, 0 and 0 for those it leaves out. Any other text here clears the
// variant and leaves the serial values alone.
TEST(SetVersion, ChoosesTheVariantAndPresetsTheLightOnesSerialValues) {
    struct Case {
        const char* text;
        int light, baud, dataBits, parity, stopBits;
    };
    // Runs of separators count as one, so "light,,4800\t7" gives 4800 baud and 7 data bits. Parity
    // n, o and e become 0, 1 and 2; stop bits 2 stays 2, while 1 and 3 become 0, as does the
    // unknown parity Q. In "lightX,4800" the X is taken as the baud rate and read as 0, which
    // moves 4800 on to the data bits.
    const Case cases[] = {
        {"LIGHT:19200,7,E,2", 1, 19200, 7, 2, 2},
        {"light", 1, 38400, 8, 0, 0},
        {"Light 9600;8;o;1", 1, 9600, 8, 1, 0},
        {"light,,4800\t7\r\nn", 1, 4800, 7, 0, 0},
        {"lightX,4800", 1, 0, 4800, 0, 0}, // the values begin with the sixth character
        {"light:1200,8,Q,3", 1, 1200, 8, 0, 0},
        {"full", 0, 4800, 7, 1, 2},
        {"ligh", 0, 4800, 7, 1, 2},
        {"", 0, 4800, 7, 1, 2},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Starts each case from values that differ from the defaults, 4800, 7, 1 and 2, so that a
        // text that resets them can be told from one that keeps them.
        rig.library->setVersion("light:4800,7,o,2");

        rig.library->setVersion(c.text);

        const PortSettings& settings = rig.library->settings();
        EXPECT_EQ(settings.light, c.light) << c.text;
        EXPECT_EQ(settings.baudRate, c.baud) << c.text;
        EXPECT_EQ(settings.dataBits, c.dataBits) << c.text;
        EXPECT_EQ(settings.parity, c.parity) << c.text;
        EXPECT_EQ(settings.stopBits, c.stopBits) << c.text;
        // The default -5 is a value that no case writes, so getting it back means that the key is
        // missing from the file.
        EXPECT_EQ(rig.library->settingsFile().readInt("Light", -5), c.light) << c.text;
        // Only the variant goes to the file.
        EXPECT_EQ(rig.library->settingsFile().readInt("Baudrate", -5), -5) << c.text;
    }
}

// Each key is looked up on its own: the user's file first, then the tool folder's, then the
// default of the call. A user's file with a single key therefore does not hide the rest of the
// other file.
TEST(SettingsFile, ReadsTheUsersFileFirstAndWritesOnlyThere) {
    TempFolder folder;
    folder.write("tool/cclSerial.ini", "[General]\r\nBaudrate=9600\r\nParity=2\r\n[Devices]\r\nCOM2=/dev/ttyUSB5\r\n");
    // Section and key are in lower case here and still answer to "Baudrate": names are compared
    // without regard to case.
    folder.write("user/cclSerial.ini", "[general]\r\nbaudrate=19200\r\n");
    SettingsFile file(folder / "user/cclSerial.ini", folder / "tool/cclSerial.ini");

    EXPECT_EQ(file.readInt("Baudrate", 38400), 19200);
    EXPECT_EQ(file.readInt("Parity", 0), 2);
    EXPECT_EQ(file.readInt("Databits", 8), 8);
    EXPECT_EQ(file.comPortDevice(2), "/dev/ttyUSB5");
    // A COM port without an entry in [Devices] falls back to the serial device numbered one lower,
    // so COM1 is ttyS0 and COM6 is ttyS5.
    EXPECT_EQ(file.comPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(file.comPortDevice(6), "/dev/ttyS5");

    file.writeInt("Parity", 1);
    // The value just written to the user's file now hides the 2 of the tool folder's file, which
    // stays as it was.
    EXPECT_EQ(file.readInt("Parity", 0), 1);
    EXPECT_EQ(folder.read("tool/cclSerial.ini").find("Parity=1"), std::string::npos);

    SettingsFile fresh(folder / "new/sub/cclSerial.ini", "");
    // Writing creates the missing folders new/sub as well as the file and its section.
    fresh.writeInt("Port", 3);
    EXPECT_EQ(folder.read("new/sub/cclSerial.ini"), "[General]\r\nPort=3\r\n");
}

// The opening itself succeeds, so a program can run with no controller attached, but there is no
// handle, and sending and receiving fail with -1 without a byte reaching the line.
TEST(OpenConnection, APortNumberAboveSevenRunsWithoutAPort) {
    Rig rig(ctrsim::standardController(), "Port=8\r\n");
    EXPECT_EQ(rig.library->openConnection("0"), 0);
    EXPECT_NE(rig.traces.find("Anwendung l\xE4uft ohne Kommunikation"), std::string::npos);
    EXPECT_EQ(rig.library->comHandle(), -1);
    EXPECT_EQ(rig.library->sendCommand(0, 1, 18, 0, nullptr, 0), -1);
    uint8_t buffer[240];
    EXPECT_EQ(rig.library->receiveAnswer(buffer), -1);
    EXPECT_EQ(rig.controller.bytesReceived(), 0u);
}

TEST(OpenConnection, TakesThePortFromItsTextOrTheSettings) {
    struct Case {
        const char* text;
        const char* general;
        int port;
    };
    // A positive number at the start of the text wins over the settings, and what follows the
    // digits is ignored: "12abc" is 12. Null, 0 and a negative number fall back to the Port key,
    // and a Port of 0 there ends as port 1.
    const Case cases[] = {
        {"1", "Port=9\r\n", 1},  {"", "Port=1\r\n", 1},       {"0", "Port=1\r\n", 1},     {"9", "Port=1\r\n", 9},
        {"-2", "Port=1\r\n", 1}, {"12abc", "Port=1\r\n", 12}, {nullptr, "Port=8\r\n", 8}, {"0", "Port=0\r\n", 1},
    };
    for (const Case& c : cases) {
        Rig rig(ctrsim::standardController(), c.general);
        // The result is not looked at, because some of these ports have no controller behind them;
        // what counts is the port that was settled on.
        rig.library->openConnection(c.text);
        EXPECT_EQ(rig.library->settings().port, c.port) << (c.text ? c.text : "null") << " " << c.general;
        // Every case has a Port key, even if it is 0, so there is no reason to ask the user.
        EXPECT_TRUE(rig.ui->dialogs.empty());
    }
}

TEST(OpenConnection, ANumberThatCannotBeReadIsReportedWithItsFileAndKey) {
    struct Case {
        const char* name;
        const char* general;      // section "General" of the user's file
        const char* toolGeneral;  // and of the tool folder's
        const char* reportedFile; // null: nothing to report
        const char* reportedEntry;
    };
    // A value has to be a number as a whole, with an optional sign: "80ms" is reported although it
    // begins with digits. The first file that has the key decides, even with a value that cannot
    // be read: an empty Port in the user's file gives port 1, not the 2 of the tool folder's file.
    const Case cases[] = {
        {"text in the user's file", "Port=COM1\r\n", "", "user/cclSerial.ini", "Port=COM1"},
        {"text in the tool folder's file", "", "Port=COM1\r\n", "tool/cclSerial.ini", "Port=COM1"},
        {"empty value", "Port=\r\n", "Port=2\r\n", "user/cclSerial.ini", "Port="},
        {"digits followed by text", "Port=1\r\nDelayPerByte=80ms\r\n", "", "user/cclSerial.ini", "DelayPerByte=80ms"},
        {"the user's number hides the tool folder's text", "Port=1\r\n", "Port=COM1\r\n", nullptr, nullptr},
        {"numbers only", "Port=+1\r\nDelayPerByte=-1\r\n", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Rig rig(ctrsim::standardController(), c.general);
        // Written after the rig is built and still found, since the opening is what reads the
        // settings.
        rig.folder.write("tool/cclSerial.ini", std::string("[General]\r\n") + c.toolGeneral);

        // A port that cannot be read leaves the port in effect, the first COM port.
        EXPECT_EQ(rig.library->openConnection(""), 0) << c.name;

        EXPECT_EQ(rig.library->settings().port, 1) << c.name;
        EXPECT_TRUE(rig.ui->dialogs.empty()) << c.name;
        if (c.reportedFile) {
            // The report gives the full path of the file at fault, because the same key may stand
            // in both files.
            const std::string report = (rig.folder / c.reportedFile).string() + ": [General] " + c.reportedEntry;
            EXPECT_NE(rig.traces.find(report), std::string::npos) << c.name << ": " << rig.traces;
        } else {
            // The file's name must not turn up in the traces at all, which also rules out a report
            // on the value that was hidden.
            EXPECT_EQ(rig.traces.find("cclSerial.ini"), std::string::npos) << c.name << ": " << rig.traces;
        }
    }
}

TEST(OpenConnection, ReadsTheSerialValuesAndTheAnswerByteTimeOut) {
    Rig rig(ctrsim::standardController(), "Port=1\r\nBaudrate=9600\r\nDatabits=7\r\nParity=2\r\nStopbits=2\r\n"
                                          "DelayPerByte=120\r\n");
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(rig.library->settings().baudRate, 9600);
    EXPECT_EQ(rig.library->settings().dataBits, 7);
    EXPECT_EQ(rig.library->settings().parity, 2);
    EXPECT_EQ(rig.library->settings().stopBits, 2);
    EXPECT_EQ(rig.library->settings().delayPerByte, 120);
    EXPECT_NE(rig.library->comHandle(), -1);
}

// The bridge packs the three values into one word, data bits × 256 + parity × 16 + stop bits: a
// value outside its field would overflow the word or change its neighbour.
TEST(OpenConnection, SerialValuesOutsideTheirFieldsAreReportedAndTheDefaultsUsed) {
    struct Case {
        const char* general;
        const char* reported; // the key whose value is reported; null: nothing
        int dataBits, parity, stopBits;
    };
    // Each bad value is replaced on its own and its neighbours are kept: with Databits=4 and
    // Parity=2 the result is 8 and 2. Unchecked, 8388608 × 256 would be 2147483648, one more than
    // a 32-bit int holds, and 7 data bits with parity 16 would give 7 × 256 + 16 × 16 = 2048, the
    // same word as 8 data bits without parity.
    const Case cases[] = {
        {"Databits=8388608\r\n", "Databits", 8, 0, 0},
        {"Parity=2147483647\r\n", "Parity", 8, 0, 0},
        {"Stopbits=2147483647\r\n", "Stopbits", 8, 0, 0},
        {"Databits=7\r\nParity=16\r\n", "Parity", 7, 0, 0},
        {"Databits=4\r\nParity=2\r\n", "Databits", 8, 2, 0},
        {"Databits=9\r\nStopbits=2\r\n", "Databits", 8, 0, 2},
        {"Databits=acht\r\n", "Databits", 8, 0, 0},
        {"Parity=-1\r\nStopbits=2\r\n", "Parity", 8, 0, 2},
        {"Parity=1\r\nStopbits=3\r\n", "Stopbits", 8, 1, 0},
        {"Stopbits=-2147483648\r\n", "Stopbits", 8, 0, 0},
        {"Databits=5\r\nParity=2\r\nStopbits=2\r\n", nullptr, 5, 2, 2},
    };
    // The check has to hold for an ordinary COM port as well as for port 7, the one that goes
    // through the bridge.
    for (const int port : {1, 7}) {
        for (const Case& c : cases) {
            const std::string name = std::to_string(port) + " " + c.general;
            auto bridge = std::make_shared<FakeBridge>();
            Rig rig(ctrsim::standardController(), "Port=" + std::to_string(port) + "\r\n" + c.general, bridge);

            ASSERT_TRUE(rig.open()) << name;

            EXPECT_EQ(rig.library->settings().dataBits, c.dataBits) << name;
            EXPECT_EQ(rig.library->settings().parity, c.parity) << name;
            EXPECT_EQ(rig.library->settings().stopBits, c.stopBits) << name;
            if (port == 7) {
                // Comparing the whole list also shows that the word is set once per opening. The
                // last case gives 5 × 256 + 2 × 16 + 2 = 1314, the defaults 8 × 256 = 2048.
                EXPECT_EQ(bridge->lineControls, std::vector<int>{c.dataBits * 256 + c.parity * 16 + c.stopBits})
                    << name;
            }
            // A bad value goes to the traces and does not stop the user with a message box.
            EXPECT_TRUE(rig.ui->messages.empty()) << name;
            if (c.reported) {
                const std::string report =
                    (rig.folder / "user/cclSerial.ini").string() + ": [General] " + c.reported + "=";
                EXPECT_NE(rig.traces.find(report), std::string::npos) << name << ": " << rig.traces;
            } else {
                EXPECT_EQ(rig.traces.find("cclSerial.ini"), std::string::npos) << name << ": " << rig.traces;
            }
        }
    }
}

// -1 is a readable number, so it is not reported as a bad value; it brings up a message instead,
// and 80 takes its place for this opening.
TEST(OpenConnection, ADelayPerByteOfMinusOneIsShownAndReplaced) {
    Rig rig(ctrsim::standardController(), "Port=1\r\nDelayPerByte=-1\r\n");
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(rig.ui->messages, (std::vector<std::pair<std::string, std::string>>{{"Es tut!", "Es tut!"}}));
    EXPECT_EQ(rig.library->settings().delayPerByte, 80);
}

TEST(OpenConnection, WithoutAPortSettingAsksForOneFirst) {
    // The rig's file has no Port key, which is what brings up the dialog during the opening.
    Rig rig(ctrsim::standardController(), "");
    // The selection counts from 0 and the port from 1, so entry 0 is stored as port 1. Control
    // 1009 is the button for 9600 baud.
    rig.ui->answer.portSelection = 0;
    rig.ui->answer.checked = {1009};

    ASSERT_TRUE(rig.open());

    ASSERT_EQ(rig.ui->dialogs.size(), 1u);
    EXPECT_EQ(rig.ui->dialogs[0].kind, ConfigDialogKind::Full);
    EXPECT_EQ(rig.library->settingsFile().readInt("Port", 0), 1);
    // Unlike a later change through configureConnection, which asks for a restart, the choice made
    // here applies to the connection being opened, and the command below already runs over it.
    EXPECT_EQ(rig.library->settings().baudRate, 9600);
    EXPECT_EQ(rig.library->sendCommand(0, 1, 18, 0, nullptr, 0), 0);
}

TEST(OpenConnection, AFailedOpeningIsTraced) {
    Rig rig(ctrsim::standardController(), "Port=4\r\n");
    EXPECT_EQ(rig.library->openConnection(""), -1);
    // The literal is split after \xF6 because a hex escape takes every hex digit that follows: the
    // two f of the next word would become part of it.
    EXPECT_NE(rig.traces.find("Konnte ComPort nicht \xF6"
                              "ffnen!\n"),
              std::string::npos);
}

TEST(ConfigureConnection, StoresTheChoiceAndAsksForARestart) {
    Rig rig(ctrsim::standardController(), "Port=9\r\n");
    rig.ui->answer.portSelection = 4;
    // The checked buttons stand for 57600 baud, 7 data bits, odd parity (stored as 1) and 2 stop
    // bits.
    rig.ui->answer.checked = {1012, ctlData7, ctlOddParity, ctlStop2};

    rig.library->configureConnection();

    ASSERT_EQ(rig.ui->dialogs.size(), 1u);
    // The port list has no entry for 9, so the dialog falls back to its first one.
    EXPECT_EQ(rig.ui->dialogs[0].portSelection, 0); // port 9 shows as COM1
    const SettingsFile& file = rig.library->settingsFile();
    EXPECT_EQ(file.readInt("Port", 0), 5);
    EXPECT_EQ(file.readInt("Baudrate", 0), 57600);
    EXPECT_EQ(file.readInt("Databits", 0), 7);
    EXPECT_EQ(file.readInt("Parity", 0), 1);
    EXPECT_EQ(file.readInt("Stopbits", 0), 2);
    // Text first, then title. Both show the keys under which a text file would hold the wording;
    // the last test here supplies such a file.
    EXPECT_EQ(rig.ui->messages, (std::vector<std::pair<std::string, std::string>>{{"RestartApp", "Title"}}));
}

// Follows from the fallback to the first entry: confirming the dialog without touching it turns
// port 9 into port 1.
TEST(ConfigureConnection, PortNineWithOkStoresPortOne) {
    Rig rig(ctrsim::standardController(), "Port=9\r\n");
    rig.ui->answer.portSelection = 0;
    rig.library->configureConnection();
    EXPECT_EQ(rig.library->settingsFile().readInt("Port", 0), 1);
}

// Cancel drops the answer of the dialog but not the writing: keys that the file lacked are added
// with the values in effect, such as Baudrate=38400, and since nothing was chosen no restart is
// asked for.
TEST(ConfigureConnection, CancelStillWritesTheValuesAsRead) {
    Rig rig(ctrsim::standardController(), "Port=3\r\nParity=2\r\n");
    rig.ui->result = dialogCancel;
    rig.ui->answer.portSelection = 5;
    rig.ui->answer.checked = {1006};

    rig.library->configureConnection();

    const std::string written = rig.folder.read("user/cclSerial.ini");
    for (const char* line : {"Port=3\r\n", "Baudrate=38400\r\n", "Databits=8\r\n", "Parity=2\r\n", "Stopbits=0\r\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(rig.ui->messages.empty());
}

// Nothing was chosen, so nothing is new: the file stays byte for byte, no restart is asked for,
// and the caller hears of the failure.
TEST(ConfigureConnection, ADialogThatCannotBeShownChangesNothingAndSaysSo) {
    Rig rig(ctrsim::standardController(), "Port=2\r\n");
    const std::string before = rig.folder.read("user/cclSerial.ini");
    // -1 stands for a dialog that did not come up. It must not be treated like a cancel, which
    // would write the missing keys to the file.
    rig.ui->result = -1;
    EXPECT_EQ(rig.library->configureConnection(), -1);
    EXPECT_EQ(rig.folder.read("user/cclSerial.ini"), before);
    EXPECT_EQ(rig.ui->messages, (std::vector<std::pair<std::string, std::string>>{{"NoDialog", "Title"}}));
}

TEST(ConfigureConnection, TheLightVariantShowsTheUsbDialogAndKeepsTheSerialValues) {
    Rig rig(ctrsim::standardController(), "Port=2\r\nLight=1\r\n");
    rig.ui->answer.portSelection = 6;
    rig.library->setLanguage(1);

    rig.library->configureConnection();

    ASSERT_EQ(rig.ui->dialogs.size(), 1u);
    EXPECT_EQ(rig.ui->dialogs[0].kind, ConfigDialogKind::UsbOnly);
    EXPECT_EQ(rig.library->settingsFile().readInt("Port", 0), 7);
    // The serial values are not written in this variant: the key is still missing after the dialog
    // was confirmed.
    EXPECT_EQ(rig.library->settingsFile().readInt("Baudrate", -5), -5);
}

TEST(ConfigureConnection, ShowsTheTextsInTheChosenLanguage) {
    Rig rig(ctrsim::standardController(), "Port=1\r\n");
    // Under each key stands one line per language, counted from 0, so language 1 takes the second
    // line: "Interface" and "Restart".
    rig.folder.write("tool/cclSerial.txt", ":Title\nSchnittstelle\nInterface\n:RestartApp\nNeu starten\nRestart\n");
    serilo::LibraryOptions options;
    options.userSettingsFile = rig.folder / "user/cclSerial.ini";
    options.textFile = rig.folder / "tool/cclSerial.txt";
    options.timing = fastTiming();
    options.ui = rig.ui;
    // A second library on the rig's folder and user interface, made after the text file exists and
    // pointed at it; the rig's own library takes no part in the dialog.
    ConnectionLibrary library(options);
    EXPECT_EQ(library.setLanguage(1), 1);

    library.configureConnection();

    ASSERT_EQ(rig.ui->dialogs.size(), 1u);
    EXPECT_EQ(rig.ui->dialogs[0].caption, "Interface");
    EXPECT_EQ(rig.ui->messages, (std::vector<std::pair<std::string, std::string>>{{"Restart", "Interface"}}));
}
