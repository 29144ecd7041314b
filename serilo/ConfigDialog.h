#pragma once

// What the library's two port dialogs show, and what their OK button stores. The windows
// themselves only display a ConfigDialogContent and report the user's ConfigDialogChoice through
// a SeriloUi; everything else happens here, without a display.

#include "serilo/PortSettings.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class ConnTextTable;

namespace serilo {

// Control numbers of the dialogs.
enum ConfigControl : int {
    ctlOk = 1,
    ctlCancel = 2,
    ctlPortLabel = 1000,
    ctlDatabitsGroup = 1001,
    ctlBaudrateGroup = 1002,
    ctlParityGroup = 1003,
    ctlStopbitsGroup = 1004,
    ctlPortList = 1005,
    ctlBaud1200 = 1006, // ... ctlBaud115200 = 1013 in rising order
    ctlSerialNumberList = 1006,
    ctlSerialNumberLabel = 1007,
    ctlBaud115200 = 1013,
    ctlNoParity = 1014,
    ctlEvenParity = 1015,
    ctlOddParity = 1016,
    ctlStop1 = 1017,
    ctlStop15 = 1018,
    ctlStop2 = 1019,
    ctlData7 = 1020,
    ctlData8 = 1021,
};

enum class ConfigDialogKind {
    Full,    // port, baud rate, data bits, parity, stop bits
    UsbOnly, // port and the bridge's serial number
};

struct ConfigDialogContent {
    ConfigDialogKind kind = ConfigDialogKind::Full;
    std::string caption;
    // Captions of labels, groups and buttons, by control number.
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::string> ports;
    int portSelection = 0;
    std::vector<std::string> serialNumbers; // the usb-only dialog's list
    int serialNumberSelection = -1;
    std::set<int> checked; // control numbers of the checked buttons
};

struct ConfigDialogChoice {
    int portSelection = -1;         // -1: nothing selected
    int serialNumberSelection = -1; // -1: nothing selected
    std::set<int> checked;
};

// Dialog results.
constexpr int dialogOk = 1;
constexpr int dialogCancel = 0;

// The windows of the library. Without them (headless runs and tests) dialogs cannot be shown and
// message boxes go to the host's log, or to standard error when the host keeps none.
class SeriloUi {
public:
    virtual ~SeriloUi() = default;
    // Shows the dialog modally; dialogOk with `choice` filled, dialogCancel, or any other value
    // when the dialog could not be shown.
    virtual int showConfigDialog(const ConfigDialogContent& content, ConfigDialogChoice& choice) = 0;
    // A message box with an OK button and no owner window.
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
};

class HeadlessUi : public SeriloUi {
public:
    int showConfigDialog(const ConfigDialogContent& content, ConfigDialogChoice& choice) override;
    void showMessage(const std::string& text, const std::string& caption) override;
};

// The dialog's contents for `settings`; `texts` already set to the caller's language.
ConfigDialogContent openConfigDialog(ConfigDialogKind kind, const PortSettings& settings, const ConnTextTable& texts);

// Stores the OK button's choice in `settings`.
void acceptConfigDialog(ConfigDialogKind kind, const ConfigDialogChoice& choice, PortSettings& settings);

} // namespace serilo
