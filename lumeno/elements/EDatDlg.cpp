/*
 * Moves a date between the text in value and the controls: onInit fills them from it, onStandard
 * resets them, and of these handlers only onOk writes value.
 */
#include "lumeno/elements/EDatDlg.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"

void EDatDlg::onInit() {
    const valuedialog::Settings settings = valuedialog::settings();
    Controls& c = controls;
    valuedialog::fillCommonControls(c, settings, info, parseDateOnly(standard).has_value());
    const platform::LocalTime now = platform::clock().localTime();
    // Today's date stays in the picker when value holds no date.
    c.picker = {now.year, now.month, now.day, 0, 0, 0};
    std::string text = value;
    if (mode == 0) {
        c.pickerFormat = "dd'.'MM'.'yy";
        // "05.03.24" becomes "05.03.2024" for the parser; inserting at 6 in a shorter text would
        // throw.
        if (text.size() >= 6) {
            text.insert(6, "20");
        }
    }
    if (const std::optional<PickerTime> date = parseDateOnly(text)) {
        c.picker = *date;
        c.noValueChecked = false;
        c.pickerEnabled = true;
    } else if (settings.noValueAllowed) {
        c.noValueChecked = true;
        c.pickerEnabled = false;
    }
    c.caption = title;
}

void EDatDlg::onStandard() {
    if (const std::optional<PickerTime> date = parseDateOnly(standard)) {
        controls.picker = *date;
        controls.noValueChecked = false;
        controls.pickerEnabled = true;
    } else {
        controls.noValueChecked = true;
        controls.pickerEnabled = false;
    }
}

void EDatDlg::onOk() {
    const PickerTime& d = controls.picker;
    // The check box outranks the picker, which may still hold a date.
    if (controls.noValueChecked) {
        value = "NOVALUE";
    } else if (mode != 0) {
        value = platform::formatC("%02d.%02d.%04d", d.day, d.month, d.year);
    } else {
        // 2024 is written as "24"; onInit puts the "20" back.
        value = platform::formatC("%02d.%02d.%02d", d.day, d.month, d.year % 100);
    }
}
