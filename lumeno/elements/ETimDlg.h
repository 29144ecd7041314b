#pragma once

// The value dialogs of time and date elements share one layout: a date-time picker, the NoValue box
// and the Standard button. The picker's state is a date and a time; for times with hundredths the
// year carries them (2000 + hundredths), which the picker's own "XX" field shows and edits
// (CDateTimeCtrlMs). Texts are read by strict parsers of the forms the elements write
// ("HH:MM[:SS]", "DD.MM.YY[YY]"), never by the desktop's locale.

#include "lumeno/elements/ValueDialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PickerTime {
    int32_t year = 2000;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// "H:M" or "H:M:S" (one or two digits each, hours below 24, minutes and seconds below 60).
std::optional<PickerTime> parseTimeOnly(std::string_view text);
// "D.M.YY" or "D.M.YYYY" (a two-digit year is 2000 + it), a month 1 to 12 and a day that the
// month has.
std::optional<PickerTime> parseDateOnly(std::string_view text);

// The hundredths field "XX" of the time picker.
class CDateTimeCtrlMs {
public:
    enum class Key { Up, Down, NumpadPlus, NumpadMinus, NumpadDigit, Other };

    // The field's text for the picker's year: its last `typedDigits` digits.
    std::string formatField(int32_t year) const;
    // A key on the field; true when it changed `time` (the notification is answered), false when
    // the picker handles the key itself.
    bool keyDown(Key key, int digit, PickerTime& time);
    // A step of the picker's spin: |steps| presses of Up (steps below 0) or Down (above 0).
    void spin(int steps, PickerTime& time);
    void resetTyped() { typedDigits = 2; }

    int typedDigits = 2;
};

class ETimDlg {
public:
    static constexpr int resourceId = 4159;
    static constexpr int idInfoLabel = 1064;
    static constexpr int idInfo = 1046;
    static constexpr int idValueLabel = 1044;
    static constexpr int idPicker = 1125;
    static constexpr int idNoValue = 1126;
    static constexpr int idStandard = 1050;

    // What the time and the date dialog show.
    struct Controls {
        std::u16string caption;
        std::u16string okText, cancelText, valueLabel, infoLabel, standardText, noValueText;
        std::u16string info;
        // The picker's format: "HH':'mm", "HH':'mm':'ss'.'XX", "dd'.'MM'.'yy"; empty for the
        // standard time or date format.
        std::string pickerFormat;
        PickerTime picker;
        bool pickerEnabled = true;
        bool noValueChecked = false;
        bool noValueVisible = true;
        bool standardEnabled = true;
        bool standardVisible = true;
    };

    // Mode 0 hours and minutes, 1 with seconds, 2 with hundredths.
    explicit ETimDlg(int32_t mode) : mode(mode) {}
    virtual ~ETimDlg() = default;
    virtual int doModal() = 0;

    void onInit();
    void onNoValue() { controls.pickerEnabled = !controls.noValueChecked; }
    void onStandard();
    void onOk();

    // In: the element's shown value text; out: the result text.
    std::string value;
    std::string standard;
    std::u16string info;
    std::u16string title;
    int32_t mode = 0;

    Controls controls;
    CDateTimeCtrlMs hundredths;
};
