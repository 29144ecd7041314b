#pragma once

// What the value dialogs of the elements share: the two settings that shape every one of them, the
// captions by key of the dialog text table, and the answers of a modal run. The dialogs' windows
// belong to the user interface, which the run's host makes; without one a dialog never opens and
// counts as cancelled.

#include <cstdint>
#include <string>
#include <string_view>

namespace valuedialog {

inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;

// The no-value marker of numeric and selection values in the dialogs.
inline constexpr double noValue = 9223372036854775808.0;

struct Settings {
    // SYSTEMDEF ES: 0 hides the Standard button.
    bool standardShown = true;
    // Desk SNS=: off hides the NoValue check box.
    bool noValueAllowed = true;
};
// The run's settings; the defaults without any.
Settings settings();

// The dialog text of `key`; empty for a missing key, which still becomes the caption.
std::u16string caption(std::string_view key);

// The heading over the info text: none over an empty one.
inline std::u16string infoCaption(const std::u16string& info) {
    return info.empty() ? std::u16string() : caption("Information");
}

// Fills what every value dialog shows alike: the captions of its buttons and labels, the info
// text, and the Standard button and NoValue box as the settings and the standard value allow (a
// standard that is no value cannot be chosen where no value is not allowed).
template <class Controls>
void fillCommonControls(Controls& c, const Settings& s, const std::u16string& info, bool standardIsValue) {
    c.okText = caption("OK");
    c.cancelText = caption("Abbrechen");
    c.valueLabel = caption("AktWert");
    c.infoLabel = infoCaption(info);
    c.standardText = caption("Standard");
    c.noValueText = caption("NOVAL");
    c.info = info;
    if (!standardIsValue && !s.noValueAllowed) {
        c.standardEnabled = false;
    }
    c.noValueVisible = s.noValueAllowed;
    c.standardVisible = s.standardShown;
}

} // namespace valuedialog
