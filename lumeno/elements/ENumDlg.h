#pragma once

// The value dialog of a numeric element: the element fills the fields, runs the dialog and, when
// the operator confirmed, reads `value` back. The rules of the dialog live here and work on the
// state of its controls, which the window shows and reads back around every handler; a window
// derives from it and runs the modal loop.

#include "lumeno/elements/ValueDialog.h"

#include <cstdint>
#include <optional>
#include <string>

// The numeric edit field: only digits, backspace, "-", "." and "," get in; a minus sign only in
// first place, no minus sign right after the decimal separator and no second separator.
class CEditNum {
public:
    // Whether `c` passes the character filter at all.
    static bool passes(char16_t c);
    // The text after a keystroke of `c` was processed into `after`, given the text before it: the
    // text before when the result breaks the rules, else `after`.
    static std::u16string afterKey(const std::u16string& before, const std::u16string& after, char16_t c);
    // The number of the first line of `text` as the operator typed it (TypedNumber.h); none when
    // the line is no number.
    static std::optional<double> value(const std::u16string& text);
};

// x as the value dialog and the in-place field show it: with `decimals` digits after the point,
// or in exponent form for a float or double (forced type 6 or 7) without decimals.
std::u16string numericEditText(double x, int32_t decimals, int16_t forcedType);

class ENumDlg {
public:
    static constexpr int resourceId = 4153;
    enum ControlId : int {
        idInfoLabel = 1064,
        idInfo = 1046,
        idValueLabel = 1044,
        idSpin = 1054,
        idEdit = 1043,
        idUnit = 1047,
        idNoValue = 1126,
        idRange = 1048,
        idStandard = 1050,
    };

    struct Controls {
        std::u16string caption;
        std::u16string okText, cancelText, valueLabel, infoLabel, standardText, noValueText;
        std::u16string info, unit, range;
        // The unit is shown in the font "Symbol" (its "&" prefix removed).
        bool unitInSymbolFont = false;
        std::u16string editText;
        bool editEnabled = true;
        bool noValueChecked = false;
        bool noValueVisible = true;
        bool standardEnabled = true;
        bool standardVisible = true;
        int32_t spinLow = 0;
        int32_t spinHigh = 0;
        int16_t spinPosition = 0;
    };

    virtual ~ENumDlg() = default;

    // Runs the dialog; valuedialog::idOk when the operator confirmed.
    virtual int doModal() = 0;

    // --- What the dialog's window calls -------------------------------------------------------

    void onInit();
    void onNoValue();
    void onStandard();
    // `delta` is the spin's step count: 0 or more steps up, below 0 down.
    void onSpin(int delta);
    // True when the dialog closes with OK; false keeps it open (30024 for a text that is no number,
    // 30025 for a number outside the range).
    bool onOk();

    // The value in the dialog's number form.
    std::u16string numericText(double x) const;

    // In: the current value; out: the accepted one or the no-value marker.
    double value = 0.0;
    int32_t decimals = 0;
    double standard = 0.0;
    double high = 0.0;
    double low = 0.0;
    double step = 1.0;
    // 6 float, 7 double, anything else none.
    int16_t forcedType = 0;
    std::u16string info;
    std::u16string title;
    std::u16string unit;
    std::u16string range;

    Controls controls;

private:
    valuedialog::Settings settings_;
};
