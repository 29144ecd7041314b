/*
 * Checks the serial port dialog through its contents and choices, without opening a window.
 * openConfigDialog turns the port settings and the text table into captions, lists and checked
 * buttons; acceptConfigDialog goes the other way and stores a choice in the settings. Both work
 * for a full dialog and for one that offers USB bridges only. A last test follows a message to the
 * host's log, which stands in for a message box where there are no windows.
 */
#include "serilo/ConfigDialog.h"

#include "fundel/Fundel.h"
#include "serilo/ConnTextTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace serilo;

namespace {

std::string textOf(const ConfigDialogContent& content, int control) {
    const auto found = std::find_if(content.texts.begin(), content.texts.end(),
                                    [&](const auto& entry) { return entry.first == control; });
    return found == content.texts.end() ? "<none>" : found->second;
}

} // namespace

TEST(ConfigDialogOpening, ChecksTheButtonsOfTheCurrentValues) {
    // The port list counts from 0, so port 3 is selection 2 and USB, port 7, is selection 6.
    // Values the dialog has no button for fall back: ports 9 and 0 to the first entry, 12345 baud
    // to the button of 38400, 6 data bits to 7, parity 4 to none and stop bits 5 to one.
    struct Case {
        int port, baud, dataBits, parity, stopBits;
        int portSelection;
        std::set<int> checked;
    };
    const Case cases[] = {
        {1, 38400, 8, 0, 0, 0, {1011, ctlData8, ctlNoParity, ctlStop1}},
        {3, 1200, 7, 1, 1, 2, {1006, ctlData7, ctlOddParity, ctlStop15}},
        {6, 115200, 8, 2, 2, 5, {1013, ctlData8, ctlEvenParity, ctlStop2}},
        {7, 9600, 8, 0, 0, 6, {1009, ctlData8, ctlNoParity, ctlStop1}},
        {9, 12345, 6, 4, 5, 0, {1011, ctlData7, ctlNoParity, ctlStop1}},
        {0, 57600, 8, 0, 0, 0, {1012, ctlData8, ctlNoParity, ctlStop1}},
    };
    TempFolder folder;
    // The file is not written, so the table has no texts; this test looks at selections and port
    // names only.
    ConnTextTable texts(folder / "none.txt");
    for (const Case& c : cases) {
        PortSettings settings;
        settings.port = c.port;
        settings.baudRate = c.baud;
        settings.dataBits = c.dataBits;
        settings.parity = c.parity;
        settings.stopBits = c.stopBits;
        const ConfigDialogContent content = openConfigDialog(ConfigDialogKind::Full, settings, texts);
        EXPECT_EQ(content.portSelection, c.portSelection) << c.port;
        EXPECT_EQ(content.checked, c.checked) << c.port;
        EXPECT_EQ(content.ports, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "USB"}));
    }
}

TEST(ConfigDialogOpening, TakesItsTextsFromTheTableInTheLanguage) {
    TempFolder folder;
    folder.write("cclSerial.txt",
                 ":Title\nSchnittstelle\nInterface\n:Port\nAnschluss:\nPort:\n:NoParity\nkeine\nnone\n");
    ConnTextTable texts(folder / "cclSerial.txt");
    // Language 1 takes the second line below a key, so Title gives "Interface" rather than
    // "Schnittstelle".
    texts.setLanguage(1);
    const ConfigDialogContent full = openConfigDialog(ConfigDialogKind::Full, PortSettings{}, texts);
    EXPECT_EQ(full.caption, "Interface");
    EXPECT_EQ(textOf(full, ctlPortLabel), "Port:");
    EXPECT_EQ(textOf(full, ctlNoParity), "none");
    EXPECT_EQ(textOf(full, ctlParityGroup), "Parity"); // missing in the table: the key
    EXPECT_EQ(textOf(full, ctlCancel), "Cancel");
    EXPECT_EQ(textOf(full, 1013), "115200");
    EXPECT_EQ(textOf(full, ctlStop15), "1.5");
    // The usb-only dialog's serial-number controls share their numbers with baud buttons.
    EXPECT_EQ(textOf(full, ctlSerialNumberList), "1200");
    EXPECT_EQ(textOf(full, ctlSerialNumberLabel), "2400");

    PortSettings usb;
    usb.port = 7;
    // There are four places, but only the first usbDeviceCount of them are listed, so the two
    // empty ones do not appear.
    usb.usbDevices = {"S1", "S2", "", ""};
    usb.usbDeviceCount = 2;
    usb.usbDeviceIndex = 1;
    const ConfigDialogContent usbOnly = openConfigDialog(ConfigDialogKind::UsbOnly, usb, texts);
    // The table written above has no SerNr entry, so the key itself is shown.
    EXPECT_EQ(textOf(usbOnly, ctlSerialNumberLabel), "SerNr");
    EXPECT_EQ(usbOnly.serialNumbers, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(usbOnly.serialNumberSelection, 1);
    EXPECT_TRUE(usbOnly.checked.empty());

    usb.port = 2; // the bridges are listed for port USB only
    EXPECT_TRUE(openConfigDialog(ConfigDialogKind::UsbOnly, usb, texts).serialNumbers.empty());
}

TEST(ConfigDialogOk, StoresTheChosenValues) {
    // A choice holds the port selection, the bridge selection and the checked buttons. Selection 2
    // is stored as port 3, and button 1007 as 2400 baud.
    struct Case {
        const char* name;
        ConfigDialogChoice choice;
        int port, baud, dataBits, parity, stopBits;
    };
    const Case cases[] = {
        {"all groups", {2, -1, {1007, ctlData7, ctlEvenParity, ctlStop2}}, 3, 2400, 7, 2, 2},
        {"odd parity", {0, -1, {1013, ctlData8, ctlOddParity, ctlStop15}}, 1, 115200, 8, 1, 1},
        {"no port selected", {-1, -1, {}}, 1, 4800, 8, 1, 2},
        {"groups without a check keep their values", {6, -1, {ctlNoParity}}, 7, 4800, 8, 0, 2},
    };
    for (const Case& c : cases) {
        // These starting values differ from what most rows choose, so a stored value can be told
        // from a kept one. In the last row only ctlNoParity is checked: parity goes from 1 to 0,
        // while 4800, 8 and 2 stay.
        PortSettings settings;
        settings.baudRate = 4800;
        settings.dataBits = 8;
        settings.parity = 1;
        settings.stopBits = 2;
        acceptConfigDialog(ConfigDialogKind::Full, c.choice, settings);
        EXPECT_EQ(settings.port, c.port) << c.name;
        EXPECT_EQ(settings.baudRate, c.baud) << c.name;
        EXPECT_EQ(settings.dataBits, c.dataBits) << c.name;
        EXPECT_EQ(settings.parity, c.parity) << c.name;
        EXPECT_EQ(settings.stopBits, c.stopBits) << c.name;
        // The bridge selection of -1 in these choices is not taken over by the full dialog, unlike
        // in the USB dialog.
        EXPECT_EQ(settings.usbDeviceIndex, 0) << c.name;
    }
}

TEST(ConfigDialogOk, TheUsbDialogStoresPortAndBridge) {
    PortSettings settings;
    settings.usbDeviceCount = 3;
    acceptConfigDialog(ConfigDialogKind::UsbOnly, {6, 2, {}}, settings);
    EXPECT_EQ(settings.port, 7);
    EXPECT_EQ(settings.usbDeviceIndex, 2);
    // No selected bridge is stored as -1, replacing the 2 of the call before; the port is still
    // given by selection 6.
    acceptConfigDialog(ConfigDialogKind::UsbOnly, {6, -1, {}}, settings);
    EXPECT_EQ(settings.usbDeviceIndex, -1);
}

// Without windows a message box is a line of the host's log; a host without a log is the case of
// the plain caller (PlainCallerTest), which reads it on standard error.
TEST(HeadlessMessage, IsALineOfTheHostsLogWhenItKeepsOne) {
    // The folder is declared before the run, so it is destroyed after it and outlasts whatever the
    // run still does at its end.
    const TempFolder project;
    const FundelRun run;
    FDsetProjectFolder(project.path());
    HeadlessUi().showMessage("Die Baudrate konnte nicht eingestellt werden.", "Open.SI_Baudrate");
    // The line reads title, colon, text. It is searched for within the log, so other lines may
    // stand around it.
    EXPECT_NE(project.read("Common.log").find("Open.SI_Baudrate: Die Baudrate konnte nicht eingestellt werden.\n"),
              std::string::npos);
}
