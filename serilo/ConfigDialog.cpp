/*
 * Translates between stored port settings and the control numbers, list indexes and captions of
 * the port dialogs. openConfigDialog builds the content from the settings and the text table, a
 * SeriloUi shows it and fills a choice, and acceptConfigDialog writes that choice back into the
 * same settings. The two functions must mirror each other: index 0 of the port list is port 1 in
 * both. HeadlessUi stands in where there is no display.
 */
#include "serilo/ConfigDialog.h"

#include "fundel/Fundel.h"
#include "platform/Binding.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "serilo/ConnTextTable.h"

#include <cstdio>

namespace serilo {

namespace {

// The position is also the offset from ctlBaud1200, so order and length must match the control
// numbers: 115200 at index 7 belongs to control 1006 + 7 = 1013. Both loops over this table count
// to a fixed 8.
constexpr int baudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

struct ButtonValue {
    int control;
    int value;
};
constexpr ButtonValue dataBitButtons[] = {{ctlData7, 7}, {ctlData8, 8}};
// The numbers are the stored parity values, not button positions: even is 2 and odd is 1. The
// checks at the end of openConfigDialog map the same values back to buttons and must agree.
constexpr ButtonValue parityButtons[] = {{ctlNoParity, 0}, {ctlEvenParity, 2}, {ctlOddParity, 1}};
constexpr ButtonValue stopBitButtons[] = {{ctlStop1, 0}, {ctlStop15, 1}, {ctlStop2, 2}};

// The first checked button of a group, as radio buttons allow only one.
template <std::size_t N> void takeChecked(const ButtonValue (&group)[N], const std::set<int>& checked, int& value) {
    // With no button of the group checked, value keeps what the caller had in it.
    for (const ButtonValue& button : group) {
        if (checked.count(button.control)) {
            value = button.value;
            return;
        }
    }
}

} // namespace

int HeadlessUi::showConfigDialog(const ConfigDialogContent&, ConfigDialogChoice&) {
    // Neither dialogOk nor dialogCancel, so a caller can tell that no dialog appeared from a user
    // who cancelled.
    return -1;
}

void HeadlessUi::showMessage(const std::string& text, const std::string& caption) {
    const std::string line = caption + ": " + text + "\n";
    // Into the log of a host that keeps one; any other caller, which merely loaded the library,
    // reads it on standard error.
    try {
        FDaddToLogFile(line);
        return;
    } catch (const platform::NotBound&) {
    }
    // The log gets the line in its 8-bit Windows-1252 form; only the standard error output is
    // converted to UTF-8.
    const std::string utf8 = platform::windows1252ToUtf8(line);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

ConfigDialogContent openConfigDialog(ConfigDialogKind kind, const PortSettings& settings, const ConnTextTable& texts) {
    ConfigDialogContent content;
    content.kind = kind;
    content.caption = texts.getText("Title");
    content.texts.emplace_back(ctlPortLabel, texts.getText("Port"));
    content.texts.emplace_back(ctlCancel, texts.getText("Cancel"));
    content.texts.emplace_back(ctlOk, "OK");
    for (int number = 1; number <= comPortCount; ++number) {
        content.ports.push_back(platform::formatC("COM%d", number));
    }
    content.ports.push_back("USB");
    // List indexes start at 0 and ports at 1, so port 3 selects index 2. A port outside the range
    // selects the first entry, COM1.
    content.portSelection = settings.port >= 1 && settings.port <= usbPortNumber ? settings.port - 1 : 0;

    if (kind == ConfigDialogKind::UsbOnly) {
        content.texts.emplace_back(ctlSerialNumberLabel, texts.getText("SerNr"));
        // The caller lists the bridges afresh for port USB only; other ports leave the list empty.
        if (settings.port == usbPortNumber) {
            for (int i = 0; i < settings.usbDeviceCount && i < maxUsbDevices; ++i) {
                content.serialNumbers.push_back(settings.usbDevices[static_cast<std::size_t>(i)]);
            }
            content.serialNumberSelection = settings.usbDeviceIndex;
        }
        // Returning here keeps the baud buttons out: they start at 1006 and would reuse the
        // numbers of the serial number list and label.
        return content;
    }

    content.texts.emplace_back(ctlBaudrateGroup, texts.getText("Baudrate"));
    content.texts.emplace_back(ctlDatabitsGroup, texts.getText("Databits"));
    content.texts.emplace_back(ctlParityGroup, texts.getText("Parity"));
    content.texts.emplace_back(ctlStopbitsGroup, texts.getText("Stopbits"));
    content.texts.emplace_back(ctlNoParity, texts.getText("NoParity"));
    content.texts.emplace_back(ctlEvenParity, texts.getText("EvenParity"));
    content.texts.emplace_back(ctlOddParity, texts.getText("OddParity"));
    const char* const stopCaptions[] = {"1", "1.5", "2"};
    for (int i = 0; i < 3; ++i) {
        content.texts.emplace_back(ctlStop1 + i, stopCaptions[i]);
    }
    content.texts.emplace_back(ctlData7, "7");
    content.texts.emplace_back(ctlData8, "8");
    int baudButton = ctlBaud1200 + 5; // 38400 unless the rate is one of the buttons'
    for (int i = 0; i < 8; ++i) {
        content.texts.emplace_back(ctlBaud1200 + i, std::to_string(baudRates[i]));
        if (baudRates[i] == settings.baudRate) {
            baudButton = ctlBaud1200 + i;
        }
    }
    content.checked.insert(baudButton);
    // Anything but 8 data bits shows as 7, so a stored 5 becomes 7 once OK reports that button.
    content.checked.insert(settings.dataBits == 8 ? ctlData8 : ctlData7);
    content.checked.insert(settings.parity == 1 ? ctlOddParity : settings.parity == 2 ? ctlEvenParity : ctlNoParity);
    content.checked.insert(settings.stopBits == 1 ? ctlStop15 : settings.stopBits == 2 ? ctlStop2 : ctlStop1);
    return content;
}

void acceptConfigDialog(ConfigDialogKind kind, const ConfigDialogChoice& choice, PortSettings& settings) {
    // No selection, or one out of range, stores port 1.
    settings.port = choice.portSelection >= 0 && choice.portSelection < usbPortNumber ? choice.portSelection + 1 : 1;
    if (kind == ConfigDialogKind::UsbOnly) {
        // An index is taken only if it lies within the devices last listed: with three, 0 to 2
        // pass and anything else becomes -1.
        settings.usbDeviceIndex =
            choice.serialNumberSelection >= 0 && choice.serialNumberSelection < settings.usbDeviceCount
                ? choice.serialNumberSelection
                : -1;
        return;
    }
    settings.usbDeviceIndex = 0;
    // Without a checked baud button the previous rate stays.
    for (int i = 0; i < 8; ++i) {
        if (choice.checked.count(ctlBaud1200 + i)) {
            settings.baudRate = baudRates[i];
            break;
        }
    }
    takeChecked(dataBitButtons, choice.checked, settings.dataBits);
    takeChecked(parityButtons, choice.checked, settings.parity);
    takeChecked(stopBitButtons, choice.checked, settings.stopBits);
}

} // namespace serilo
